#include "core/uninstall.h"

#include <string.h>

#include "core/cmdline.h"
#include "core/inuse.h"
#include "core/log.h"
#include "core/registration.h"
#include "core/report_words.h"
#include "core/state.h"
#include "core/text.h"
#include "payload/extract.h"

enum RemovalOutcome {
    REMOVAL_REMOVED, // deleted
    REMOVAL_GONE,    // already gone
    REMOVAL_CHANGED, // not the bytes this program installs: kept
    REMOVAL_IN_USE,  // a running program holds it: kept, still recorded
    REMOVAL_FAILED   // could not be deleted for another reason: kept, still recorded
};

enum { MaxRemovals = 128, ReportSize = 8192 };

struct Removal {
    char path[PayloadPathSize];
    int outcome;                   // RemovalOutcome
    DWORD error;                   // REMOVAL_FAILED: why
    char usedBy[ProgramNamesSize]; // REMOVAL_IN_USE: the programs that hold it, when Windows can tell
};

static Removal Removals[MaxRemovals]; // the recorded files this run takes and what became of them
static int RemovalCount;              // entries of Removals in use

static const char Caption[] = "Lumivortex Setup";
static const char ReadyEventPrefix[] = "LumivortexUninstallerCopy"; // + pid: the temporary copy has the original's handle

// Reads up to MaxRemovals recorded paths into Removals. Returns how many there are in all.
static int ReadRecord()
{
    RemovalCount = 0;
    HKEY record;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RECORD_KEY, 0, KEY_READ, &record) != ERROR_SUCCESS)
        return 0;
    int total = 0;
    for (DWORD i = 0;; i++) {
        char name[PayloadPathSize];
        DWORD cchName = sizeof name;
        LONG r = RegEnumValueA(record, i, name, &cchName, NULL, NULL, NULL, NULL);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS || name[0] == 0)
            continue; // a name longer than any path we write is not ours
        total++;
        if (RemovalCount < MaxRemovals)
            BufSet(Removals[RemovalCount++].path, PayloadPathSize, name);
    }
    RegCloseKey(record);
    return total;
}

// The folder part of path, without the last backslash.
static void FolderOf(const char *path, char *folder, int cchFolder)
{
    BufSet(folder, cchFolder, path);
    char *tail = (char *)PathTail(folder);
    if (tail > folder)
        tail[-1] = 0;
}

// 1 when the last component of folder is the maker's sub-folder "Kestovan".
static int IsVendorFolder(const char *folder)
{
    char lower[16];
    return BufSet(lower, sizeof lower, PathTail(folder)) && strcmp(LowerAscii(lower), "kestovan") == 0;
}

// Appends each distinct folder of Removals, one a line.
static void AppendFolders(char *text, int cchText)
{
    for (int i = 0; i < RemovalCount; i++) {
        char folder[PayloadPathSize];
        FolderOf(Removals[i].path, folder, sizeof folder);
        int seen = 0;
        for (int j = 0; j < i && !seen; j++) {
            char earlier[PayloadPathSize];
            FolderOf(Removals[j].path, earlier, sizeof earlier);
            // Not lstrcmpiA: it calls distinct names equal (Praest, Præst), and a folder would go unnamed.
            seen = strcmp(LowerAscii(earlier), LowerAscii(folder)) == 0;
        }
        if (!seen) {
            FolderOf(Removals[i].path, folder, sizeof folder); // as recorded, not lower-cased
            BufAppend(text, cchText, folder);
            BufAppend(text, cchText, "\n");
        }
    }
}

