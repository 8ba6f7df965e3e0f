// Command line: the switches administrators and package managers type, and the exit code of an install.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "core/install.h"
#include "deploy/cmdline.h"
#include "payload/extract.h"

namespace {

// One command line and what ParseCommandLine must leave: action is both its return value and
// cmd.action, and silent is 1 whenever /S appears, even on a refused line such as "/quiet /S".
struct ParseCase {
    const char *args;
    int action;
    int silent;
    const char *folder;  // /D=, as given (a refused folder is kept to be named)
    const char *refused; // the switch named when refused
    // Defaults to GIVEN_OK, so only the cases refused for their folder name a problem.
    int folderProblem = GIVEN_OK; // GivenFolderProblem of a refused /D=
};

const ParseCase ParseCases[] = {
    {"", ACTION_WINDOW, 0, "", ""},
    {"   \t ", ACTION_WINDOW, 0, "", ""},
    {"/S", ACTION_INSTALL, 1, "", ""},
    {"/s", ACTION_INSTALL, 1, "", ""},
    {"  /S  ", ACTION_INSTALL, 1, "", ""},
    // /D= is last, unquoted, and takes the rest of the line with its blanks; trailing blanks go.
    {"/S /D=C:\\Program Files\\My Editor\\Plug-ins  ", ACTION_INSTALL, 1, "C:\\Program Files\\My Editor\\Plug-ins", ""},
    {"/s /d=C:\\x /S y", ACTION_INSTALL, 1, "C:\\x /S y", ""},
    // Quoted, as a shell passes an argument with blanks: the quotes are not part of the folder.
    {"/S \"/D=C:\\a b\"", ACTION_INSTALL, 1, "C:\\a b", ""},
    {"/S /D=\"C:\\a b\"", ACTION_INSTALL, 1, "C:\\a b", ""},
    {"/D=C:\\given", ACTION_WINDOW, 0, "C:\\given", ""},
    {"/uninstall", ACTION_UNINSTALL, 0, "", ""},
    {"/UnInstall /s", ACTION_UNINSTALL, 1, "", ""},
    {"/S /uninstall", ACTION_UNINSTALL, 1, "", ""},
    // Refused: unknown switches (the first one named; /S after it still counts), /D= without a folder.
    {"/X", ACTION_REFUSED, 0, "", "/X"},
    {"/quiet /S", ACTION_REFUSED, 1, "", "/quiet"},
    {"/S /X /Y", ACTION_REFUSED, 1, "", "/X"},
    {"/S /D=", ACTION_REFUSED, 1, "", "/D=", GIVEN_MISSING},
    {"/S /D=   ", ACTION_REFUSED, 1, "", "/D=", GIVEN_MISSING},
    {"S", ACTION_REFUSED, 0, "", "S"},
    {"/SS", ACTION_REFUSED, 0, "", "/SS"},
    {"/uninstall /D=C:\\x", ACTION_REFUSED, 0, "", "/D="},
    {"/cleanup=", ACTION_REFUSED, 0, "", "/cleanup="},
    {"/cleanup=12x", ACTION_REFUSED, 0, "", "/cleanup=12x"},
    // The internal /cleanup= is honoured only alone: with any other switch the line is refused.
    {"/uninstall /S /cleanup=4", ACTION_REFUSED, 1, "", "/cleanup=4"},
    {"/cleanup=4 /S", ACTION_REFUSED, 1, "", "/cleanup=4"},
    {"/cleanup=4 /cleanup=4", ACTION_REFUSED, 0, "", "/cleanup=4"},
    {"/cleanup=4 /X", ACTION_REFUSED, 0, "", "/X"},
    {"/D=C:\\x /cleanup=4", ACTION_WINDOW, 0, "C:\\x /cleanup=4", ""}, // /D= takes the rest of the line
    // Full folder paths: a drive root or a UNC share, "/" taken as "\\" after the root, names
    // that only begin like a device's.
    {"/S /D=C:\\", ACTION_INSTALL, 1, "C:\\", ""},
    {"/S /D=c:\\Plug-ins/Kestovan", ACTION_INSTALL, 1, "c:\\Plug-ins/Kestovan", ""},
    {"/S /D=\\\\server\\share", ACTION_INSTALL, 1, "\\\\server\\share", ""},
    {"/S /D=\\\\127.0.0.1\\c$\\Plug ins\\", ACTION_INSTALL, 1, "\\\\127.0.0.1\\c$\\Plug ins\\", ""},
    {"/S /D=C:\\Nullable\\Console\\COM10\\LPT\\auxiliary.nul\\con1\\.com1", ACTION_INSTALL, 1,
     "C:\\Nullable\\Console\\COM10\\LPT\\auxiliary.nul\\con1\\.com1", ""},
    {"/S /D=C:\\a\\..\\b\\.", ACTION_INSTALL, 1, "C:\\a\\..\\b\\.", ""},
    // Nothing after /D= (an empty variable in a script): what follows is read as switches, so
    // that "/D= /S" is refused silently.
    {"/D= /S", ACTION_REFUSED, 1, "", "/D=", GIVEN_MISSING},
    {"/D=\t/S", ACTION_REFUSED, 1, "", "/D=", GIVEN_MISSING},
    {"/D= C:\\x", ACTION_REFUSED, 0, "", "/D=", GIVEN_MISSING},
    {"/S /D=\"\"", ACTION_REFUSED, 1, "", "/D=", GIVEN_MISSING},
    {"/S \"/D=  \"", ACTION_REFUSED, 1, "", "/D=", GIVEN_MISSING},
    // Not a full path.
    {"/S /D=\" C:\\x\"", ACTION_REFUSED, 1, " C:\\x", "/D=", GIVEN_NOT_FULL},
    {"/S /D=Plug-ins", ACTION_REFUSED, 1, "Plug-ins", "/D=", GIVEN_NOT_FULL},
    {"/S /D=lvroot\\Relative", ACTION_REFUSED, 1, "lvroot\\Relative", "/D=", GIVEN_NOT_FULL},
    {"/S /D=.\\x", ACTION_REFUSED, 1, ".\\x", "/D=", GIVEN_NOT_FULL},
    {"/S /D=..", ACTION_REFUSED, 1, "..", "/D=", GIVEN_NOT_FULL},
    {"/S /D=C:", ACTION_REFUSED, 1, "C:", "/D=", GIVEN_NOT_FULL},
    {"/S /D=C:Plug-ins", ACTION_REFUSED, 1, "C:Plug-ins", "/D=", GIVEN_NOT_FULL},
    {"/S /D=C:/Plug-ins", ACTION_REFUSED, 1, "C:/Plug-ins", "/D=", GIVEN_NOT_FULL},
    {"/S /D=\\Plug-ins", ACTION_REFUSED, 1, "\\Plug-ins", "/D=", GIVEN_NOT_FULL},
    {"/S /D=/Plug-ins", ACTION_REFUSED, 1, "/Plug-ins", "/D=", GIVEN_NOT_FULL},
    {"/S /D=1:\\x", ACTION_REFUSED, 1, "1:\\x", "/D=", GIVEN_BAD_CHARACTER},
    {"/S /D=\\\\server", ACTION_REFUSED, 1, "\\\\server", "/D=", GIVEN_NOT_FULL},
    {"/S /D=\\\\server\\", ACTION_REFUSED, 1, "\\\\server\\", "/D=", GIVEN_NOT_FULL},
    {"/S /D=\\\\\\share\\x", ACTION_REFUSED, 1, "\\\\\\share\\x", "/D=", GIVEN_NOT_FULL},
    {"/S /D=\\\\..\\share", ACTION_REFUSED, 1, "\\\\..\\share", "/D=", GIVEN_NOT_FULL},
    {"/S /D=\\\\server\\..\\x", ACTION_REFUSED, 1, "\\\\server\\..\\x", "/D=", GIVEN_NOT_FULL},
    {"/S /D=//server/share", ACTION_REFUSED, 1, "//server/share", "/D=", GIVEN_NOT_FULL},
    // Device and namespace paths, "/" for "\\" as Windows reads them.
    {"/S /D=\\\\.\\C:", ACTION_REFUSED, 1, "\\\\.\\C:", "/D=", GIVEN_DEVICE},
    {"/D=\\\\.\\C:\\Plug-ins", ACTION_REFUSED, 0, "\\\\.\\C:\\Plug-ins", "/D=", GIVEN_DEVICE},
    {"/S /D=\\\\?\\C:\\Plug-ins", ACTION_REFUSED, 1, "\\\\?\\C:\\Plug-ins", "/D=", GIVEN_DEVICE},
    {"/S /D=\\\\?\\UNC\\server\\share", ACTION_REFUSED, 1, "\\\\?\\UNC\\server\\share", "/D=", GIVEN_DEVICE},
    {"/S /D=\\\\.\\GLOBALROOT\\Device\\HarddiskVolume1", ACTION_REFUSED, 1,
     "\\\\.\\GLOBALROOT\\Device\\HarddiskVolume1", "/D=", GIVEN_DEVICE},
    {"/S /D=\\\\.", ACTION_REFUSED, 1, "\\\\.", "/D=", GIVEN_DEVICE},
    {"/S /D=//./C:", ACTION_REFUSED, 1, "//./C:", "/D=", GIVEN_DEVICE},
    {"/S /D=/\\.\\C:", ACTION_REFUSED, 1, "/\\.\\C:", "/D=", GIVEN_DEVICE},
    {"/S /D=\\/?/C:/x", ACTION_REFUSED, 1, "\\/?/C:/x", "/D=", GIVEN_DEVICE},
    {"/S /D=\\??\\C:\\x", ACTION_REFUSED, 1, "\\??\\C:\\x", "/D=", GIVEN_DEVICE},
    {"/S /D=\\\\server\\pipe\\x", ACTION_REFUSED, 1, "\\\\server\\pipe\\x", "/D=", GIVEN_DEVICE},
    {"/S /D=\\\\server\\MailSlot", ACTION_REFUSED, 1, "\\\\server\\MailSlot", "/D=", GIVEN_DEVICE},
    // Device names, in any component, with or without an extension, trailing dots or blanks.
    {"/S /D=NUL", ACTION_REFUSED, 1, "NUL", "/D=", GIVEN_DEVICE},
    {"/S /D=C:\\x\\nul", ACTION_REFUSED, 1, "C:\\x\\nul", "/D=", GIVEN_DEVICE},
    {"/S /D=C:\\x\\Nul.txt", ACTION_REFUSED, 1, "C:\\x\\Nul.txt", "/D=", GIVEN_DEVICE},
    {"/S /D=C:\\x\\NUL .tar.gz", ACTION_REFUSED, 1, "C:\\x\\NUL .tar.gz", "/D=", GIVEN_DEVICE},
    {"/S /D=C:\\x\\nul. \\y", ACTION_REFUSED, 1, "C:\\x\\nul. \\y", "/D=", GIVEN_DEVICE},
    {"/S /D=C:\\CON\\x", ACTION_REFUSED, 1, "C:\\CON\\x", "/D=", GIVEN_DEVICE},
    {"/S /D=C:\\x/prn.", ACTION_REFUSED, 1, "C:\\x/prn.", "/D=", GIVEN_DEVICE},
    {"/S /D=C:\\x\\AUX\\", ACTION_REFUSED, 1, "C:\\x\\AUX\\", "/D=", GIVEN_DEVICE},
    {"/S /D=C:\\x\\com1", ACTION_REFUSED, 1, "C:\\x\\com1", "/D=", GIVEN_DEVICE},
    {"/S /D=C:\\x\\COM0", ACTION_REFUSED, 1, "C:\\x\\COM0", "/D=", GIVEN_DEVICE},
    {"/S /D=C:\\x\\Lpt9.log", ACTION_REFUSED, 1, "C:\\x\\Lpt9.log", "/D=", GIVEN_DEVICE},
    {"/S /D=C:\\x\\COM\xB9", ACTION_REFUSED, 1, "C:\\x\\COM\xB9", "/D=", GIVEN_DEVICE},
    {"/S /D=C:\\x\\conin$", ACTION_REFUSED, 1, "C:\\x\\conin$", "/D=", GIVEN_DEVICE},
    {"/S /D=C:\\x\\CONOUT$.txt", ACTION_REFUSED, 1, "C:\\x\\CONOUT$.txt", "/D=", GIVEN_DEVICE},
    {"/S /D=\\\\server\\share\\con", ACTION_REFUSED, 1, "\\\\server\\share\\con", "/D=", GIVEN_DEVICE},
    // Characters no folder name holds.
    {"/S /D=C:\\x<y", ACTION_REFUSED, 1, "C:\\x<y", "/D=", GIVEN_BAD_CHARACTER},
    {"/S /D=C:\\x>y", ACTION_REFUSED, 1, "C:\\x>y", "/D=", GIVEN_BAD_CHARACTER},
    {"/S /D=C:\\x|y", ACTION_REFUSED, 1, "C:\\x|y", "/D=", GIVEN_BAD_CHARACTER},
    {"/S /D=C:\\x?", ACTION_REFUSED, 1, "C:\\x?", "/D=", GIVEN_BAD_CHARACTER},
    {"/S /D=C:\\*", ACTION_REFUSED, 1, "C:\\*", "/D=", GIVEN_BAD_CHARACTER},
    {"/S /D=C:\\x\"y", ACTION_REFUSED, 1, "C:\\x\"y", "/D=", GIVEN_BAD_CHARACTER},
    {"/S /D=C:\\x:stream", ACTION_REFUSED, 1, "C:\\x:stream", "/D=", GIVEN_BAD_CHARACTER},
    {"/S /D=C:\\x\\C:\\y", ACTION_REFUSED, 1, "C:\\x\\C:\\y", "/D=", GIVEN_BAD_CHARACTER},
    {"/S /D=C:\\x\x01y", ACTION_REFUSED, 1, "C:\\x\x01y", "/D=", GIVEN_BAD_CHARACTER},
    {"/S /D=\\\\server:445\\share", ACTION_REFUSED, 1, "\\\\server:445\\share", "/D=", GIVEN_BAD_CHARACTER},
    // An unknown switch before a refused folder is the one named.
    {"/X /D=\\\\.\\C:", ACTION_REFUSED, 0, "\\\\.\\C:", "/X", GIVEN_OK},
};

class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, ReadsTheSwitches)
{
    const ParseCase &c = GetParam();
    CommandLine cmd;
    // Checked twice: the return value and the action stored in cmd must agree.
    EXPECT_EQ(c.action, ParseCommandLine(c.args, &cmd)) << c.args;
    EXPECT_EQ(c.action, cmd.action);
    // silent is compared on every line, refused ones included: "/S /X /Y" is refused with silent
    // 1, "/X" with 0.
    EXPECT_EQ(c.silent, cmd.silent) << c.args;
    // The folder is compared on accepted lines and on lines refused for the folder itself; when
    // another switch is refused, as in "/X /D=\\\\.\\C:" or "/uninstall /D=C:\\x", what cmd.folder
    // holds is left unchecked.
    if (c.action != ACTION_REFUSED || c.folderProblem != GIVEN_OK) {
        EXPECT_STREQ(c.folder, cmd.folder) << c.args;
    }
    // refused names the first unknown switch, or "/D=" when the folder itself is refused; it is
    // empty on accepted lines.
    EXPECT_STREQ(c.refused, cmd.refused) << c.args;
    EXPECT_EQ(c.folderProblem, cmd.folderProblem) << c.args;
    // CheckFolderPath, given the folder and its length, must reach the same verdict as the parser:
    // "1:\\x" is GIVEN_BAD_CHARACTER both ways, and each non-empty accepted folder is GIVEN_OK on
    // its own. Empty folders and the folders of lines refused for other switches are not passed to
    // it.
    if (c.folderProblem != GIVEN_OK || (c.action != ACTION_REFUSED && c.folder[0])) {
        EXPECT_EQ(c.folderProblem, CheckFolderPath(c.folder, lstrlenA(c.folder))) << c.folder;
    }
    // No case here is long enough to mark the folder too long, and none is a lone /cleanup=, so
    // both stay zero.
    EXPECT_EQ(0, cmd.folderTooLong);
    EXPECT_EQ(0u, cmd.cleanupPid) << c.args;
}

