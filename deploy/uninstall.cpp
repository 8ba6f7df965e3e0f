#include "deploy/uninstall.h"

#include <string.h>

#include "core/filehandle.h"
#include "core/inuse.h"
#include "core/logline.h"
#include "core/report_words.h"
#include "core/sha256.h"
#include "core/state.h"
#include "core/text.h"
#include "deploy/cmdline.h"
#include "deploy/registration.h"
#include "deploy/selfremove.h"
#include "payload/extract.h"

enum RemovalOutcome {
    REMOVAL_REMOVED, // deleted
    REMOVAL_GONE,    // already gone
    REMOVAL_CHANGED, // not the bytes the install put there: kept
    REMOVAL_LINKED,  // now a link, or reached through one, not where the install put it: kept, still recorded
    REMOVAL_IN_USE,  // a running program holds it: kept, still recorded
    REMOVAL_FAILED   // could not be deleted for another reason: kept, still recorded
};

enum { MaxRemovals = 128, ReportSize = 8192 };

struct Removal {
    char path[PayloadPathSize];      // the path the install wrote it to: the record value's name
    int hashed;                      // 1: the record holds size and sha256; 0: the earlier format
    DWORD size;                      // hashed: bytes written
    BYTE sha256[Sha256Size];         // hashed: the SHA-256 of the bytes written
    char finalPath[PayloadPathSize]; // where the written file resolved to; empty when not recorded
    int outcome;                     // RemovalOutcome
    DWORD error;                     // REMOVAL_FAILED: why
    char usedBy[ProgramNamesSize];   // REMOVAL_IN_USE: the programs that hold it, when Windows can tell
};

static Removal Removals[MaxRemovals]; // the recorded files this run takes and what became of them
static int RemovalCount;              // entries of Removals in use

static const char Caption[] = "Lumivortex Setup";

// What the record says of r->path. Data of another type or size is not ours: r is then judged as
// a value of the earlier format (compared with the payloads carried, its place taken from its path).
static void ReadRecordedFile(HKEY record, Removal *r)
{
    RecordedFile file;
    ZeroMemory(&file, sizeof file);
    DWORD type = 0, cb = sizeof file - 1; // the last byte stays a terminator
    if (RegQueryValueExA(record, r->path, NULL, &type, (BYTE *)&file, &cb) != ERROR_SUCCESS || type != REG_BINARY ||
        cb <= RecordedFileHeader)
        return;
    r->hashed = 1;
    r->size = file.size;
    CopyMemory(r->sha256, file.sha256, Sha256Size);
    BufSet(r->finalPath, sizeof r->finalPath, file.finalPath);
}

// Reads up to MaxRemovals recorded files into Removals. Returns how many there are in all.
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
        if (RemovalCount < MaxRemovals) {
            Removal *r = &Removals[RemovalCount++];
            ZeroMemory(r, sizeof *r);
            BufSet(r->path, sizeof r->path, name);
            ReadRecordedFile(record, r);
        }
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
    return SameTextAscii(PathTail(folder), "Kestovan");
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
            seen = SameTextAscii(earlier, folder); // not lstrcmpiA: a distinct folder would go unnamed
        }
        if (!seen) {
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
    const BYTE *digest;
    int same;
};

static BOOL CALLBACK MatchPayload(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param)
{
    PayloadMatch *match = (PayloadMatch *)param;
    HRSRC res = FindResourceA(module, name, type);
    DWORD size = res ? SizeofResource(module, res) : 0;
    HGLOBAL loaded = size ? LoadResource(module, res) : NULL;
    const BYTE *data = loaded ? (const BYTE *)LockResource(loaded) : NULL;
    BYTE digest[Sha256Size];
    if (data && Sha256Of(data, size, digest) && memcmp(digest, match->digest, Sha256Size) == 0)
        match->same = 1;
    return !match->same;
}

// 1 when digest is the SHA-256 of a payload this program carries.
static int IsOurPayload(const BYTE *digest)
{
    PayloadMatch match = {digest, 0};
    EnumResourceNamesA(AppInstance, MAKEINTRESOURCEA(RT_PAYLOAD64), MatchPayload, (LONG_PTR)&match);
    if (!match.same)
        EnumResourceNamesA(AppInstance, MAKEINTRESOURCEA(RT_PAYLOAD32), MatchPayload, (LONG_PTR)&match);
    return match.same;
}