static int AskToRemove()
{
    char text[ReportSize];
    BufSet(text, sizeof text, "Remove the Lumivortex plug-in from this computer?\n\n");
    if (RemovalCount > 0) {
        BufAppend(text, sizeof text, "It will be removed from:\n");
        AppendFolders(text, sizeof text);
    }
    return MessageBoxA(NULL, text, Caption, MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES;
}

struct PayloadMatch {
    const char *path;
    int same;
};

static BOOL CALLBACK MatchPayload(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param)
{
    PayloadMatch *match = (PayloadMatch *)param;
    HRSRC res = FindResourceA(module, name, type);
    DWORD size = res ? SizeofResource(module, res) : 0;
    HGLOBAL loaded = size ? LoadResource(module, res) : NULL;
    const BYTE *data = loaded ? (const BYTE *)LockResource(loaded) : NULL;
    if (data && FileHoldsBytes(match->path, data, size))
        match->same = 1;
    return !match->same;
}

// 1 when the file at path holds exactly the bytes of a payload this program carries.
static int IsOurPayload(const char *path)
{
    PayloadMatch match = {path, 0};
    EnumResourceNamesA(AppInstance, MAKEINTRESOURCEA(RT_PAYLOAD64), MatchPayload, (LONG_PTR)&match);
    if (!match.same)
        EnumResourceNamesA(AppInstance, MAKEINTRESOURCEA(RT_PAYLOAD32), MatchPayload, (LONG_PTR)&match);
    return match.same;
}

static void RemoveFile(Removal *r)
{
    if (GetFileAttributesA(r->path) == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        r->outcome = (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? REMOVAL_GONE : REMOVAL_FAILED;
        r->error = r->outcome == REMOVAL_FAILED ? error : 0;
        return;
    }
    if (!IsOurPayload(r->path)) {
        r->outcome = REMOVAL_CHANGED; // never delete a file this program did not write
        return;
    }
    if (DeleteFileA(r->path)) {
        r->outcome = REMOVAL_REMOVED;
        return;
    }
    r->error = GetLastError();
    // The install's judgement of a file that cannot be replaced tells a held module too.
    r->outcome = ReplaceFailure(r->path, r->error) == PAYLOAD_IN_USE ? REMOVAL_IN_USE : REMOVAL_FAILED;
    if (r->outcome == REMOVAL_IN_USE)
        NameProgramsUsingFile(r->path, r->usedBy, sizeof r->usedBy);
}

static int StaysRecorded(const Removal *r)
{
    return r->outcome == REMOVAL_IN_USE || r->outcome == REMOVAL_FAILED;
}

// Drops the resolved files from the record; removes the maker's sub-folders they leave empty.
static void ForgetResolvedFiles()
{
    HKEY record;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RECORD_KEY, 0, KEY_SET_VALUE, &record) == ERROR_SUCCESS) {
        for (int i = 0; i < RemovalCount; i++)
            if (!StaysRecorded(&Removals[i]))
                RegDeleteValueA(record, Removals[i].path);
        RegCloseKey(record);
    }
    for (int i = 0; i < RemovalCount; i++) {
        char folder[PayloadPathSize];
        FolderOf(Removals[i].path, folder, sizeof folder);
        if (IsVendorFolder(folder))
            RemoveDirectoryA(folder); // only an empty folder can be removed
    }
}

static void DeleteEntry()
{
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, RECORD_KEY);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY);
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