// Without a name generator, each case is named by its index in ParseCases.
INSTANTIATE_TEST_SUITE_P(Cases, Parse, testing::ValuesIn(ParseCases));

struct LogSwitchCase {
    const char *args;
    int action;
    const char *folder;  // /D=
    const char *refused; // the switch named when refused
    int log;             // /LOG or /LOG=
    const char *logPath; // /LOG=<file>
    int allowDowngrade;
};

// Unlike /D=, /LOG= takes a relative path as given and ends at the next switch rather than at the
// end of the line, as "/S /LOG=C:\\Users\\Ann Lee\\setup.log /D=C:\\x y" shows.
const LogSwitchCase LogSwitchCases[] = {
    // The log: a new file in the temp folder, or the file given, with blanks, quoted or not.
    {"/LOG", ACTION_WINDOW, "", "", 1, "", 0},
    {"/s /log", ACTION_INSTALL, "", "", 1, "", 0},
    {"/S /LOG=C:\\logs\\setup.log", ACTION_INSTALL, "", "", 1, "C:\\logs\\setup.log", 0},
    {"/S /LOG=C:\\Users\\Ann Lee\\setup.log /D=C:\\x y", ACTION_INSTALL, "C:\\x y", "", 1, "C:\\Users\\Ann Lee\\setup.log", 0},
    {"/Log=C:\\a b\\setup.log  /S", ACTION_INSTALL, "", "", 1, "C:\\a b\\setup.log", 0},
    {"/LOG=\"C:\\a b\\s.log\" /uninstall /S", ACTION_UNINSTALL, "", "", 1, "C:\\a b\\s.log", 0},
    {"\"/LOG=C:\\a b\\s.log\" /S", ACTION_INSTALL, "", "", 1, "C:\\a b\\s.log", 0},
    {"/uninstall /S /LOG=setup.log", ACTION_UNINSTALL, "", "", 1, "setup.log", 0},
    {"/S /LOG=", ACTION_REFUSED, "", "/LOG=", 0, "", 0},
    {"/LOG= /S", ACTION_REFUSED, "", "/LOG=", 0, "", 0},
    {"/LOG=\"\" /S", ACTION_REFUSED, "", "/LOG=\"\"", 0, "", 0},
    {"/LOGS", ACTION_REFUSED, "", "/LOGS", 0, "", 0},
    // Replacing a newer module with this version.
    {"/S /ALLOWDOWNGRADE", ACTION_INSTALL, "", "", 0, "", 1},
    {"/allowDowngrade", ACTION_WINDOW, "", "", 0, "", 1},
    {"/ALLOWDOWNGRADE=1", ACTION_REFUSED, "", "/ALLOWDOWNGRADE=1", 0, "", 0},
};

