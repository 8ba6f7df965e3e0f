#include "payload/extract.h"

#include <string.h>

#include "core/filehandle.h"
#include "core/inuse.h"
#include "core/logline.h"
#include "core/report_words.h"
#include "core/state.h"
#include "core/text.h"

int PayloadWriteFailures;
int AllowDowngrade;
ReplaceNewerQuestion AskToReplaceNewer;

struct PresetSet {
    const char *marker; // contained in the prettified resource name
    int blocks;
    int blockSize;
    const char *subKey; // under HKEY_CURRENT_USER
    const char *prefix; // value name = prefix + block number "01", "02", ...
};

// Tested in this order; the first marker found decides.
static const PresetSet PresetSets[] = {
    {"PresetsSketchesbin", 12, 64, "Software\\Kestovan\\Pencraft", "Portrait"},
    {"PresetsBouquetsbin", 16, 128, "Software\\Kestovan\\Tessaly", "Bouquet"},
    {"PresetsPatternsbin", 12, 128, "Software\\Kestovan\\Tessaly", "Patterns"},
};

static void UpperCharAt(char *s, int i)
{
    // CharUpperA with a pointer whose high word is 0 converts the single character.
    s[i] = (char)(UINT_PTR)CharUpperA((LPSTR)(UINT_PTR)(BYTE)s[i]);
}

static void RemoveChars(char *s, int at, int count)
{
    memmove(s + at, s + at + count, strlen(s + at + count) + 1);
}

char *PrettifyPayloadName(char *s)
{
    LowerAscii(s);
    if (s[0])
        UpperCharAt(s, 0);
    for (int i = 0; i < (int)strlen(s) - 1; i++) {
        if (s[i] == '_' && s[i + 1] == '_') {
            RemoveChars(s, i, 2);
            if (!s[i])
                break;
            UpperCharAt(s, i); // the character now at i goes through the tests below
        }
        if (s[i] == '_') {
            s[i] = ' ';
        } else if (s[i] == ':') {
            RemoveChars(s, i, 1); // the character moved into i is not examined
            continue;
        }
        char c = s[i];
        if (!IsCharAlphaA(c) && c != '\'' && c != '.' && c != '8')
            UpperCharAt(s, i + 1);
    }
    return s;
}

void WritePresetValue(const char *subKey, const char *valueName, DWORD size, const void *data)
{
    HKEY key;
    char emptyClass[] = "";
    LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, emptyClass, 0, KEY_ALL_ACCESS, NULL, &key, NULL);
    if (result == ERROR_SUCCESS) {
        result = RegSetValueExA(key, valueName, 0, REG_BINARY, (const BYTE *)data, size);
        RegCloseKey(key);
    }
    char words[256] = "";
    if (result != ERROR_SUCCESS) {
        BufSet(words, sizeof words, " could not be written.");
        AppendErrorText(words, sizeof words, (DWORD)result);
    }
    LogLine("Registry value HKEY_CURRENT_USER\\", subKey, "\\", valueName, result == ERROR_SUCCESS ? " written (preset block)" : words);
}

static int InSkipList(const char *fileName)
{
    for (int i = 0; i < MaxFolders && SkipList[i].path[0]; i++)
        if (TextContains(fileName, SkipList[i].path))
            return 1;
    return 0;
}

static void WritePresetBlocks(const PresetSet *set, const BYTE *data, DWORD size)
{
    // A short resource yields only the whole blocks that lie inside it.
    int blocks = (int)(size / (DWORD)set->blockSize);
    if (blocks > set->blocks)
        blocks = set->blocks;
    for (int j = 0; j < blocks; j++) {
        char valueName[64];
        char number[16];
        FormatTwoDigits(j + 1, number, sizeof number);
        BufSet(valueName, sizeof valueName, set->prefix);
        BufAppend(valueName, sizeof valueName, number);
        WritePresetValue(set->subKey, valueName, (DWORD)set->blockSize, data + j * set->blockSize);
    }
}

int HandleHoldsBytes(HANDLE file, const BYTE *data, DWORD size)
{
    DWORD high = 0;
    int same = GetFileSize(file, &high) == size && high == 0;
    BYTE chunk[4096];
    for (DWORD done = 0; same && done < size;) {
        DWORD want = size - done < sizeof chunk ? size - done : (DWORD)sizeof chunk;
        DWORD got = 0;
        OVERLAPPED at;
        ZeroMemory(&at, sizeof at);
        at.Offset = done; // from the start, wherever the handle's position is
        same = ReadFile(file, chunk, want, &got, &at) && got == want && memcmp(chunk, data + done, want) == 0;
        done += want;
    }
    return same;
}

