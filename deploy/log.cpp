#include "deploy/log.h"

#include "core/logline.h"
#include "core/state.h"
#include "core/syslib.h"
#include "core/text.h"

static HANDLE LogFile = INVALID_HANDLE_VALUE; // the open log; set by LogOpen, closed by LogClose

enum { TempNameAttempts = 10 };

// "yyyymmdd-hhmmss" of now into text.
static void FormatFileStamp(const SYSTEMTIME *t, char *text, int cchText)
{
    char part[8];
    FormatDecimal(t->wYear, 4, text, cchText);
    const WORD rest[] = {t->wMonth, t->wDay, t->wHour, t->wMinute, t->wSecond};
    for (int i = 0; i < 5; i++) {
        if (i == 2)
            BufAppend(text, cchText, "-");
        FormatDecimal(rest[i], 2, part, sizeof part);
        BufAppend(text, cchText, part);
    }
}

// A new file in the temp folder. CREATE_NEW never opens what is there already, a link
// included: another user may create files in the temp folder, and the setup runs as administrator.
static DWORD OpenTempLog()
{
    char folder[MAX_PATH], stamp[32], pid[16], path[MAX_PATH + 64];
    DWORD cch = GetTempPathA(sizeof folder, folder);
    if (cch == 0 || cch >= sizeof folder)
        return cch ? ERROR_FILENAME_EXCED_RANGE : GetLastError();
    SYSTEMTIME now;
    GetLocalTime(&now);
    FormatFileStamp(&now, stamp, sizeof stamp);
    FormatDecimal(GetCurrentProcessId(), 1, pid, sizeof pid);
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 1; attempt <= TempNameAttempts && error == ERROR_FILE_EXISTS; attempt++) {
        BufSet(path, sizeof path, folder);
        BufAppend(path, sizeof path, "Lumivortex-Setup-");
        BufAppend(path, sizeof path, stamp);
        BufAppend(path, sizeof path, "-");
        BufAppend(path, sizeof path, pid);
        if (attempt > 1) {
            char n[8];
            FormatDecimal((unsigned long)attempt, 1, n, sizeof n);
            BufAppend(path, sizeof path, "-");
            BufAppend(path, sizeof path, n);
        }
        if (!BufAppend(path, sizeof path, ".log"))
            return ERROR_FILENAME_EXCED_RANGE;
        LogFile = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        error = LogFile == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (error == ERROR_ALREADY_EXISTS)
            error = ERROR_FILE_EXISTS;
    }
    return error;
}

// The file the administrator named: made, or emptied through its own handle. It may lie in a folder
// another user can write (a package manager's log path is in the user's temp folder): a link or a
// hard link of that name, which could lead to any file, is not written to.
static DWORD OpenNamedLog(const char *path)
{
    HANDLE f = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return GetLastError();
    BY_HANDLE_FILE_INFORMATION info;
    DWORD error = 0;
    if (!GetFileInformationByHandle(f, &info))
        error = GetLastError();
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || info.nNumberOfLinks > 1)
        error = ERROR_CANT_ACCESS_FILE;
    else if (!SetEndOfFile(f)) // opened at its start: an earlier log is replaced
        error = GetLastError();
    if (error) {
        CloseHandle(f);
        return error;
    }
    LogFile = f;
    return 0;
}

// "yyyy-mm-dd hh:mm:ss.mmm  " of now into line.
static void FormatLineStamp(char *line, int cchLine)
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    const WORD parts[] = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
    static const char *const After[] = {"-", "-", " ", ":", ":", ".", "  "};
    line[0] = 0;
    for (int i = 0; i < 7; i++) {
        char part[8];
        FormatDecimal(parts[i], i == 0 ? 4 : i == 6 ? 3 : 2, part, sizeof part);
        BufAppend(line, cchLine, part);
        BufAppend(line, cchLine, After[i]);
    }
}

// The log's writer: the time stamp, the text and a line break, through the one handle.
static void WriteLogLine(const char *text)
{
    DWORD lastError = GetLastError();
    char line[LogLineSize];
    FormatLineStamp(line, sizeof line - 2);
    BufAppend(line, sizeof line - 2, text); // cut to fit, with room for the line break
    int length = lstrlenA(line);
    line[length++] = '\r';
    line[length++] = '\n';
    DWORD written = 0;
    WriteFile(LogFile, line, (DWORD)length, &written, NULL); // a failed line is lost, nothing else
    SetLastError(lastError);
}

DWORD LogOpen(const char *path)
{
    LogClose();
    DWORD error = path ? OpenNamedLog(path) : OpenTempLog();
    if (!error)
        SetLogWriter(WriteLogLine);
    return error;
}

typedef LONG(WINAPI *RtlGetVersionFn)(OSVERSIONINFOW *);

#ifndef LV_PRODUCT_VERSION
#define LV_PRODUCT_VERSION "0.0.0"
#endif

void LogStart()
{
    if (!LogIsOpen())
        return;
    LogLine("Lumivortex Setup " LV_PRODUCT_VERSION ", command line: ", GetCommandLineA());
    // GetVersionEx answers 6.2 to a program whose manifest does not list the newest systems.
    RtlGetVersionFn getVersion = (RtlGetVersionFn)(void *)SystemProc("ntdll.dll", "RtlGetVersion");
    OSVERSIONINFOW info;
    ZeroMemory(&info, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    char version[64] = "unknown";
    if (getVersion && getVersion(&info) == 0) {
        char n[16];
        FormatDecimal(info.dwMajorVersion, 1, version, sizeof version);
        FormatDecimal(info.dwMinorVersion, 1, n, sizeof n);
        BufAppend(version, sizeof version, ".");
        BufAppend(version, sizeof version, n);
        FormatDecimal(info.dwBuildNumber, 1, n, sizeof n);
        BufAppend(version, sizeof version, " build ");
        BufAppend(version, sizeof version, n);
    }
    LogLine("Windows ", version, RunningOnWow64() ? ", 64-bit (this 32-bit setup runs under WOW64)" : ", 32-bit");
}

void LogClose()
{
    SetLogWriter(NULL);
    if (LogFile != INVALID_HANDLE_VALUE)
        CloseHandle(LogFile);
    LogFile = INVALID_HANDLE_VALUE;
}
