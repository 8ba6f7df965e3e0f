// Command line: the switches administrators and package managers type, and the exit code of an install.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "core/cmdline.h"
#include "core/install.h"
#include "payload/extract.h"

namespace {

// One row of the table: the text given to ParseCommandLine, the action it must both return and
// store, whether /S was seen, the folder taken from /D=, and the switch text the parser names when
// it refuses the line.
struct ParseCase {
    const char *args;
    int action;
    int silent;
    const char *folder;  // /D=
    const char *refused; // the switch named when refused
};

// Case does not matter ("/s" reads as "/S"), blanks around switches are dropped, and /D= takes
// everything after it up to the line's end, so "/s /d=C:\x /S y" gives the folder "C:\x /S y". A
// lone "S" or "/SS" is refused rather than read as /S.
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
    {"/S /D=", ACTION_REFUSED, 1, "", "/D="},
    {"/S /D=   ", ACTION_REFUSED, 1, "", "/D="},
    {"S", ACTION_REFUSED, 0, "", "S"},
    {"/SS", ACTION_REFUSED, 0, "", "/SS"},
    {"/uninstall /D=C:\\x", ACTION_REFUSED, 0, "", "/D="},
    {"/cleanup=", ACTION_REFUSED, 0, "", "/cleanup="},
    {"/cleanup=12x", ACTION_REFUSED, 0, "", "/cleanup=12x"},
};

class Parse : public testing::TestWithParam<ParseCase> {};

// ParseCommandLine's return value and the action it stores in cmd are checked separately, so both
// must agree on every row.
TEST_P(Parse, ReadsTheSwitches)
{
    const ParseCase &c = GetParam();
    CommandLine cmd;
    EXPECT_EQ(c.action, ParseCommandLine(c.args, &cmd)) << c.args;
    EXPECT_EQ(c.action, cmd.action);
    EXPECT_EQ(c.silent, cmd.silent) << c.args;
    // A refused line's folder is not compared: the table gives "" for refused rows, but the parser
    // may have stored part of one before it met the switch it refused.
    if (c.action != ACTION_REFUSED) {
        EXPECT_STREQ(c.folder, cmd.folder) << c.args;
    }
    EXPECT_STREQ(c.refused, cmd.refused) << c.args;
    // No line in the table is long enough to overflow the folder buffer, so the overflow mark must
    // stay 0 for every row.
    EXPECT_EQ(0, cmd.folderTooLong);
}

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

// Unlike /D=, /LOG= stops where the next switch begins, so the path may hold blanks ("Ann Lee")
// and still be followed by /D=, and blanks before that switch are dropped. An empty path, bare or
// quoted as "", is refused with the switch's own text. "/LOGS" and "/ALLOWDOWNGRADE=1" are refused
// because each names a switch only as a whole word.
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
    // The refused text is checked before the folder, and the log fields are checked on refused
    // rows too, where they must still hold 0 and "".
    EXPECT_EQ(c.action, ParseCommandLine(c.args, &cmd)) << c.args;
    EXPECT_STREQ(c.refused, cmd.refused) << c.args;
    if (c.action != ACTION_REFUSED) {
        EXPECT_STREQ(c.folder, cmd.folder) << c.args;
    }
    EXPECT_EQ(c.log, cmd.log) << c.args;
    EXPECT_STREQ(c.logPath, cmd.logPath) << c.args;
    EXPECT_EQ(c.allowDowngrade, cmd.allowDowngrade) << c.args;
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseLog, testing::ValuesIn(LogSwitchCases));

TEST(CommandLine, TheCleanupSwitchOfTheUninstallersTemporaryCopyCarriesAProcessId)
{
    CommandLine cmd;
    // The number after "/cleanup=" is read as a decimal process id; the parse table shows that an
    // empty number or one with trailing letters ("12x") refuses the line instead.
    EXPECT_EQ(ACTION_CLEANUP, ParseCommandLine("/cleanup=4242", &cmd));
    EXPECT_EQ(4242u, cmd.cleanupPid);
}

