#include "core/uninstall.h"

#include <string.h>

#include "core/cmdline.h"
#include "core/inuse.h"
#include "core/registration.h"
#include "core/report_words.h"
#include "core/selfremove.h"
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

// selfError: why the uninstaller's own removal could not be set going (0 when it was).
static void ShowReport(int complete, int notTried, DWORD selfError)
{
    char text[ReportSize];
    int inUse = 0, failed = 0, changed = 0;
    for (int i = 0; i < RemovalCount; i++) {
        inUse += Removals[i].outcome == REMOVAL_IN_USE;
        failed += Removals[i].outcome == REMOVAL_FAILED;
        changed += Removals[i].outcome == REMOVAL_CHANGED;
    }
    if (complete && !selfError) {
        BufSet(text, sizeof text, "The Lumivortex plug-in was removed from this computer.\n");
    } else if (complete) {
        BufSet(text, sizeof text, "The Lumivortex plug-in files were removed, but the uninstaller could not prepare "
                                  "the removal of its own copy:");
        AppendErrorText(text, sizeof text, selfError);
        BufAppend(text, sizeof text, "\n\nThe plug-in stays in Apps & Features with its uninstaller: please remove "
                                     "it again to finish.\n");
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
    int warn = !complete || selfError;
    MessageBoxA(NULL, text, Caption, MB_OK | MB_SETFOREGROUND | (warn ? MB_ICONWARNING : MB_ICONINFORMATION));
}

int RunUninstall(int quiet)
{
    int total = ReadRecord();
    if (!quiet && !AskToRemove())
        return EXIT_CANCELLED;
    int kept = 0, inUse = 0;
    for (int i = 0; i < RemovalCount; i++) {
        RemoveFile(&Removals[i]);
        kept += StaysRecorded(&Removals[i]);
        inUse += Removals[i].outcome == REMOVAL_IN_USE;
    }
    ForgetResolvedFiles();
    // More files than one run takes stay recorded for the next run.
    int complete = kept == 0 && total == RemovalCount;
    // The uninstaller's own removal is set going before the entry goes: when it cannot be, the
    // entry and the uninstaller stay for another try.
    DWORD selfError = complete ? RemoveUninstaller() : 0;
    if (complete && !selfError)
        DeleteEntry();
    if (!quiet)
        ShowReport(complete, total - RemovalCount, selfError);
    if (!complete)
        return inUse ? EXIT_FILE_IN_USE : EXIT_FAILED;
    return selfError ? EXIT_FAILED : EXIT_DONE;
}