// Where path must resolve to when nothing recorded it (the earlier format): the path itself with
// long names, so that any link on the way, even one that was there at the install, is refused.
static void PlaceOfPath(const char *path, char *place, int cchPlace)
{
    DWORD cch = GetLongPathNameA(path, place, (DWORD)cchPlace);
    if (cch == 0 || cch >= (DWORD)cchPlace)
        BufSet(place, cchPlace, path);
}

// Where r's file must resolve to: as recorded, else PlaceOfPath.
static void PlaceOfFile(const Removal *r, char *place, int cchPlace)
{
    if (r->finalPath[0])
        BufSet(place, cchPlace, r->finalPath);
    else
        PlaceOfPath(r->path, place, cchPlace);
}

// Where the folder of r's file must resolve to.
static void PlaceOfFolder(const Removal *r, char *place, int cchPlace)
{
    if (r->finalPath[0]) {
        FolderOf(r->finalPath, place, cchPlace);
        return;
    }
    char folder[PayloadPathSize];
    FolderOf(r->path, folder, sizeof folder);
    PlaceOfPath(folder, place, cchPlace);
}

// Judges the file behind f, opened through r's path without following a link at its end: returns
// REMOVAL_REMOVED when it is where and what the install put there, so it may go, else why it stays.
static int JudgeOpenFile(HANDLE f, Removal *r)
{
    char place[PayloadPathSize], now[PayloadPathSize];
    DWORD attributes = AttributesOf(f);
    if (attributes == INVALID_FILE_ATTRIBUTES || !FinalPathOf(f, now, sizeof now)) {
        r->error = GetLastError();
        return REMOVAL_FAILED;
    }
    // A link of the file's name, or a folder on the way swapped for a link since the install: it may
    // lead to any file, and a file there is not the one the install wrote.
    PlaceOfFile(r, place, sizeof place);
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !SameTextAscii(now, place))
        return REMOVAL_LINKED;
    BYTE digest[Sha256Size];
    DWORD size = 0;
    if (!Sha256OfFile(f, digest, &size)) {
        r->error = GetLastError();
        return REMOVAL_FAILED;
    }
    int same = r->hashed ? size == r->size && memcmp(digest, r->sha256, Sha256Size) == 0 : IsOurPayload(digest);
    return same ? REMOVAL_REMOVED : REMOVAL_CHANGED; // never delete a file this program did not write
}

// After a failure with error to open or delete r's file (the handle closed): in use by a running
// program, a folder of its name (not ours: kept), or another failure.
static void JudgeFailure(Removal *r, DWORD error)
{
    // The install's judgement of a file that cannot be replaced tells a held module too.
    int why = ReplaceFailure(r->path, error);
    r->outcome = why == PAYLOAD_IN_USE ? REMOVAL_IN_USE : why == PAYLOAD_NAME_TAKEN ? REMOVAL_CHANGED : REMOVAL_FAILED;
    r->error = r->outcome == REMOVAL_FAILED ? error : 0;
    if (r->outcome == REMOVAL_IN_USE)
        NameProgramsUsingFile(r->path, r->usedBy, sizeof r->usedBy);
}

