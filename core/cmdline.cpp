#include "core/cmdline.h"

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

// /D= takes everything after it: the folder may hold blanks and is not quoted.
// A folder in quotes, or the whole switch in quotes (as a shell passes an argument with
// blanks), is taken without them.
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
    if (len == 0)
        return 0;
    // Room for the backslash the installer appends, as for a browsed folder.
    if (len >= PathBufSize - 1) {
        cmd->folderTooLong = 1;
        return 1;
    }
    for (int i = 0; i < len; i++)
        cmd->folder[i] = rest[i];
    cmd->folder[len] = 0;
    return 1;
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
    int uninstall = 0, hasFolder = 0, refused = 0;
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
        int quoted = word[0] == '"' && len >= 4 && SwitchIs(word + 1, 3, "/d=");
        if (quoted || (len >= 3 && SwitchIs(word, 3, "/d="))) {
            if (!TakeFolder(cmd, word + 3 + quoted, quoted) && !refused++)
                Refuse(cmd, word, len);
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
        } else if (len > 9 && SwitchIs(word, 9, "/cleanup=") && (cmd->cleanupPid = ParsePid(word + 9, len - 9)) != 0) {
            cmd->action = ACTION_CLEANUP;
            return cmd->action;
        } else if (!refused++) {
            Refuse(cmd, word, len); // the first unknown one is named; /S later on still counts
        }
    }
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