class ParseLog : public testing::TestWithParam<LogSwitchCase> {};

TEST_P(ParseLog, ReadsTheLogAndDowngradeSwitches)
{
    const LogSwitchCase &c = GetParam();
    CommandLine cmd;
    EXPECT_EQ(c.action, ParseCommandLine(c.args, &cmd)) << c.args;
    EXPECT_STREQ(c.refused, cmd.refused) << c.args;
    // Only accepted lines promise a folder; just one of them here gives /D=.
    if (c.action != ACTION_REFUSED) {
        EXPECT_STREQ(c.folder, cmd.folder) << c.args;
    }
    // log, logPath and allowDowngrade are compared on refused lines too, where each must stay
    // unset.
    EXPECT_EQ(c.log, cmd.log) << c.args;
    EXPECT_STREQ(c.logPath, cmd.logPath) << c.args;
    EXPECT_EQ(c.allowDowngrade, cmd.allowDowngrade) << c.args;
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseLog, testing::ValuesIn(LogSwitchCases));

TEST(CommandLine, TheCleanupSwitchOfTheUninstallersTemporaryCopyCarriesAProcessId)
{
    CommandLine cmd;
    // /cleanup= alone, in any letter case and with blanks around it, is accepted with its decimal
    // process id.
    EXPECT_EQ(ACTION_CLEANUP, ParseCommandLine("/cleanup=4242", &cmd));
    EXPECT_EQ(4242u, cmd.cleanupPid);
    // The same CommandLine is parsed again, so 7 must replace the 4242 left by the first call.
    EXPECT_EQ(ACTION_CLEANUP, ParseCommandLine("  /CLEANUP=7 ", &cmd));
    EXPECT_EQ(7u, cmd.cleanupPid);
}

