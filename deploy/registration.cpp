#include "deploy/registration.h"

#include <shlobj.h>

#include "core/logline.h"
#include "core/report_words.h"
#include "core/state.h"
#include "core/syslib.h"
#include "core/text.h"
#include "payload/extract.h"
#include "payload/version.h"

#ifndef LV_PRODUCT_VERSION
#define LV_PRODUCT_VERSION "0.0.0"
#endif

#define UNINSTALL_KEY_TAIL "Microsoft\\Windows\\CurrentVersion\\Uninstall\\" UNINSTALL_KEY_NAME // UNINSTALL_KEY after Software

typedef HRESULT(WINAPI *SHGetFolderPathAFn)(HWND, int, HANDLE, DWORD, LPSTR);

int UninstallerPath(char *path, int cchPath, int level)
{
    // shell32 is looked up at first use, as for the folder browser: no start-up cost for the window.
    SHGetFolderPathAFn getFolder = (SHGetFolderPathAFn)(void *)SystemProc("shell32.dll", "SHGetFolderPathA");
    char programs[MAX_PATH];
    if (!getFolder || getFolder(NULL, CSIDL_PROGRAM_FILES, NULL, SHGFP_TYPE_CURRENT, programs) != S_OK)
        return 0;
    static const char *const Tails[] = {"\\Kestovan\\Lumivortex\\LumivortexSetup.exe", "\\Kestovan\\Lumivortex",
                                        "\\Kestovan"};
    return BufSet(path, cchPath, programs) && BufAppend(path, cchPath, Tails[level]);
}

// Identity of the file at path (volume and index); 0 when it cannot be opened.
static int FileIdentity(const char *path, BY_HANDLE_FILE_INFORMATION *info)
{
    HANDLE f = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return 0;
    int ok = GetFileInformationByHandle(f, info) != 0;
    CloseHandle(f);
    return ok;
}

int IsRunningProgram(const char *path)
{
    char self[MAX_PATH];
    DWORD cch = GetModuleFileNameA(NULL, self, sizeof self);
    BY_HANDLE_FILE_INFORMATION a, b;
    if (cch == 0 || cch >= sizeof self || !FileIdentity(self, &a) || !FileIdentity(path, &b))
        return 0;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// Copies the running program to the uninstaller's place (written beside it, then moved over
// the old copy, so an uninstaller is never half-written). Its folders are made as needed.
static DWORD PlaceUninstaller(const char *target)
{
    if (IsRunningProgram(target))
        return 0; // started from the uninstaller copy: it is in place
    char folder[MAX_PATH];
    if (!UninstallerPath(folder, sizeof folder, PATH_VENDOR_FOLDER))
        return ERROR_PATH_NOT_FOUND;
    CreateDirectoryA(folder, NULL);
    UninstallerPath(folder, sizeof folder, PATH_PRODUCT_FOLDER);
    if (!CreateDirectoryA(folder, NULL) && GetLastError() != ERROR_ALREADY_EXISTS)
        return GetLastError();
    char self[MAX_PATH], partial[MAX_PATH + 8];
    DWORD cch = GetModuleFileNameA(NULL, self, sizeof self);
    if (cch == 0 || cch >= sizeof self)
        return ERROR_FILENAME_EXCED_RANGE;
    if (!BufSet(partial, sizeof partial, target) || !BufAppend(partial, sizeof partial, ".new"))
        return ERROR_FILENAME_EXCED_RANGE;
    if (!CopyFileA(self, partial, FALSE))
        return GetLastError();
    if (!MoveFileExA(partial, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD error = GetLastError();
        DeleteFileA(partial);
        return error;
    }
    return 0;
}

static DWORD FileSizeOf(const char *path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) || data.nFileSizeHigh)
        return 0;
    return data.nFileSizeLow;
}