TEST(CommandLine, AFolderLongerThanTheInstallerTakesIsMarkedNotCut)
{
    CommandLine cmd;
    // "C:\" plus 400 letters is too long for the folder buffer: the action is still
    // ACTION_INSTALL, but folderTooLong is set and folder is left empty rather than holding a cut
    // path.
    std::string longFolder = "C:\\" + std::string(400, 'a');
    EXPECT_EQ(ACTION_INSTALL, ParseCommandLine(("/S /D=" + longFolder).c_str(), &cmd));
    EXPECT_EQ(1, cmd.folderTooLong);
    EXPECT_STREQ("", cmd.folder);
    // The longest one that fits, with room for the backslash the installer appends.
    std::string fits = "C:\\" + std::string(PathBufSize - 5, 'a');
    EXPECT_EQ(ACTION_INSTALL, ParseCommandLine(("/S /D=" + fits).c_str(), &cmd));
    EXPECT_EQ(0, cmd.folderTooLong);
    EXPECT_EQ(fits, cmd.folder);
    // The same CommandLine is parsed again, and a null command line reads as an empty one, which
    // opens the window.
    EXPECT_EQ(ACTION_WINDOW, ParseCommandLine(nullptr, &cmd));
}

// One install as InstallExitCode sees it: the install's result, up to three payload records
// (outcome and error code), how many of them are used, and failures counted beyond the record
// table.
struct CodeCase {
    const char *name;
    int result; // InstallResult
    int outcomes[3];
    DWORD errors[3];
    int count;
    int uncounted; // failures beyond the record table
    int code;
};

// Precedence traced through the rows: a file in use gives EXIT_FILE_IN_USE even beside a full
// disk. ERROR_DISK_FULL or ERROR_HANDLE_DISK_FULL on a failed write gives EXIT_DISK_FULL. Any
// other failure gives EXIT_FAILED. A kept newer module gives EXIT_DOWNGRADE only when nothing
// failed.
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
    // The records and the failure count are globals, so they are cleared before and after each
    // case to keep one row's state out of the next test.
    ClearPayloadRecords();
    // The records are filled the way extraction counts them: every outcome other than installed,
    // skipped or kept newer adds one to PayloadWriteFailures, and the uncounted failures are then
    // added on top.
    for (int i = 0; i < c.count; i++) {
        PayloadRecords[i].outcome = c.outcomes[i];
        PayloadRecords[i].error = c.errors[i];
        if (c.outcomes[i] != PAYLOAD_INSTALLED && c.outcomes[i] != PAYLOAD_SKIPPED && c.outcomes[i] != PAYLOAD_KEPT_NEWER)
            PayloadWriteFailures++;
    }
    PayloadRecordCount = c.count;
    PayloadWriteFailures += c.uncounted;
    EXPECT_EQ(c.code, InstallExitCode(c.result));
    ClearPayloadRecords();
}

INSTANTIATE_TEST_SUITE_P(Cases, Code, testing::ValuesIn(CodeCases),
                         [](const testing::TestParamInfo<CodeCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(ExitCode, EveryCodeHasAMeaningForTheLog)
{
    // ExitCodeMeaning answers "unknown" for a code it has no words for; each code the installer
    // can exit with must have words for the log.
    const int codes[] = {EXIT_DONE, EXIT_NO_FOLDER, EXIT_FILE_IN_USE, EXIT_INVALID_PARAMETER, EXIT_DISK_FULL,
                         EXIT_NOT_REGISTERED, EXIT_CANCELLED, EXIT_FAILED, EXIT_ALREADY_RUNNING, EXIT_DOWNGRADE};
    for (int code : codes)
        EXPECT_STRNE("unknown", ExitCodeMeaning(code)) << code;
    // The downgrade code's number is pinned, because it is the number a package manager reads.
    EXPECT_EQ(1638, EXIT_DOWNGRADE);
}

} // namespace
