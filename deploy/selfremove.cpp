#include "deploy/selfremove.h"

#include <sddl.h>
#include <winternl.h>
#include <string.h>

#include "core/syslib.h"
#include "core/text.h"
#include "deploy/registration.h"

// Administrators and SYSTEM only, owned by Administrators. The uninstaller and its copy run as one
// of them (an elevated administrator, or SYSTEM when deployed), so no one else needs any access:
// not to run the copy, not to read it. P: no access rule of the temp folder is inherited.
static const char PrivateSecurity[] = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

enum {
    RandomBytes = 16, // 128 bits: a name no one can guess or take first
    MaxAttempts = 4,  // new folders tried when a name is taken or a copy was changed
    ChunkSize = 16384
};

typedef BOOLEAN(WINAPI *RtlGenRandomFn)(PVOID, ULONG);
typedef DWORD(WINAPI *GetTempPath2AFn)(DWORD, LPSTR);
typedef NTSTATUS(NTAPI *NtCreateFileFn)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                        ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
typedef ULONG(NTAPI *RtlNtStatusToDosErrorFn)(NTSTATUS);

DWORD BuildPrivateFolderSecurity(PSECURITY_DESCRIPTOR *sd)
{
    *sd = NULL;
    return ConvertStringSecurityDescriptorToSecurityDescriptorA(PrivateSecurity, SDDL_REVISION_1, sd, NULL)
               ? 0
               : GetLastError();
}

// PRIVATE_FOLDER_PREFIX and 32 hex digits from the system's random generator into name.
static DWORD RandomFolderName(char *name, int cchName)
{
    RtlGenRandomFn random = (RtlGenRandomFn)(void *)SystemProc("advapi32.dll", "SystemFunction036");
    BYTE bits[RandomBytes];
    if (!random || !random(bits, sizeof bits))
        return ERROR_CANNOT_MAKE;
    char hex[2 * RandomBytes + 1];
    for (int i = 0; i < RandomBytes; i++) {
        hex[2 * i] = "0123456789abcdef"[bits[i] >> 4];
        hex[2 * i + 1] = "0123456789abcdef"[bits[i] & 15];
    }
    hex[2 * RandomBytes] = 0;
    return BufSet(name, cchName, PRIVATE_FOLDER_PREFIX) && BufAppend(name, cchName, hex) ? 0 : ERROR_FILENAME_EXCED_RANGE;
}

// The temp folder. As SYSTEM, GetTempPath2 (where Windows has it) gives the system's own, which
// other accounts cannot even open; elsewhere it is GetTempPath's.
static DWORD TempFolder(char *path, int cchPath)
{
    GetTempPath2AFn get2 = (GetTempPath2AFn)(void *)SystemProc("kernel32.dll", "GetTempPath2A");
    DWORD cch = get2 ? get2(cchPath, path) : GetTempPathA(cchPath, path);
    if (cch == 0)
        return GetLastError();
    return cch < (DWORD)cchPath ? 0 : ERROR_FILENAME_EXCED_RANGE;
}

