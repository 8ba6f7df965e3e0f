// What an open file or folder handle really is: where it resolves to, and whether it is a link.
#pragma once

#include <windows.h>

// The path the file or folder behind f resolves to (GetFinalPathNameByHandle: links followed,
// long names), as a plain drive or UNC path without the "\\?\" prefix, into path (cchPath bytes).
// 1 when done; 0 when the system cannot tell or the path does not fit (GetLastError says why).
int FinalPathOf(HANDLE f, char *path, int cchPath);

// The attributes of the file or folder behind f; INVALID_FILE_ATTRIBUTES when unknown. A handle
// opened with FILE_FLAG_OPEN_REPARSE_POINT on a link (a symbolic link, a junction, a mount point)
// is the link itself, and has FILE_ATTRIBUTE_REPARSE_POINT.
DWORD AttributesOf(HANDLE f);

// Deletes the file or empty folder behind f (opened with DELETE access) when its last handle is
// closed. 0 when done, else the Windows error (a folder that is not empty: ERROR_DIR_NOT_EMPTY).
DWORD DeleteThroughHandle(HANDLE f);