// The record value of an installed file: its size, the SHA-256 of its bytes and where it resolved
// to. Without a hash (the system could not make one) the earlier format, its size alone.
static LONG RecordFile(HKEY record, const char *path, const PayloadRecord *written)
{
    if (!written->hashed)
        return RegSetValueExA(record, path, 0, REG_DWORD, (const BYTE *)&written->size, sizeof written->size);
    RecordedFile file;
    file.size = written->size;
    CopyMemory(file.sha256, written->sha256, Sha256Size);
    BufSet(file.finalPath, sizeof file.finalPath, written->finalPath);
    DWORD cb = RecordedFileHeader + (DWORD)lstrlenA(file.finalPath) + 1;
    return RegSetValueExA(record, path, 0, REG_BINARY, (const BYTE *)&file, cb);
}

// Adds every file of the latest install to the record; the path names the value, so a file
// installed again is listed once. Returns a Windows error, 0 when done.
static DWORD RecordInstalledFiles(const char *folder)
{
    HKEY record;
    LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, RECORD_KEY, 0, NULL, 0, KEY_WRITE, NULL, &record, NULL);
    if (result != ERROR_SUCCESS)
        return (DWORD)result;
    for (int i = 0; i < PayloadRecordCount && result == ERROR_SUCCESS; i++) {
        if (PayloadRecords[i].outcome != PAYLOAD_INSTALLED)
            continue;
        char path[PayloadPathSize];
        if (!BufSet(path, sizeof path, folder) || !BufAppend(path, sizeof path, PayloadRecords[i].fileName))
            continue; // the install could not have written it either
        result = RecordFile(record, path, &PayloadRecords[i]);
        LogLine(result == ERROR_SUCCESS ? "Recorded for the uninstaller: " : "Could not be recorded for the uninstaller: ", path);
    }
    RegCloseKey(record);
    return (DWORD)result;
}

// KiB of the recorded files and the uninstaller copy, rounded up.
static DWORD EstimatedKib(const char *uninstaller)
{
    unsigned long long bytes = FileSizeOf(uninstaller);
    HKEY record;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RECORD_KEY, 0, KEY_READ, &record) == ERROR_SUCCESS) {
        char name[PayloadPathSize];
        RecordedFile file;
        for (DWORD i = 0;; i++) {
            DWORD cchName = sizeof name, type = 0, cb = sizeof file;
            LONG r = RegEnumValueA(record, i, name, &cchName, NULL, &type, (BYTE *)&file, &cb);
            if (r == ERROR_NO_MORE_ITEMS)
                break;
            // Both formats start with the size: the earlier REG_DWORD, and RecordedFile.
            if (r == ERROR_SUCCESS && ((type == REG_DWORD && cb == sizeof file.size) ||
                                       (type == REG_BINARY && cb > RecordedFileHeader)))
                bytes += file.size;
        }
        RegCloseKey(record);
    }
    return (DWORD)((bytes + 1023) / 1024);
}

// yyyymmdd of today, as Apps & Features shows it.
static void FormatToday(char *text, int cchText)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char part[16];
    FormatTwoDigits(now.wYear / 100, part, sizeof part);
    BufSet(text, cchText, part);
    FormatTwoDigits(now.wYear % 100, part, sizeof part);
    BufAppend(text, cchText, part);
    FormatTwoDigits(now.wMonth, part, sizeof part);
    BufAppend(text, cchText, part);
    FormatTwoDigits(now.wDay, part, sizeof part);
    BufAppend(text, cchText, part);
}

// Logs an entry value that was written (result 0) or not.
static void LogEntryValue(const char *name, const char *data, LONG result)
{
    char words[256] = "";
    if (result != ERROR_SUCCESS) {
        BufSet(words, sizeof words, " could not be written.");
        AppendErrorText(words, sizeof words, (DWORD)result);
    }
    // Where regedit shows it: a 32-bit program's HKLM\Software is Software\WOW6432Node on 64-bit Windows.
    LogLine(RunningOnWow64() ? "Registry value HKEY_LOCAL_MACHINE\\Software\\WOW6432Node\\" UNINSTALL_KEY_TAIL "\\"
                             : "Registry value HKEY_LOCAL_MACHINE\\" UNINSTALL_KEY "\\",
            name, result == ERROR_SUCCESS ? " = " : words, result == ERROR_SUCCESS ? data : NULL);
}