// The final path of folder (links and short names resolved) as a drive path without a backslash at
// the end ("C:\Temp"; the root is "C:"). A folder on a share or a volume without a letter is refused.
static DWORD FinalFolderPath(const char *folder, char *path, int cchPath)
{
    HANDLE h = CreateFileA(folder, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    char final[MAX_PATH + 8];
    DWORD cch = GetFinalPathNameByHandleA(h, final, sizeof final, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    DWORD error = cch == 0 ? GetLastError() : 0;
    CloseHandle(h);
    if (error)
        return error;
    if (cch >= sizeof final)
        return ERROR_FILENAME_EXCED_RANGE;
    const char *drive = final + 4; // after "\\?\"
    char letter = (char)(drive[0] | 0x20);
    if (strncmp(final, "\\\\?\\", 4) != 0 || letter < 'a' || letter > 'z' || drive[1] != ':' || drive[2] != '\\')
        return ERROR_BAD_PATHNAME;
    if (!BufSet(path, cchPath, drive))
        return ERROR_FILENAME_EXCED_RANGE;
    int end = lstrlenA(path);
    if (path[end - 1] == '\\')
        path[end - 1] = 0;
    return 0;
}

// Opens folder into copy->held without following a link at its end, shared for reading and
// writing but not deleting: while held, no program can rename or delete it. The listing access
// makes the open count in Windows' sharing checks.
static DWORD HoldFolder(const char *folder, RemoverCopy *copy)
{
    if (copy->heldCount >= MaxHeldFolders)
        return ERROR_FILENAME_EXCED_RANGE;
    HANDLE h = CreateFileA(folder, FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    copy->held[copy->heldCount++] = h;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info))
        return GetLastError();
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return ERROR_CANT_RESOLVE_FILENAME; // a link put in since the path was resolved
    return 0;
}

// Holds each folder of path (a final drive path) from the root down. Once all are held, path
// names the same folders until they are let go: none can be renamed, none swapped for a link.
static DWORD HoldFolderChain(const char *path, RemoverCopy *copy)
{
    char prefix[MAX_PATH];
    int cch = lstrlenA(path);
    if (cch < 2 || cch >= (int)sizeof prefix)
        return ERROR_BAD_PATHNAME;
    lstrcpynA(prefix, path, 3); // the drive, "C:"
    BufAppend(prefix, sizeof prefix, "\\");
    DWORD error = HoldFolder(prefix, copy);
    for (int end = 3; !error && end <= cch; end++) {
        if (end < cch && path[end] != '\\')
            continue;
        lstrcpynA(prefix, path, end + 1);
        error = HoldFolder(prefix, copy);
    }
    return error;
}

// Makes folder name in the held folder parent, with descriptor sd, and returns it held as
// HoldFolder holds: made through its parent's handle and held from the moment it exists, so no
// other folder can be put in its place. ERROR_ALREADY_EXISTS when the name is taken.
static DWORD MakePrivateFolder(HANDLE parent, const char *name, PSECURITY_DESCRIPTOR sd, HANDLE *folder)
{
    NtCreateFileFn create = (NtCreateFileFn)(void *)SystemProc("ntdll.dll", "NtCreateFile");
    RtlNtStatusToDosErrorFn toError = (RtlNtStatusToDosErrorFn)(void *)SystemProc("ntdll.dll", "RtlNtStatusToDosError");
    if (!create || !toError)
        return ERROR_PROC_NOT_FOUND;
    WCHAR wide[64];
    int cch = 0;
    for (; name[cch] && cch < 63; cch++)
        wide[cch] = (WCHAR)(unsigned char)name[cch]; // the name is ASCII
    wide[cch] = 0;
    UNICODE_STRING ustr = {(USHORT)(cch * sizeof(WCHAR)), (USHORT)(cch * sizeof(WCHAR)), wide};
    OBJECT_ATTRIBUTES attrs;
    InitializeObjectAttributes(&attrs, &ustr, OBJ_CASE_INSENSITIVE, parent, sd);
    IO_STATUS_BLOCK io;
    *folder = INVALID_HANDLE_VALUE;
    NTSTATUS status = create(folder, FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE, &attrs, &io, NULL,
                             FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE,
                             FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, NULL, 0);
    if (status >= 0)
        return 0;
    *folder = INVALID_HANDLE_VALUE;
    return toError(status);
}

static DWORD CopyBytes(HANDLE from, HANDLE to)
{
    BYTE chunk[ChunkSize];
    for (;;) {
        DWORD cbRead = 0, cbWritten = 0;
        if (!ReadFile(from, chunk, sizeof chunk, &cbRead, NULL))
            return GetLastError();
        if (cbRead == 0)
            return 0;
        if (!WriteFile(to, chunk, cbRead, &cbWritten, NULL))
            return GetLastError();
        if (cbWritten != cbRead)
            return ERROR_WRITE_FAULT;
    }
}

// 1 when both files, read from their starts, hold the same bytes.
static int SameBytes(HANDLE a, HANDLE b)
{
    static BYTE chunkA[ChunkSize], chunkB[ChunkSize]; // static: 32 KB is much for the stack
    if (SetFilePointer(a, 0, NULL, FILE_BEGIN) != 0 || SetFilePointer(b, 0, NULL, FILE_BEGIN) != 0)
        return 0;
    for (;;) {
        DWORD cbA = 0, cbB = 0;
        if (!ReadFile(a, chunkA, sizeof chunkA, &cbA, NULL) || !ReadFile(b, chunkB, sizeof chunkB, &cbB, NULL))
            return 0;
        if (cbA != cbB || memcmp(chunkA, chunkB, cbA) != 0)
            return 0;
        if (cbA == 0)
            return 1;
    }
}

static int SameFile(HANDLE h, const BY_HANDLE_FILE_INFORMATION *expected)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(h, &info) && info.dwVolumeSerialNumber == expected->dwVolumeSerialNumber &&
           info.nFileIndexHigh == expected->nFileIndexHigh && info.nFileIndexLow == expected->nFileIndexLow;
}

