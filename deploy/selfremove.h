// The uninstaller's removal of its own copy: a running program cannot delete its own file, so a
// temporary copy of it, started from a private folder, deletes it once the uninstaller has ended.
#pragma once

#include <windows.h>

// The private folder's name: this, then 32 hex digits of the system's random generator. The
// started copy finds the uninstaller's ready event by the same name.
#define PRIVATE_FOLDER_PREFIX "Lumivortex-"
// The temporary copy's file name in its private folder.
#define REMOVER_COPY_NAME "LumivortexUninstall.exe"

enum { MaxHeldFolders = 40 };

// A temporary copy of the running program, written and ready to start. While it is held, no
// folder of its path can be renamed or deleted and the copy cannot be written, renamed or
// deleted, by any program: so its path names exactly the file that was written.
struct RemoverCopy {
    char folder[MAX_PATH];         // the private folder, without a trailing backslash
    char path[MAX_PATH];           // the copy in it
    HANDLE ready;                  // event (named as the folder) the started copy sets; NULL when none
    HANDLE file;                   // the copy, for reading, shared for reading only; INVALID_HANDLE_VALUE when none
    HANDLE folderHandle;           // folder, shared without deleting; INVALID_HANDLE_VALUE when none
    HANDLE held[MaxHeldFolders];   // each folder from the drive's root down to the one folder is in, shared without deleting
    int heldCount;                 // entries of held in use
};

// Into *sd (free with LocalFree): the descriptor of the private folder and of the ready event.
// Full control to Administrators and SYSTEM only, inherited by what is made in the folder;
// protected, so nothing is inherited from the folder it is made in. 0, or the Windows error.
DWORD BuildPrivateFolderSecurity(PSECURITY_DESCRIPTOR *sd);

// Makes a private folder of a new unpredictable name under base (links resolved first), writes the
// running program into it, marks the copy, then the folder, for deletion at the next restart,
// and holds them (see RemoverCopy). 0, or the Windows error; on failure nothing is held or left
// but what is marked for the restart.
DWORD PrepareRemoverCopy(const char *base, RemoverCopy *copy);

// Lets go of everything a prepared copy holds. With discard, also deletes the copy and its
// folder now (what cannot go now goes at the next restart).
void ReleaseRemoverCopy(RemoverCopy *copy, int discard);

// Removes the installed uninstaller: at once when this process is not it, else through a temporary
// copy that deletes it and its empty folders once this process has ended, provided the entry is
// gone by then. Returns 0 when removed or set going, else the Windows error: then nothing of the
// uninstaller was removed and its entry must stay for another try.
DWORD RemoveUninstaller();

// The temporary copy's work (/cleanup=pid): waits until process pid, the uninstaller that started
// this copy, has ended; then, when the entry is gone, deletes the uninstaller and its folders when
// empty (at the next restart, what cannot go now). Does nothing unless started as such a copy. Returns 0.
int RemoveUninstallerAfter(DWORD pid);