// 1 when r's folder is there but resolves to another place than the one the install recorded: a
// link swapped in for it. A file not found there is not known to be gone.
static int FolderMovedAway(const Removal *r)
{
    if (!r->finalPath[0])
        return 0; // the earlier format recorded no place to compare with
    char folder[PayloadPathSize], place[PayloadPathSize], now[PayloadPathSize];
    FolderOf(r->path, folder, sizeof folder);
    HANDLE d = CreateFileA(folder, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (d == INVALID_HANDLE_VALUE)
        return 0;
    PlaceOfFolder(r, place, sizeof place);
    int moved = FinalPathOf(d, now, sizeof now) && !SameTextAscii(now, place);
    CloseHandle(d);
    return moved;
}

// Removes r's file when it is the one the install wrote. A folder of the path can be swapped for a
// link at any moment (by anyone who may write it): the file is opened once, checked through that
// handle, and deleted through it, never by its path again.
static void RemoveFile(Removal *r)
{
    // No FILE_SHARE_WRITE or FILE_SHARE_DELETE: nobody changes, renames or replaces it while it is judged.
    HANDLE f = CreateFileA(r->path, GENERIC_READ | DELETE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (f == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        DWORD attributes = GetFileAttributesA(r->path); // only to say why: nothing is done by path
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            r->outcome = FolderMovedAway(r) ? REMOVAL_LINKED : REMOVAL_GONE;
        else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            r->outcome = REMOVAL_LINKED; // a folder link of the file's name
        else
            JudgeFailure(r, error);
        return;
    }
    r->outcome = JudgeOpenFile(f, r);
    DWORD error = r->outcome == REMOVAL_REMOVED ? DeleteThroughHandle(f) : 0;
    CloseHandle(f); // a file marked for deletion goes now
    if (error)
        JudgeFailure(r, error); // after the close: our own handle must not make it look held
}

static int StaysRecorded(const Removal *r)
{
    return r->outcome == REMOVAL_LINKED || r->outcome == REMOVAL_IN_USE || r->outcome == REMOVAL_FAILED;
}

// 1 when the folder behind d (opened through folder without following a link at its end) is a real
// folder, not a link, at place.
static int IsRealFolderAt(HANDLE d, const char *folder, const char *place)
{
    char now[PayloadPathSize];
    DWORD attributes = AttributesOf(d);
    // The link's own attributes by its path as well: a system that opens a link's target even when
    // asked for the link itself (Wine does) would show a folder there.
    DWORD named = GetFileAttributesA(folder);
    DWORD kind = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kind) == FILE_ATTRIBUTE_DIRECTORY &&
           named != INVALID_FILE_ATTRIBUTES && (named & kind) == FILE_ATTRIBUTE_DIRECTORY &&
           FinalPathOf(d, now, sizeof now) && SameTextAscii(now, place);
}

// Removes the maker's sub-folder of r's file when it is a real, empty folder at the place the install
// put the file: opened once without following a link, checked and deleted through that handle. A
// folder of that name that is a link stays, and so does what it leads to.
static void RemoveVendorFolder(const Removal *r)
{
    char folder[PayloadPathSize], place[PayloadPathSize];
    FolderOf(r->path, folder, sizeof folder);
    if (!IsVendorFolder(folder))
        return;
    HANDLE d = CreateFileA(folder, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (d == INVALID_HANDLE_VALUE)
        return;
    PlaceOfFolder(r, place, sizeof place);
    if (IsRealFolderAt(d, folder, place))
        DeleteThroughHandle(d); // refused while it holds anything (ERROR_DIR_NOT_EMPTY): only an empty folder goes
    CloseHandle(d);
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
    for (int i = 0; i < RemovalCount; i++)
        RemoveVendorFolder(&Removals[i]);
}

static void DeleteEntry()
{
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, RECORD_KEY);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY);
}

static void AppendRemovalLine(char *text, int cchText, const Removal *r)
{
    BufAppend(text, cchText, r->path);
    if (r->outcome == REMOVAL_LINKED) {
        BufAppend(text, cchText, " was not removed: it is now reached through a link that was not there when "
                                 "the plug-in was installed, so it may be another file.");
    } else if (r->outcome == REMOVAL_IN_USE) {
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

// selfError: why the uninstaller's own removal could not be set going (0 when it was).
static void ShowReport(int complete, int notTried, DWORD selfError)
{
    char text[ReportSize];
    int inUse = 0, failed = 0, changed = 0, linked = 0;
    for (int i = 0; i < RemovalCount; i++) {
        linked += Removals[i].outcome == REMOVAL_LINKED;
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
        if (linked)
            BufAppend(text, sizeof text, "\nA folder of the plug-in (or a file) was replaced by a link since it was installed, "
                                         "and nothing was removed through it. Please put the folder back or remove "
                                         "the link, then remove the plug-in again.");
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
    // The uninstaller's own removal is set going before the entry goes: when it cannot be, the
    // entry and the uninstaller stay for another try.
    DWORD selfError = complete ? RemoveUninstaller() : 0;
    if (complete && !selfError)
        DeleteEntry();
    LogLine(complete ? "The entry and its record were removed from the registry."
                     : "The entry and the record of the files that remain stay, so the uninstaller can be run again.");
    if (!quiet)
        ShowReport(complete, total - RemovalCount, selfError);
    if (!complete)
        return inUse ? EXIT_FILE_IN_USE : EXIT_FAILED;
    if (!selfError)
        LogLine("The uninstaller copy and its folders are removed once this run has ended.");
    return selfError ? EXIT_FAILED : EXIT_DONE;
}