TEST(CommandLine, AFolderLongerThanTheInstallerTakesIsMarkedNotCut)
{
    CommandLine cmd;
    std::string longFolder = "C:\\" + std::string(400, 'a');
    // "C:\\" and 400 letters make 403 characters: the install is still accepted, with
    // folderTooLong set and the folder left empty instead of holding a cut path.
    EXPECT_EQ(ACTION_INSTALL, ParseCommandLine(("/S /D=" + longFolder).c_str(), &cmd));
    EXPECT_EQ(1, cmd.folderTooLong);
    EXPECT_STREQ("", cmd.folder);
    // The longest one that fits, with room for the backslash the installer appends.
    std::string fits = "C:\\" + std::string(PathBufSize - 5, 'a');
    EXPECT_EQ(ACTION_INSTALL, ParseCommandLine(("/S /D=" + fits).c_str(), &cmd));
    EXPECT_EQ(0, cmd.folderTooLong);
    EXPECT_EQ(fits, cmd.folder);
    // A null line reads as an empty one and gives the window, on a CommandLine reused from the
    // call before.
    EXPECT_EQ(ACTION_WINDOW, ParseCommandLine(nullptr, &cmd));
    // A refused folder is named whatever its length: its beginning is kept.
    std::string device = "\\\\.\\C:\\" + std::string(400, 'a');
    EXPECT_EQ(ACTION_REFUSED, ParseCommandLine(("/D=" + device).c_str(), &cmd));
    EXPECT_EQ(GIVEN_DEVICE, cmd.folderProblem);
    EXPECT_EQ(0, cmd.folderTooLong);
    EXPECT_EQ(device.substr(0, PathBufSize - 1), cmd.folder);
}

