// The shell services the main window needs only on a click: the folder browser and
// opening a web page. Their DLLs are loaded at first use, from the system folder.
#pragma once

#include <windows.h>
#include <shlobj.h>

// Runs the folder browser described by info; on OK writes the chosen folder's path into
// path (cchPath bytes, at least MAX_PATH) and returns 1. Cancelled or not a folder: 0.
int BrowseForFolderPath(BROWSEINFOA *info, char *path, int cchPath);

// Opens address with its handler (the default browser), maximised, as the user who is
// logged on to the desktop: through the desktop shell when it runs, else through
// ShellExecute. Failures are not reported.
void OpenWebPage(HWND window, const char *address);
