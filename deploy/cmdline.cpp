#include "deploy/cmdline.h"

#include "core/text.h"
#include "payload/extract.h"

char GivenFolder[PathBufSize];

static int IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// 1 when the blanks at text lead to a word that starts with "/" (a switch, possibly quoted).
static int NextWordIsSwitch(const char *text)
{
    while (IsBlank(*text))
        text++;
    return *text == '/' || (*text == '"' && text[1] == '/');
}

// 1 when the len characters at word equal name, ignoring the case of ASCII letters.
static int SwitchIs(const char *word, int len, const char *name)
{
    int i = 0;
    for (; i < len && name[i]; i++) {
        char a = word[i], b = name[i];
        if (a >= 'A' && a <= 'Z')
            a = (char)(a + ('a' - 'A'));
        if (a != b)
            return 0;
    }
    return i == len && name[i] == 0;
}

// /cleanup=<decimal pid>; 0 when the number is missing or malformed.
static DWORD ParsePid(const char *digits, int len)
{
    DWORD pid = 0;
    for (int i = 0; i < len; i++) {
        if (digits[i] < '0' || digits[i] > '9' || pid > 0x0FFFFFFF)
            return 0;
        pid = pid * 10 + (DWORD)(digits[i] - '0');
    }
    return pid;
}

static int Refuse(CommandLine *cmd, const char *word, int len)
{
    int n = len < SwitchTextSize - 1 ? len : SwitchTextSize - 1;
    for (int i = 0; i < n; i++)
        cmd->refused[i] = word[i];
    cmd->refused[n] = 0;
    return cmd->action = ACTION_REFUSED;
}