// 1 when the file at path holds exactly the size bytes at data.
int FileHoldsBytes(const char *path, const BYTE *data, DWORD size)
{
    // A module a program has loaded can still be read.
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return 0;
    int same = HandleHoldsBytes(f, data, size);
    CloseHandle(f);
    return same;
}

// What is in target's place (record->existing, ->found), against the payload's version
// (record->ours). The folder may be another user's: the file is opened once, as it is (a link
// is not followed), its version read as data through that handle, never loaded. A file that
// already holds the payload's bytes is kept as written: finalPath (cchFinalPath bytes) gets where
// its handle resolves (FinalPathOf), empty when unknown.
static void JudgeExisting(const char *target, const BYTE *data, DWORD size, PayloadRecord *record, char *finalPath,
                          int cchFinalPath)
{
    int ours = VersionOfModuleBytes(data, size, &record->ours);
    HANDLE f = CreateFileA(target, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (f == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        record->existing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EXISTING_NONE : EXISTING_UNREADABLE;
        return;
    }
    BY_HANDLE_FILE_INFORMATION info;
    int plainFile = GetFileInformationByHandle(f, &info) &&
                    !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    int theirs = plainFile ? VersionOfModuleFile(f, &record->found) : VERSION_NOT_MODULE;
    if (plainFile && HandleHoldsBytes(f, data, size)) {
        record->existing = EXISTING_SAME_BYTES;
        if (!FinalPathOf(f, finalPath, cchFinalPath))
            BufSet(finalPath, cchFinalPath, "");
    } else if (theirs == VERSION_UNREADABLE)
        record->existing = EXISTING_UNREADABLE;
    else if (theirs != VERSION_FOUND)
        record->existing = EXISTING_UNVERSIONED; // a link or a folder included: replaced as it always was
    else if (ours != VERSION_FOUND)
        record->existing = EXISTING_UNCOMPARED;
    else {
        int order = CompareVersions(&record->found, &record->ours);
        record->existing = order < 0 ? EXISTING_OLDER : order == 0 ? EXISTING_SAME_VERSION : EXISTING_NEWER;
    }
    CloseHandle(f);
}

// A newer module is replaced by ours only when /ALLOWDOWNGRADE says so or the user asks for it.
static int ReplaceNewer(const PayloadRecord *record)
{
    if (AllowDowngrade)
        return 1;
    if (!AskToReplaceNewer)
        return 0;
    char found[VersionTextSize], ours[VersionTextSize];
    FormatVersion(&record->found, found, sizeof found);
    FormatVersion(&record->ours, ours, sizeof ours);
    return AskToReplaceNewer(record->fileName, found, ours);
}

// Opens target with access and every kind of sharing, and says what stood in the way:
// 0 when it opened (closed again at once, nothing changed), else the Windows error.
static DWORD ProbeOpen(const char *target, DWORD access)
{
    HANDLE f = CreateFileA(target, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(f);
    return 0;
}

static int IsSharingError(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
}

// Why the complete new file could not be moved over target (MoveFileEx failed with error).
int ReplaceFailure(const char *target, DWORD error)
{
    DWORD attributes = GetFileAttributesA(target);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PAYLOAD_REPLACE_FAILED;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return PAYLOAD_NAME_TAKEN;
    if (IsSharingError(error))
        return PAYLOAD_IN_USE;
    if (error != ERROR_ACCESS_DENIED || (attributes & FILE_ATTRIBUTE_READONLY))
        return PAYLOAD_REPLACE_FAILED;
    // Access is denied both for a file we may not change and for one a program holds.
    // A replacement needs to write and to delete the old file: a program that holds it
    // without sharing either (a loaded module, a file open without delete sharing)
    // makes one of these opens fail with a sharing violation.
    DWORD writeError = ProbeOpen(target, GENERIC_WRITE);
    DWORD deleteError = ProbeOpen(target, DELETE);
    if (IsSharingError(writeError) || IsSharingError(deleteError))
        return PAYLOAD_IN_USE;
    if (writeError || deleteError)
        return PAYLOAD_REPLACE_FAILED; // we may not change it
    // We may write and delete it, yet it cannot be replaced: a program has it mapped
    // (Windows keeps a mapped file, as a data file or a module, from being superseded).
    return PAYLOAD_IN_USE;
}

// The name of the file that is written beside target before it takes target's place:
// target with the last three characters of its file name replaced by "~" and a
// two-digit attempt number ("Lumivortex.8bf" -> "Lumivortex.~00"). It is never
// longer than target, so it fits wherever target does, and an editor looking for
// ".8bf" files never picks up a half-written one. 0 when target has no file name.
static int PartialNameBeside(const char *target, int attempt, char *partial, int cchPartial)
{
    if (!BufSet(partial, cchPartial, target))
        return 0;
    int length = lstrlenA(partial);
    int nameStart = (int)(PathTail(partial) - partial);
    int replaced = length - nameStart < 3 ? length - nameStart : 3;
    if (replaced == 0)
        return 0;
    char mark[4] = {'~', (char)('0' + attempt / 10 % 10), (char)('0' + attempt % 10), 0};
    memcpy(partial + length - replaced, mark, (size_t)replaced);
    return lstrcmpiA(partial, target) != 0;
}

enum { PartialNameAttempts = 100 };

// Creates the file that is written beside target; its name goes to partial.
// On failure *error holds the Windows error.
static HANDLE CreatePartialFile(const char *target, char *partial, int cchPartial, DWORD *error)
{
    *error = ERROR_INVALID_NAME;
    for (int attempt = 0; attempt < PartialNameAttempts; attempt++) {
        if (!PartialNameBeside(target, attempt, partial, cchPartial))
            continue;
        // CREATE_NEW: a file that happens to have this name is not ours to overwrite.
        HANDLE f = CreateFileA(partial, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (f != INVALID_HANDLE_VALUE)
            return f;
        *error = GetLastError();
        // Something has that name already (a folder answers "access denied"): try the next one.
        if (GetFileAttributesA(partial) == INVALID_FILE_ATTRIBUTES)
            return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

// Where target really is, told by the handle of the file written beside it (same folder, links
// followed): the uninstaller deletes the file only while it still resolves there. Empty when unknown.
static void FinalPathBeside(HANDLE partial, const char *target, char *finalPath, int cchFinalPath)
{
    if (FinalPathOf(partial, finalPath, cchFinalPath)) {
        char *name = (char *)PathTail(finalPath); // the partial file's name gives way to the target's
        if (name > finalPath && BufSet(name, cchFinalPath - (int)(name - finalPath), PathTail(target)))
            return;
    }
    BufSet(finalPath, cchFinalPath, "");
}

// Writes the file beside its target and moves it into place only once it is
// complete, so an editor never finds a truncated module and an installed
// module is not lost when the new one cannot be written. Returns a PayloadOutcome;
// *error gets the Windows error behind a failure, finalPath (cchFinalPath bytes) where
// the installed file resolves to (FinalPathBeside).
static int WritePayloadFile(const char *target, const BYTE *data, DWORD size, DWORD *error, char *finalPath,
                            int cchFinalPath)
{
    *error = 0;
    BufSet(finalPath, cchFinalPath, "");
    char partial[PayloadPathSize];
    HANDLE f = CreatePartialFile(target, partial, sizeof partial, error);
    if (f == INVALID_HANDLE_VALUE) {
        if (*error == ERROR_FILENAME_EXCED_RANGE || (*error == ERROR_PATH_NOT_FOUND && lstrlenA(partial) >= MAX_PATH))
            return PAYLOAD_PATH_TOO_LONG;
        return PAYLOAD_FOLDER_DENIED;
    }
    DWORD written = 0;
    int outcome = PAYLOAD_INSTALLED;
    if (!WriteFile(f, data, size, &written, NULL) || written != size) {
        *error = GetLastError();
        outcome = PAYLOAD_WRITE_FAILED;
    }
    if (outcome == PAYLOAD_INSTALLED)
        FinalPathBeside(f, target, finalPath, cchFinalPath);
    if (!CloseHandle(f) && outcome == PAYLOAD_INSTALLED) {
        *error = GetLastError();
        outcome = PAYLOAD_WRITE_FAILED;
    }
    if (outcome == PAYLOAD_WRITE_FAILED && *error == 0)
        *error = ERROR_DISK_FULL; // a short write without an error: no room left
    if (outcome == PAYLOAD_INSTALLED && !MoveFileExA(partial, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        *error = GetLastError();
        // A held file that already is this very module needs no replacing.
        outcome = FileHoldsBytes(target, data, size) ? PAYLOAD_INSTALLED : ReplaceFailure(target, *error);
        if (outcome == PAYLOAD_INSTALLED)
            *error = 0;
    }
    DeleteFileA(partial); // still there unless it took the target's place
    return outcome;
}

PayloadRecord PayloadRecords[MaxPayloadRecords];
int PayloadRecordCount;

void ClearPayloadRecords()
{
    ZeroMemory(PayloadRecords, sizeof PayloadRecords);
    PayloadRecordCount = 0;
    PayloadWriteFailures = 0;
}

// Completes record (its file name and what was there are set) with outcome, logs it and keeps it.
static void RecordPayload(PayloadRecord *record, const char *target, int outcome, DWORD error)
{
    if (outcome != PAYLOAD_INSTALLED && outcome != PAYLOAD_SKIPPED && outcome != PAYLOAD_KEPT_NEWER)
        PayloadWriteFailures++;
    record->outcome = outcome;
    record->error = error;
    if (outcome == PAYLOAD_IN_USE)
        NameProgramsUsingFile(target, record->usedBy, sizeof record->usedBy);
    if (LogIsOpen()) {
        char words[1024];
        BufSet(words, sizeof words, target[0] ? target : record->fileName);
        AppendOutcome(words, sizeof words, record);
        LogLine(words);
    }
    if (PayloadRecordCount < MaxPayloadRecords)
        PayloadRecords[PayloadRecordCount++] = *record;
}

BOOL CALLBACK ExtractPayload(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR kind)
{
    (void)module; // the enumerated module is AppInstance
    (void)type;
    if (IS_INTRESOURCE(name))
        return TRUE; // payloads are named; a numeric id is not one of them
    // Work on our own copy: the name belongs to the enumeration.
    char fileName[PayloadNameSize];
    if (!BufSet(fileName, sizeof fileName, name))
        return TRUE; // 400 characters or more: not a payload name

    // A payload that cannot be read is one that was not installed: it is recorded,
    // and the enumeration goes on, so that it keeps no other file from being installed.
    HRSRC res = FindResourceA(AppInstance, fileName, MAKEINTRESOURCEA(LOWORD(kind)));
    DWORD size = res ? SizeofResource(AppInstance, res) : 0;
    HGLOBAL loaded = size ? LoadResource(AppInstance, res) : NULL;
    const BYTE *data = loaded ? (const BYTE *)LockResource(loaded) : NULL;
    PayloadRecord record;
    ZeroMemory(&record, sizeof record);
    BufSet(record.fileName, sizeof record.fileName, PrettifyPayloadName(fileName));
    if (!data) {
        RecordPayload(&record, "", PAYLOAD_UNREADABLE, GetLastError());
        return TRUE;
    }

    char target[PayloadPathSize];
    BufSet(target, sizeof target, ChosenFolder);
    int targetFits = BufAppend(target, sizeof target, fileName);

    if (InSkipList(fileName)) {
        RecordPayload(&record, target, PAYLOAD_SKIPPED, 0);
        return TRUE;
    }
    for (const PresetSet &set : PresetSets) {
        if (TextContains(fileName, set.marker)) {
            WritePresetBlocks(&set, data, size);
            return TRUE;
        }
    }
    DWORD error = 0;
    char finalPath[PayloadPathSize] = "";
    int outcome = PAYLOAD_PATH_TOO_LONG;
    if (targetFits) {
        JudgeExisting(target, data, size, &record, finalPath, sizeof finalPath);
        if (record.existing == EXISTING_SAME_BYTES)
            outcome = PAYLOAD_INSTALLED; // nothing to write
        else if (record.existing == EXISTING_NEWER && !ReplaceNewer(&record))
            outcome = PAYLOAD_KEPT_NEWER; // the installer of the newer version owns it
        else
            outcome = WritePayloadFile(target, data, size, &error, finalPath, sizeof finalPath);
    }
    if (outcome == PAYLOAD_INSTALLED) {
        record.size = size;
        record.hashed = Sha256Of(data, size, record.sha256);
        BufSet(record.finalPath, sizeof record.finalPath, finalPath);
    }
    RecordPayload(&record, target, outcome, error);
    return TRUE; // the enumeration goes on whatever became of this file
}