static LONG SetText(HKEY key, const char *name, const char *text)
{
    LONG result = RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)text, (DWORD)lstrlenA(text) + 1);
    LogEntryValue(name, text, result);
    return result;
}

static LONG SetNumber(HKEY key, const char *name, DWORD number)
{
    LONG result = RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE *)&number, sizeof number);
    char digits[16];
    FormatDecimal(number, 1, digits, sizeof digits);
    LogEntryValue(name, digits, result);
    return result;
}

// The entry's values; the uninstaller path is at most MAX_PATH, so every text fits its buffer.
static DWORD WriteEntry(const char *uninstaller, const char *folder)
{
    char quoted[MAX_PATH + 32], quiet[MAX_PATH + 32], icon[MAX_PATH + 8], today[16];
    BufSet(quoted, sizeof quoted, "\"");
    BufAppend(quoted, sizeof quoted, uninstaller);
    BufAppend(quoted, sizeof quoted, "\" " UNINSTALL_SWITCH);
    BufSet(quiet, sizeof quiet, quoted);
    BufAppend(quiet, sizeof quiet, " /S");
    BufSet(icon, sizeof icon, uninstaller);
    BufAppend(icon, sizeof icon, ",0");
    FormatToday(today, sizeof today);

    HKEY entry;
    LONG r = RegCreateKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, NULL, 0, KEY_WRITE | KEY_READ, NULL, &entry, NULL);
    if (r != ERROR_SUCCESS)
        return (DWORD)r;
    LONG results[] = {
        SetText(entry, "DisplayName", "Lumivortex filter plug-in"),
        SetText(entry, "DisplayVersion", LV_PRODUCT_VERSION),
        SetText(entry, "Publisher", "Kestovan"),
        SetText(entry, "DisplayIcon", icon),
        SetText(entry, "UninstallString", quoted),
        SetText(entry, "QuietUninstallString", quiet),
        SetText(entry, "InstallLocation", folder),
        SetNumber(entry, "EstimatedSize", EstimatedKib(uninstaller)),
        SetNumber(entry, "NoModify", 1),
        SetNumber(entry, "NoRepair", 1),
        SetText(entry, "URLInfoAbout", PRODUCT_HELP_PAGE),
        SetText(entry, "InstallDate", today),
    };
    RegCloseKey(entry);
    for (LONG result : results)
        if (result != ERROR_SUCCESS)
            return (DWORD)result;
    return 0;
}

// The entry of a newer version keeps its values: only the size grows with our files in its record.
static DWORD UpdateEstimatedSize(const char *uninstaller)
{
    HKEY entry;
    LONG r = RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, KEY_WRITE | KEY_READ, &entry);
    if (r != ERROR_SUCCESS)
        return (DWORD)r;
    r = SetNumber(entry, "EstimatedSize", EstimatedKib(uninstaller));
    RegCloseKey(entry);
    return (DWORD)r;
}

// 1 when a newer setup registered the plug-in: the entry's DisplayVersion and the uninstaller
// copy's file version are both newer than ours. Its uninstaller removes our files through the
// record, so it stays, and so does its entry; an older or half-made one is replaced.
static int NewerSetupRegistered(const char *uninstaller)
{
    ModuleVersion ours, entryVersion, copyVersion;
    if (!ParseVersionText(LV_PRODUCT_VERSION, &ours))
        return 0;
    char text[64] = "";
    DWORD cb = sizeof text - 1, type = 0;
    HKEY entry;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, KEY_READ, &entry) != ERROR_SUCCESS)
        return 0;
    LONG r = RegQueryValueExA(entry, "DisplayVersion", NULL, &type, (BYTE *)text, &cb);
    RegCloseKey(entry);
    text[r == ERROR_SUCCESS && cb < sizeof text ? cb : 0] = 0;
    if (r != ERROR_SUCCESS || type != REG_SZ || !ParseVersionText(text, &entryVersion) ||
        CompareVersions(&entryVersion, &ours) <= 0)
        return 0;
    HANDLE f = CreateFileA(uninstaller, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return 0;
    int newer = VersionOfModuleFile(f, &copyVersion) == VERSION_FOUND && CompareVersions(&copyVersion, &ours) > 0;
    CloseHandle(f);
    if (newer)
        LogLine("The uninstaller and the entry of the newer version ", text,
                " stay as they are; the files of this install are added to its record.");
    return newer;
}