static int IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// 1 when the len characters at name are a name Windows keeps for a device in every folder:
// CON, PRN, AUX, NUL, COM0-9, LPT0-9 (and with the superscript digits 1-3 of code page 1252),
// CONIN$, CONOUT$. Windows ignores what follows a dot, and blanks before it ("nul .txt" is NUL).
static int IsDeviceName(const char *name, int len)
{
    int start = 0;
    while (start < len && IsBlank(name[start]))
        start++;
    int end = start;
    while (end < len && name[end] != '.')
        end++;
    while (end > start && IsBlank(name[end - 1]))
        end--;
    const char *base = name + start;
    int n = end - start;
    static const char *const Names[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (const char *device : Names)
        if (SwitchIs(base, n, device))
            return 1;
    if (n != 4 || !(SwitchIs(base, 3, "com") || SwitchIs(base, 3, "lpt")))
        return 0;
    unsigned char digit = (unsigned char)base[3];
    return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

// 1 when the len characters at name are dots only ("." or ".."): no server or share name.
static int IsDotsOnly(const char *name, int len)
{
    for (int i = 0; i < len; i++)
        if (name[i] != '.')
            return 0;
    return 1;
}

// Checks each component of the len characters at path (from a drive root or a UNC server on):
// characters a file name cannot hold, device names. colonAt: the one colon allowed (the drive's), or -1.
static int CheckComponents(const char *path, int len, int colonAt)
{
    int problem = GIVEN_OK;
    for (int i = 0; i < len; i++) {
        unsigned char c = (unsigned char)path[i];
        if (c < 32 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*' || (c == ':' && i != colonAt))
            return GIVEN_BAD_CHARACTER;
    }
    for (int start = 0; start < len;) {
        int end = start;
        while (end < len && !IsSeparator(path[end]))
            end++;
        if (IsDeviceName(path + start, end - start))
            problem = GIVEN_DEVICE;
        start = end + 1;
    }
    return problem;
}

// The server and share of a UNC path (after its leading \\), each a name of its own.
static int CheckUncRoot(const char *path, int len)
{
    int server = 0;
    while (server < len && !IsSeparator(path[server]))
        server++;
    int share = server + 1;
    while (share < len && !IsSeparator(path[share]))
        share++;
    if (server == 0 || server >= len || share == server + 1 || IsDotsOnly(path, server) ||
        IsDotsOnly(path + server + 1, share - server - 1))
        return GIVEN_NOT_FULL;
    // \\server\pipe\name and \\server\mailslot\name reach a pipe or mailslot, not a folder.
    if (SwitchIs(path + server + 1, share - server - 1, "pipe") ||
        SwitchIs(path + server + 1, share - server - 1, "mailslot"))
        return GIVEN_DEVICE;
    return GIVEN_OK;
}

int CheckFolderPath(const char *folder, int len)
{
    int blanks = 0;
    while (blanks < len && IsBlank(folder[blanks]))
        blanks++;
    if (blanks == len)
        return GIVEN_MISSING;
    if (blanks > 0)
        return GIVEN_NOT_FULL; // as Windows would take it: relative to the working folder
    // \\.\ and \\?\ (Windows takes / for \ in them) lead to devices and to paths Windows does not
    // check or normalise; \??\ is the system's own namespace.
    if (len >= 3 && IsSeparator(folder[0]) &&
        ((IsSeparator(folder[1]) && (folder[2] == '.' || folder[2] == '?') && (len == 3 || IsSeparator(folder[3]))) ||
         (folder[1] == '?' && folder[2] == '?' && (len == 3 || IsSeparator(folder[3])))))
        return GIVEN_DEVICE;
    int drive = len >= 2 && ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z')) &&
                folder[1] == ':';
    int problem;
    if (drive && len >= 3 && folder[2] == '\\') {
        problem = CheckComponents(folder, len, 1);
    } else if (len >= 2 && folder[0] == '\\' && folder[1] == '\\') {
        problem = CheckComponents(folder + 2, len - 2, -1);
        if (problem == GIVEN_OK)
            problem = CheckUncRoot(folder + 2, len - 2);
    } else {
        problem = CheckComponents(folder, len, drive ? 1 : -1); // C:Plug-ins is relative to C:'s working folder
        if (problem == GIVEN_OK)
            problem = GIVEN_NOT_FULL;
    }
    return problem;
}

int FullFolderPath(const char *folder, char *full, int cchFull)
{
    DWORD cch = GetFullPathNameA(folder, (DWORD)cchFull, full, NULL);
    if (cch == 0 || cch >= (DWORD)cchFull - 1) {
        if (cchFull > 0)
            full[0] = 0;
        return cch == 0 ? GIVEN_NOT_FULL : GIVEN_TOO_LONG;
    }
    return CheckFolderPath(full, (int)cch);
}

// /D= takes everything after it: the folder may hold blanks and is not quoted.
// A folder in quotes, or the whole switch in quotes (as a shell passes an argument with
// blanks), is taken without them. Returns the GivenFolderProblem; a folder refused is kept
// (cut to fit) to be named.
static int TakeFolder(CommandLine *cmd, const char *rest, int quotedSwitch)
{
    int len = lstrlenA(rest);
    while (len > 0 && IsBlank(rest[len - 1]))
        len--;
    if (!quotedSwitch && len >= 2 && rest[0] == '"' && rest[len - 1] == '"') {
        rest++;
        len -= 2;
    } else if (quotedSwitch && len > 0 && rest[len - 1] == '"') {
        len--;
    }
    int problem = CheckFolderPath(rest, len);
    // Room for the backslash the installer appends, as for a browsed folder.
    if (problem == GIVEN_OK && len >= PathBufSize - 1) {
        cmd->folderTooLong = 1;
        return problem;
    }
    int n = problem == GIVEN_MISSING ? 0 : len < PathBufSize - 1 ? len : PathBufSize - 1;
    for (int i = 0; i < n; i++)
        cmd->folder[i] = rest[i];
    cmd->folder[n] = 0;
    return problem;
}

// /LOG=<file>: the file in quotes (the value's or the whole switch's), or unquoted up to the
// next blank that a switch follows, so a path with blanks needs no quotes. Returns the text
// after the value; 0 in *ok when there is no file or it is too long.
static const char *TakeLogPath(CommandLine *cmd, const char *value, int quotedSwitch, int *ok)
{
    const char *end;
    const char *after;
    if (quotedSwitch || *value == '"') {
        value += !quotedSwitch;
        end = value;
        while (*end && *end != '"')
            end++;
        after = *end ? end + 1 : end;
    } else {
        end = value;
        while (*end && !(IsBlank(*end) && NextWordIsSwitch(end)))
            end++;
        after = end;
    }
    while (end > value && IsBlank(end[-1]))
        end--;
    int len = (int)(end - value);
    *ok = len > 0 && len < PathBufSize;
    if (*ok) {
        for (int i = 0; i < len; i++)
            cmd->logPath[i] = value[i];
        cmd->logPath[len] = 0;
    }
    return after;
}

int ParseCommandLine(const char *args, CommandLine *cmd)
{
    ZeroMemory(cmd, sizeof *cmd);
    int uninstall = 0, hasFolder = 0, refused = 0, words = 0;
    const char *cleanup = 0; // the /cleanup= switch, honoured only alone
    int cleanupLen = 0;
    DWORD cleanupPid = 0;
    const char *p = args ? args : "";
    for (;;) {
        while (IsBlank(*p))
            p++;
        if (!*p)
            break;
        const char *word = p;
        while (*p && !IsBlank(*p))
            p++;
        int len = (int)(p - word);
        words++;
        int quoted = word[0] == '"' && len >= 4 && SwitchIs(word + 1, 3, "/d=");
        if (len == 3 && SwitchIs(word, 3, "/d=")) {
            // Nothing, or a blank, after /D= (an empty variable in a script): no folder. What
            // follows is read as switches, so that "/D= /S" is refused silently.
            if (!refused++) {
                Refuse(cmd, word, len);
                cmd->folderProblem = GIVEN_MISSING;
            }
            hasFolder = 1;
        } else if (quoted || (len >= 3 && SwitchIs(word, 3, "/d="))) {
            int problem = TakeFolder(cmd, word + 3 + quoted, quoted);
            if (problem != GIVEN_OK && !refused++) {
                Refuse(cmd, "/D=", 3);
                cmd->folderProblem = problem;
            }
            hasFolder = 1;
            break;
        } else if (word[0] == '"' ? (len >= 6 && SwitchIs(word + 1, 5, "/log=")) : (len >= 5 && SwitchIs(word, 5, "/log="))) {
            int ok = 0;
            p = TakeLogPath(cmd, word + 5 + (word[0] == '"'), word[0] == '"', &ok);
            if (ok)
                cmd->log = 1;
            else if (!refused++)
                Refuse(cmd, word, (int)(p - word));
        } else if (SwitchIs(word, len, "/log")) {
            cmd->log = 1;
        } else if (SwitchIs(word, len, "/allowdowngrade")) {
            cmd->allowDowngrade = 1;
        } else if (SwitchIs(word, len, "/s")) {
            cmd->silent = 1;
        } else if (SwitchIs(word, len, "/uninstall")) {
            uninstall = 1;
        } else if (len > 9 && SwitchIs(word, 9, "/cleanup=") && (cleanupPid = ParsePid(word + 9, len - 9)) != 0) {
            cleanup = word;
            cleanupLen = len;
        } else if (!refused++) {
            Refuse(cmd, word, len); // the first unknown one is named; /S later on still counts
        }
    }
    if (cleanup && words == 1) {
        cmd->cleanupPid = cleanupPid;
        return cmd->action = ACTION_CLEANUP;
    }
    if (cleanup && !refused)
        refused = Refuse(cmd, cleanup, cleanupLen); // the internal switch, with others: a mistake or a trick
    if (!refused && uninstall && hasFolder)
        refused = Refuse(cmd, "/D=", 3); // the plug-in is removed from where it was installed
    if (refused)
        cmd->action = ACTION_REFUSED;
    else if (uninstall)
        cmd->action = ACTION_UNINSTALL;
    else if (cmd->silent)
        cmd->action = ACTION_INSTALL;
    else
        cmd->action = ACTION_WINDOW; // /D= alone: the window, with that folder chosen
    return cmd->action;
}

static int IsDiskFull(DWORD error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

int InstallExitCode(int result)
{
    if (result == 0) // INSTALL_FOLDER_UNUSABLE
        return EXIT_NO_FOLDER;
    int inUse = 0, diskFull = 0, failed = 0, keptNewer = 0;
    for (int i = 0; i < PayloadRecordCount; i++) {
        const PayloadRecord *r = &PayloadRecords[i];
        if (r->outcome == PAYLOAD_IN_USE)
            inUse = 1;
        else if (r->outcome == PAYLOAD_WRITE_FAILED && IsDiskFull(r->error))
            diskFull = 1;
        else if (r->outcome == PAYLOAD_KEPT_NEWER)
            keptNewer = 1;
        else if (r->outcome != PAYLOAD_INSTALLED && r->outcome != PAYLOAD_SKIPPED)
            failed = 1;
    }
    // Files beyond the record table are counted only.
    if (PayloadWriteFailures > 0 && !inUse && !diskFull)
        failed = 1;
    if (inUse)
        return EXIT_FILE_IN_USE;
    if (diskFull)
        return EXIT_DISK_FULL;
    if (failed)
        return EXIT_FAILED;
    return keptNewer ? EXIT_DOWNGRADE : EXIT_DONE;
}

const char *ExitCodeMeaning(int code)
{
    switch (code) {
    case EXIT_DONE: return "done";
    case EXIT_NO_FOLDER: return "no plug-in folder found and none given, or the folder cannot be used";
    case EXIT_FILE_IN_USE: return "a module is in use by a running program; it was kept as it was";
    case EXIT_INVALID_PARAMETER: return "a switch is unknown or cannot be used";
    case EXIT_DISK_FULL: return "a file could not be written for want of room";
    case EXIT_NOT_REGISTERED: return "installed, but the uninstaller copy or the Apps & Features entry could not be written";
    case EXIT_CANCELLED: return "cancelled by the user";
    case EXIT_FAILED: return "a file could not be written or removed";
    case EXIT_ALREADY_RUNNING: return "another copy of the setup program is running; nothing was done";
    case EXIT_DOWNGRADE: return "a newer version of a module is installed and was kept (/ALLOWDOWNGRADE replaces it)";
    default: return "unknown";
    }
}