// A folder and its form after FullFolderPath; full is null where only the problem is checked.
struct FullCase {
    const char *folder;
    const char *full; // GetFullPathNameA's form
    int problem;
};

// What the installer uses is checked again after Windows has made it full: a name that only
// Windows' own rules turn into a device does not get through.
const FullCase FullCases[] = {
    {"C:\\Plug-ins\\..\\Editor\\.\\Kestovan", "C:\\Editor\\Kestovan", GIVEN_OK},
    {"C:\\Plug-ins/Kestovan", "C:\\Plug-ins\\Kestovan", GIVEN_OK},
    {"C:\\..\\..\\Plug-ins", "C:\\Plug-ins", GIVEN_OK},
    {"\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b", GIVEN_OK},
    {"C:\\Plug-ins\\nul", nullptr, GIVEN_DEVICE},
};

class Full : public testing::TestWithParam<FullCase> {};

TEST_P(Full, IsCheckedAgain)
{
    const FullCase &c = GetParam();
    // Starts empty so the failure message prints a string even if FullFolderPath writes nothing.
    char full[PathBufSize] = "";
    // FullFolderPath expands the folder and checks the result again, returning its problem;
    // "C:\\Plug-ins\\nul" is refused as GIVEN_DEVICE.
    EXPECT_EQ(c.problem, FullFolderPath(c.folder, full, sizeof full)) << c.folder << " -> " << full;
    // On success the folder comes back expanded: ".." and "." are resolved and "/" becomes "\\".
    if (c.full) {
        EXPECT_STREQ(c.full, full);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Full, testing::ValuesIn(FullCases));

TEST(CommandLine, AFullFolderPathLeavesRoomForTheTrailingBackslash)
{
    // A 16-byte buffer: "C:\\abcdefghijk" has 14 characters, so with a trailing backslash and the
    // terminator it fills the buffer exactly; one letter more needs 17 bytes, gives GIVEN_TOO_LONG
    // and leaves full empty.
    char full[16];
    EXPECT_EQ(GIVEN_OK, FullFolderPath("C:\\abcdefghijk", full, sizeof full));
    EXPECT_STREQ("C:\\abcdefghijk", full);
    EXPECT_EQ(GIVEN_TOO_LONG, FullFolderPath("C:\\abcdefghijkl", full, sizeof full));
    EXPECT_STREQ("", full);
}

// A made-up set of payload records and the exit code InstallExitCode must give for them: outcomes
// and errors fill the first count records, and uncounted failures are added to
// PayloadWriteFailures with no record behind them.
struct CodeCase {
    const char *name;
    int result; // InstallResult
    // Three entries, the most any case uses; entries a case leaves out are zero-initialised.
    int outcomes[3];
    DWORD errors[3];
    int count;
    int uncounted; // failures beyond the record table
    int code;
};

// The cases fix an order: an in-use file beats a full disk and other failures, ERROR_DISK_FULL or
// ERROR_HANDLE_DISK_FULL on a write failure gives EXIT_DISK_FULL, other failures give EXIT_FAILED,
// and a kept newer module gives EXIT_DOWNGRADE only when nothing failed.
const CodeCase CodeCases[] = {
    {"Installed", INSTALL_OK, {PAYLOAD_INSTALLED, PAYLOAD_INSTALLED}, {0, 0}, 2, 0, EXIT_DONE},
    {"LeftOutAsChosen", INSTALL_OK, {PAYLOAD_SKIPPED}, {0}, 1, 0, EXIT_DONE},
    {"FolderUnusable", INSTALL_FOLDER_UNUSABLE, {}, {}, 0, 0, EXIT_NO_FOLDER},
    {"InUseWinsOverOthers", INSTALL_INCOMPLETE, {PAYLOAD_FOLDER_DENIED, PAYLOAD_IN_USE, PAYLOAD_WRITE_FAILED},
     {5, 0, ERROR_DISK_FULL}, 3, 0, EXIT_FILE_IN_USE},
    {"DiskFull", INSTALL_INCOMPLETE, {PAYLOAD_INSTALLED, PAYLOAD_WRITE_FAILED}, {0, ERROR_DISK_FULL}, 2, 0, EXIT_DISK_FULL},
    {"HandleDiskFull", INSTALL_INCOMPLETE, {PAYLOAD_WRITE_FAILED}, {ERROR_HANDLE_DISK_FULL}, 1, 0, EXIT_DISK_FULL},
    {"OtherWriteFailure", INSTALL_INCOMPLETE, {PAYLOAD_WRITE_FAILED}, {ERROR_ACCESS_DENIED}, 1, 0, EXIT_FAILED},
    {"NameTaken", INSTALL_INCOMPLETE, {PAYLOAD_NAME_TAKEN}, {0}, 1, 0, EXIT_FAILED},
    {"Unreadable", INSTALL_INCOMPLETE, {PAYLOAD_UNREADABLE}, {0}, 1, 0, EXIT_FAILED},
    {"BeyondTheTable", INSTALL_INCOMPLETE, {PAYLOAD_INSTALLED}, {0}, 1, 1, EXIT_FAILED},
    // A newer module kept: the package manager reads a downgrade; any failure says more.
    {"KeptNewer", INSTALL_OK, {PAYLOAD_INSTALLED, PAYLOAD_KEPT_NEWER}, {0, 0}, 2, 0, EXIT_DOWNGRADE},
    {"OnlyKeptNewer", INSTALL_OK, {PAYLOAD_KEPT_NEWER}, {0}, 1, 0, EXIT_DOWNGRADE},
    {"InUseWinsOverKeptNewer", INSTALL_INCOMPLETE, {PAYLOAD_KEPT_NEWER, PAYLOAD_IN_USE}, {0, 0}, 2, 0, EXIT_FILE_IN_USE},
    {"FailureWinsOverKeptNewer", INSTALL_INCOMPLETE, {PAYLOAD_KEPT_NEWER, PAYLOAD_NAME_TAKEN}, {0, 0}, 2, 0, EXIT_FAILED},
};

class Code : public testing::TestWithParam<CodeCase> {};

TEST_P(Code, OfTheLatestInstall)
{
    const CodeCase &c = GetParam();
    // PayloadRecords, PayloadRecordCount and PayloadWriteFailures are globals shared by every
    // test, so they are cleared before the case is set up and again afterwards.
    ClearPayloadRecords();
    for (int i = 0; i < c.count; i++) {
        PayloadRecords[i].outcome = c.outcomes[i];
        PayloadRecords[i].error = c.errors[i];
        // Each outcome other than installed, skipped or kept newer counts as a failure, keeping
        // PayloadWriteFailures in step with the records.
        if (c.outcomes[i] != PAYLOAD_INSTALLED && c.outcomes[i] != PAYLOAD_SKIPPED && c.outcomes[i] != PAYLOAD_KEPT_NEWER)
            PayloadWriteFailures++;
    }
    PayloadRecordCount = c.count;
    // BeyondTheTable has only an installed record but one uncounted failure, and still expects
    // EXIT_FAILED, so the count is read as well as the records.
    PayloadWriteFailures += c.uncounted;
    // The result passed in matters too: INSTALL_FOLDER_UNUSABLE with no records gives
    // EXIT_NO_FOLDER.
    EXPECT_EQ(c.code, InstallExitCode(c.result));
    ClearPayloadRecords();
}

// Each test is named by its case's name, which holds only letters, as gtest names require.
INSTANTIATE_TEST_SUITE_P(Cases, Code, testing::ValuesIn(CodeCases),
                         [](const testing::TestParamInfo<CodeCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(ExitCode, EveryCodeHasAMeaningForTheLog)
{
    // Each of these codes must get a meaning other than "unknown" from ExitCodeMeaning.
    const int codes[] = {EXIT_DONE, EXIT_NO_FOLDER, EXIT_FILE_IN_USE, EXIT_INVALID_PARAMETER, EXIT_DISK_FULL,
                         EXIT_NOT_REGISTERED, EXIT_CANCELLED, EXIT_FAILED, EXIT_ALREADY_RUNNING, EXIT_DOWNGRADE};
    for (int code : codes)
        EXPECT_STRNE("unknown", ExitCodeMeaning(code)) << code;
    // EXIT_DOWNGRADE is pinned to the number 1638, so a change of the constant fails here.
    EXPECT_EQ(1638, EXIT_DOWNGRADE);
}

} // namespace