static void DeleteUninstaller(const char *copy)
{
    // The original has just ended: Windows may still hold its image for a moment.
    for (int i = 0; i < 50 && GetFileAttributesA(copy) != INVALID_FILE_ATTRIBUTES; i++) {
        if (DeleteFileA(copy))
            break;
        Sleep(100);
    }
    int stays = GetFileAttributesA(copy) != INVALID_FILE_ATTRIBUTES;
    if (stays)
        MoveFileExA(copy, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
    RemoveUninstallerFolders(stays);
}

static void AppendNumber(char *text, int cchText, DWORD n)
{
    char digits[16];
    wsprintfA(digits, "%lu", n); // 10 digits at most
    BufAppend(text, cchText, digits);
}

// A running program cannot delete its own file: a copy in the temp folder does it once this
// process has ended. The copy has a handle to this process before we go on, so it cannot
// miss our end, and it is marked to be deleted itself at the next restart.
static int StartRemoverCopy()
{
    char self[MAX_PATH], temp[MAX_PATH], copy[MAX_PATH + 64], line[2 * MAX_PATH + 64], eventName[64];
    DWORD cchSelf = GetModuleFileNameA(NULL, self, sizeof self);
    DWORD cchTemp = GetTempPathA(sizeof temp, temp);
    if (cchSelf == 0 || cchSelf >= sizeof self || cchTemp == 0 || cchTemp >= sizeof temp)
        return 0;
    DWORD pid = GetCurrentProcessId();
    BufSet(copy, sizeof copy, temp);
    BufAppend(copy, sizeof copy, "LumivortexUninstall");
    AppendNumber(copy, sizeof copy, pid);
    if (!BufAppend(copy, sizeof copy, ".exe") || !CopyFileA(self, copy, FALSE))
        return 0;
    MoveFileExA(copy, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);

    BufSet(eventName, sizeof eventName, ReadyEventPrefix);
    AppendNumber(eventName, sizeof eventName, pid);
    HANDLE ready = CreateEventA(NULL, TRUE, FALSE, eventName);
    BufSet(line, sizeof line, "\"");
    BufAppend(line, sizeof line, copy);
    BufAppend(line, sizeof line, "\" /cleanup=");
    AppendNumber(line, sizeof line, pid);
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    // No handles inherited, and the temp folder as its working folder: it holds nothing of ours open.
    int started = ready && CreateProcessA(copy, line, NULL, NULL, FALSE, 0, NULL, temp, &si, &pi);
    int waiting = 0;
    if (started) {
        HANDLE either[2] = {ready, pi.hProcess};
        waiting = WaitForMultipleObjects(2, either, FALSE, 10000) == WAIT_OBJECT_0;
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    if (ready)
        CloseHandle(ready);
    if (!waiting)
        DeleteFileA(copy); // it never started: not needed
    return waiting;
}

static void RemoveUninstaller()
{
    char copy[MAX_PATH];
    if (!UninstallerPath(copy, sizeof copy, PATH_UNINSTALLER))
        return;
    if (!IsRunningProgram(copy)) {
        DeleteUninstaller(copy); // started from elsewhere: the copy is not running
        return;
    }
    if (!StartRemoverCopy()) {
        MoveFileExA(copy, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
        RemoveUninstallerFolders(1);
    }
}

int RemoveUninstallerAfter(DWORD pid)
{
    HANDLE original = OpenProcess(SYNCHRONIZE, FALSE, pid);
    char eventName[64];
    BufSet(eventName, sizeof eventName, ReadyEventPrefix);
    AppendNumber(eventName, sizeof eventName, pid);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName);
    if (!original || !ready)
        return 0; // not started by an uninstaller: nothing to do
    // Hold the setup program's mutex name while removing, so that no new install
    // puts an uninstaller in place just before we delete it.
    HANDLE mutex = CreateMutexA(NULL, FALSE, " ");
    SetEvent(ready);
    CloseHandle(ready);
    WaitForSingleObject(original, 300000);
    CloseHandle(original);
    if (mutex)
        WaitForSingleObject(mutex, 30000); // ours once the original has released it or ended
    char copy[MAX_PATH];
    if (UninstallerPath(copy, sizeof copy, PATH_UNINSTALLER))
        DeleteUninstaller(copy);
    if (mutex) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    return 0;
}

static void AppendRemovalLine(char *text, int cchText, const Removal *r)
{
    BufAppend(text, cchText, r->path);
    if (r->outcome == REMOVAL_IN_USE) {
        AppendInUse(text, cchText, r->usedBy);
        BufAppend(text, cchText, " and was not removed.");
    } else {
        BufAppend(text, cchText, " could not be removed.");
        AppendErrorText(text, cchText, r->error);
    }
    BufAppend(text, cchText, "\n");
}

// One line of the log per recorded file, in the report's words.
static void LogRemoval(const Removal *r)
{
    char text[PayloadPathSize + 512] = "";
    if (r->outcome == REMOVAL_REMOVED || r->outcome == REMOVAL_GONE || r->outcome == REMOVAL_CHANGED) {
        static const char *const Says[] = {
            " was removed.", " was already gone.",
            " was kept: it changed since the plug-in was installed, so it may be another program's or the user's."};
        BufSet(text, sizeof text, r->path);
        BufAppend(text, sizeof text, Says[r->outcome]);
    } else {
        AppendRemovalLine(text, sizeof text, r);
        int length = lstrlenA(text);
        if (length > 0 && text[length - 1] == '\n')
            text[length - 1] = 0; // the report's line break
    }
    LogLine(text);
}

static void ShowReport(int complete, int notTried)
{
    char text[ReportSize];
    int inUse = 0, failed = 0, changed = 0;
    for (int i = 0; i < RemovalCount; i++) {
        inUse += Removals[i].outcome == REMOVAL_IN_USE;
        failed += Removals[i].outcome == REMOVAL_FAILED;
        changed += Removals[i].outcome == REMOVAL_CHANGED;
    }
    if (complete) {
        BufSet(text, sizeof text, "The Lumivortex plug-in was removed from this computer.\n");
    } else {
        BufSet(text, sizeof text, "The Lumivortex plug-in could not be removed completely:\n\n");
        for (int i = 0; i < RemovalCount; i++)
            if (StaysRecorded(&Removals[i]))
                AppendRemovalLine(text, sizeof text, &Removals[i]);
        if (inUse)
            BufAppend(text, sizeof text, "\n" CLOSE_PROGRAM_ADVICE "remove the plug-in again.");
        if (failed)
            BufAppend(text, sizeof text, "\nPlease make sure you may change files in this folder, then remove the plug-in again.");
        if (notTried > 0)
            BufAppend(text, sizeof text, "\nMore files are recorded than one run removes: please remove the plug-in again.");
        BufAppend(text, sizeof text, "\n\nIt stays in Apps & Features until these files are removed.\n");
    }
    if (changed) {
        BufAppend(text, sizeof text, "\nThese files were kept: they changed since the plug-in was installed, "
                                     "so they may be another program's or your own:\n");
        for (int i = 0; i < RemovalCount; i++) {
            if (Removals[i].outcome == REMOVAL_CHANGED) {
                BufAppend(text, sizeof text, Removals[i].path);
                BufAppend(text, sizeof text, "\n");
            }
        }
    }
    MessageBoxA(NULL, text, Caption, MB_OK | MB_SETFOREGROUND | (complete ? MB_ICONINFORMATION : MB_ICONWARNING));
}

int RunUninstall(int quiet)
{
    int total = ReadRecord();
    LogNumber("Uninstalling: files in the record: ", (unsigned long)total);
    if (!quiet && !AskToRemove()) {
        LogLine("Asked whether to remove the plug-in: No. Nothing was removed.");
        return EXIT_CANCELLED;
    }
    if (!quiet)
        LogLine("Asked whether to remove the plug-in: Yes.");
    int kept = 0, inUse = 0;
    for (int i = 0; i < RemovalCount; i++) {
        RemoveFile(&Removals[i]);
        LogRemoval(&Removals[i]);
        kept += StaysRecorded(&Removals[i]);
        inUse += Removals[i].outcome == REMOVAL_IN_USE;
    }
    ForgetResolvedFiles();
    // More files than one run takes stay recorded for the next run.
    int complete = kept == 0 && total == RemovalCount;
    if (complete)
        DeleteEntry();
    LogLine(complete ? "The entry and its record were removed from the registry."
                     : "The entry and the record of the files that remain stay, so the uninstaller can be run again.");
    if (!quiet)
        ShowReport(complete, total - RemovalCount);
    if (!complete)
        return inUse ? EXIT_FILE_IN_USE : EXIT_FAILED;
    LogLine("The uninstaller copy and its folders are removed once this run has ended.");
    RemoveUninstaller();
    return EXIT_DONE;
}