// Takes back a new uninstaller copy whose entry could not be written: the copy, its
// folders when empty and what was written of the entry.
static void ForgetUninstaller(const char *uninstaller)
{
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, RECORD_KEY);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY);
    if (IsRunningProgram(uninstaller))
        return;
    DeleteFileA(uninstaller);
    char folder[MAX_PATH];
    for (int level = PATH_PRODUCT_FOLDER; level <= PATH_VENDOR_FOLDER; level++)
        if (UninstallerPath(folder, sizeof folder, level))
            RemoveDirectoryA(folder); // only when empty
}

static int InstalledAny()
{
    for (int i = 0; i < PayloadRecordCount; i++)
        if (PayloadRecords[i].outcome == PAYLOAD_INSTALLED)
            return 1;
    return 0;
}

DWORD RegisterInstall(const char *folder, char *why, int cchWhy)
{
    if (cchWhy > 0)
        why[0] = 0;
    if (!InstalledAny())
        return 0;
    char uninstaller[UninstallerPathSize];
    if (!UninstallerPath(uninstaller, sizeof uninstaller, PATH_UNINSTALLER)) {
        BufSet(why, cchWhy, "Windows did not name its program files folder, where the uninstaller belongs.");
        return ERROR_PATH_NOT_FOUND;
    }
    int keepNewer = NewerSetupRegistered(uninstaller);
    DWORD error = keepNewer ? 0 : PlaceUninstaller(uninstaller);
    LogLine(error ? "The uninstaller could not be copied to " : keepNewer ? "Uninstaller kept: " : "Uninstaller in place: ",
            uninstaller);
    if (error) {
        BufSet(why, cchWhy, "the uninstaller could not be copied to ");
        BufAppend(why, cchWhy, uninstaller);
        BufAppend(why, cchWhy, ".");
        AppendErrorText(why, cchWhy, error);
        return error;
    }
    HKEY earlier;
    int hadEntry = RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, KEY_READ, &earlier) == ERROR_SUCCESS;
    if (hadEntry)
        RegCloseKey(earlier);
    error = RecordInstalledFiles(folder);
    if (!error)
        error = keepNewer ? UpdateEstimatedSize(uninstaller) : WriteEntry(uninstaller, folder);
    if (error) {
        BufSet(why, cchWhy, "its entry could not be written to the registry.");
        AppendErrorText(why, cchWhy, error);
        if (!hadEntry)
            ForgetUninstaller(uninstaller); // nothing would lead to it
    }
    return error;
}

int EntryUninstaller(char *path, int cchPath)
{
    HKEY entry;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, KEY_READ, &entry) != ERROR_SUCCESS)
        return 0;
    char text[MAX_PATH + 32];
    DWORD cb = sizeof text - 1, type = 0;
    LONG r = RegQueryValueExA(entry, "UninstallString", NULL, &type, (BYTE *)text, &cb);
    RegCloseKey(entry);
    if (r != ERROR_SUCCESS || type != REG_SZ)
        return 0;
    text[cb < sizeof text ? cb : sizeof text - 1] = 0;
    if (text[0] != '"')
        return 0;
    char *end = text + 1;
    while (*end && *end != '"')
        end++;
    if (*end != '"' || end == text + 1)
        return 0;
    *end = 0;
    return BufSet(path, cchPath, text + 1);
}