// Writes the running program into path, a new file in the held private folder (never over a
// file already there), marks it and then its folder for deletion at the next restart, and holds
// it in copy->file once its bytes are checked through that handle.
static DWORD WriteCopy(const char *path, RemoverCopy *copy)
{
    char self[MAX_PATH];
    DWORD cch = GetModuleFileNameA(NULL, self, sizeof self);
    if (cch == 0 || cch >= sizeof self)
        return ERROR_FILENAME_EXCED_RANGE;
    // The running program is the installed uninstaller, in a folder only administrators may change.
    HANDLE source = CreateFileA(self, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (source == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD error = 0;
    HANDLE target = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (target == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        CloseHandle(source);
        return error;
    }
    BufSet(copy->path, sizeof copy->path, path); // ours from now on: deleted when this attempt is dropped
    // The restart's list is worked in order: the copy, then its folder, which is empty by then.
    MoveFileExA(copy->path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
    MoveFileExA(copy->folder, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
    BY_HANDLE_FILE_INFORMATION written;
    error = CopyBytes(source, target);
    if (!error && !GetFileInformationByHandle(target, &written))
        error = GetLastError();
    CloseHandle(target);
    // Windows does not start a program from a file that a handle may write, so the copy is held
    // for reading, shared for reading only, from now on; and it must be the file just written,
    // unchanged (only a program with administrator rights could have opened it in between).
    if (!error) {
        copy->file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        if (copy->file == INVALID_HANDLE_VALUE)
            error = GetLastError();
        else if (!SameFile(copy->file, &written) || !SameBytes(source, copy->file))
            error = ERROR_FILE_INVALID;
    }
    CloseHandle(source);
    return error;
}

// Lets go of the private folder of this attempt and what is in it: with discard, deletes them
// (at the next restart what cannot go now); the folders above it stay held.
static void DropPrivateFolder(RemoverCopy *copy, int discard)
{
    if (copy->ready)
        CloseHandle(copy->ready);
    copy->ready = NULL;
    if (copy->file != INVALID_HANDLE_VALUE)
        CloseHandle(copy->file);
    copy->file = INVALID_HANDLE_VALUE;
    if (discard && copy->path[0])
        DeleteFileA(copy->path);
    if (copy->folderHandle != INVALID_HANDLE_VALUE)
        CloseHandle(copy->folderHandle);
    copy->folderHandle = INVALID_HANDLE_VALUE;
    if (discard && copy->folder[0] && !RemoveDirectoryA(copy->folder))
        MoveFileExA(copy->folder, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
    if (discard)
        copy->folder[0] = copy->path[0] = 0;
}

// One attempt under the held folder root: a new name for the ready event and the folder, the
// folder, the copy. ERROR_ALREADY_EXISTS, ERROR_FILE_EXISTS, ERROR_SHARING_VIOLATION or
// ERROR_FILE_INVALID when another attempt may succeed.
static DWORD TryPrivateCopy(const char *root, PSECURITY_DESCRIPTOR sd, RemoverCopy *copy)
{
    char name[64], path[MAX_PATH];
    DWORD error = RandomFolderName(name, sizeof name);
    if (error)
        return error;
    if (!BufSet(copy->folder, sizeof copy->folder, root) || !BufAppend(copy->folder, sizeof copy->folder, "\\") ||
        !BufAppend(copy->folder, sizeof copy->folder, name) || !BufSet(path, sizeof path, copy->folder) ||
        !BufAppend(path, sizeof path, "\\" REMOVER_COPY_NAME)) {
        copy->folder[0] = 0;
        return ERROR_FILENAME_EXCED_RANGE;
    }
    SECURITY_ATTRIBUTES sa = {sizeof sa, sd, FALSE};
    SetLastError(0);
    copy->ready = CreateEventA(&sa, TRUE, FALSE, name);
    if (!copy->ready || GetLastError() == ERROR_ALREADY_EXISTS) {
        error = copy->ready ? ERROR_ALREADY_EXISTS : GetLastError();
        copy->folder[0] = 0; // not made
        DropPrivateFolder(copy, 1);
        return error;
    }
    error = MakePrivateFolder(copy->held[copy->heldCount - 1], name, sd, &copy->folderHandle);
    if (error) {
        copy->folder[0] = 0;
        DropPrivateFolder(copy, 1);
        return error;
    }
    error = WriteCopy(path, copy);
    if (error)
        DropPrivateFolder(copy, 1);
    return error;
}

static int MayRetry(DWORD error)
{
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_FILE_INVALID;
}

DWORD PrepareRemoverCopy(const char *base, RemoverCopy *copy)
{
    ZeroMemory(copy, sizeof *copy);
    copy->file = copy->folderHandle = INVALID_HANDLE_VALUE;
    PSECURITY_DESCRIPTOR sd = NULL;
    char root[MAX_PATH];
    DWORD error = BuildPrivateFolderSecurity(&sd);
    if (!error)
        error = FinalFolderPath(base, root, sizeof root);
    if (!error)
        error = HoldFolderChain(root, copy);
    for (int attempt = 0; !error && attempt < MaxAttempts; attempt++) {
        error = TryPrivateCopy(root, sd, copy);
        if (!MayRetry(error))
            break;
    }
    if (sd)
        LocalFree(sd);
    if (error)
        ReleaseRemoverCopy(copy, 1);
    return error;
}

void ReleaseRemoverCopy(RemoverCopy *copy, int discard)
{
    DropPrivateFolder(copy, discard);
    while (copy->heldCount > 0)
        CloseHandle(copy->held[--copy->heldCount]);
}

// The folders of the uninstaller copy, when empty: now, or at the next restart.
static void RemoveUninstallerFolders(int atRestart)
{
    for (int level = PATH_PRODUCT_FOLDER; level <= PATH_VENDOR_FOLDER; level++) {
        char folder[MAX_PATH];
        if (!UninstallerPath(folder, sizeof folder, level))
            return;
        if (!RemoveDirectoryA(folder) && atRestart)
            MoveFileExA(folder, NULL, MOVEFILE_DELAY_UNTIL_REBOOT); // Windows removes it then if it is empty
    }
}

static void DeleteUninstaller(const char *installed)
{
    // The original has just ended: Windows may still hold its image for a moment.
    for (int i = 0; i < 50 && GetFileAttributesA(installed) != INVALID_FILE_ATTRIBUTES; i++) {
        if (DeleteFileA(installed))
            break;
        Sleep(100);
    }
    int stays = GetFileAttributesA(installed) != INVALID_FILE_ATTRIBUTES;
    if (stays)
        MoveFileExA(installed, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
    RemoveUninstallerFolders(stays);
}

// A running program cannot delete its own file: a copy of it does so once this process has ended.
// The copy is started only once it is written and held (PrepareRemoverCopy), and this process
// waits until the copy has a handle to it, so the copy cannot miss its end.
static DWORD StartRemoverCopy()
{
    char temp[MAX_PATH], line[MAX_PATH + 64];
    RemoverCopy copy;
    DWORD error = TempFolder(temp, sizeof temp);
    if (!error)
        error = PrepareRemoverCopy(temp, &copy);
    if (error)
        return error;
    BufSet(line, sizeof line, "\"");
    BufAppend(line, sizeof line, copy.path);
    BufAppend(line, sizeof line, "\" /cleanup=");
    char pid[16];
    FormatDecimal(GetCurrentProcessId(), 1, pid, sizeof pid);
    BufAppend(line, sizeof line, pid);
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    // Exactly the file written, by its full path (nothing searched); no handles inherited; its
    // own folder as its working folder.
    if (!CreateProcessA(copy.path, line, NULL, NULL, FALSE, 0, NULL, copy.folder, &si, &pi)) {
        error = GetLastError();
    } else {
        HANDLE either[2] = {copy.ready, pi.hProcess};
        DWORD wait = WaitForMultipleObjects(2, either, FALSE, 10000);
        if (wait != WAIT_OBJECT_0) {
            error = wait == WAIT_OBJECT_0 + 1 ? ERROR_PROCESS_ABORTED : ERROR_TIMEOUT;
            // It has not begun its work: end it, so that it removes nothing.
            TerminateProcess(pi.hProcess, 1);
            WaitForSingleObject(pi.hProcess, 5000);
        }
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    ReleaseRemoverCopy(&copy, error != 0);
    return error;
}

DWORD RemoveUninstaller()
{
    char installed[MAX_PATH];
    if (!UninstallerPath(installed, sizeof installed, PATH_UNINSTALLER))
        return 0; // no place known: nothing of ours to remove
    if (!IsRunningProgram(installed)) {
        DeleteUninstaller(installed); // started from elsewhere: the installed copy is not running
        return 0;
    }
    return StartRemoverCopy();
}

// 1 while the Apps & Features entry is there (or cannot be told to be gone).
static int EntryExists()
{
    HKEY key;
    LONG r = RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, KEY_READ, &key);
    if (r == ERROR_SUCCESS)
        RegCloseKey(key);
    return r != ERROR_FILE_NOT_FOUND;
}

int RemoveUninstallerAfter(DWORD pid)
{
    char self[MAX_PATH];
    DWORD cch = GetModuleFileNameA(NULL, self, sizeof self);
    if (cch == 0 || cch >= sizeof self)
        return 0;
    // The uninstaller named its ready event as this copy's private folder.
    char *tail = (char *)PathTail(self);
    if (tail > self)
        tail[-1] = 0;
    const char *folderName = PathTail(self);
    if (strncmp(folderName, PRIVATE_FOLDER_PREFIX, sizeof PRIVATE_FOLDER_PREFIX - 1) != 0)
        return 0; // not started by an uninstaller: nothing to do
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, folderName);
    HANDLE original = ready ? OpenProcess(SYNCHRONIZE, FALSE, pid) : NULL;
    if (!original) {
        if (ready)
            CloseHandle(ready);
        return 0;
    }
    // Hold the setup program's mutex name while removing, so that no new install
    // puts an uninstaller in place just before we delete it.
    HANDLE mutex = CreateMutexA(NULL, FALSE, " ");
    SetEvent(ready);
    CloseHandle(ready);
    // The uninstaller may show its closing message for as long as the user leaves it open.
    WaitForSingleObject(original, INFINITE);
    CloseHandle(original);
    if (mutex)
        WaitForSingleObject(mutex, 30000); // ours once the original has released it or ended
    // The uninstaller removes its entry only once this copy is under way; an entry still there
    // (the uninstaller stopped before, or an install came since) still needs its uninstaller.
    char installed[MAX_PATH];
    if (!EntryExists() && UninstallerPath(installed, sizeof installed, PATH_UNINSTALLER))
        DeleteUninstaller(installed);
    if (mutex) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    return 0;
}
