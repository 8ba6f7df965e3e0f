// The administrator's log: a file made or replaced where asked, a new one in the temp folder
// that never takes over an existing file, one time-stamped line per fact, and nothing at all
// (no fault, no changed error) when it cannot be written.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text.h"
#include "deploy/log.h"
#include "tests/support/testing.h"

namespace {

class Log : public testing::Test {
protected:
    void SetUp() override
    {
        folder = "C:\\lvtest\\log\\" + TestCaseName();
        MakeFreshFolder(folder);
    }
    void TearDown() override
    {
        LogClose();
        for (const std::string &f : made)
            DeleteFileA(f.c_str());
        RemoveTree(folder);
    }
    static std::string Text(const std::string &path)
    {
        std::vector<unsigned char> bytes = ReadFileBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }
    // The lines of the file, each without its CR LF; "<no CR LF>" for a line that lacks it.
    static std::vector<std::string> Lines(const std::string &path)
    {
        std::string text = Text(path);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) {
                lines.push_back("<no CR LF>");
                break;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }
    // The line without its "yyyy-mm-dd hh:mm:ss.mmm  " time stamp, which is checked.
    static std::string Fact(const std::string &line)
    {
        if (line.size() < 25)
            return "<short: " + line + ">";
        const char *pattern = "dddd-dd-dd dd:dd:dd.ddd  ";
        for (int i = 0; i < 25; i++) {
            bool digit = line[i] >= '0' && line[i] <= '9';
            if (pattern[i] == 'd' ? !digit : line[i] != pattern[i])
                return "<no time stamp: " + line + ">";
        }
        return line.substr(25);
    }
    std::string folder;
    std::vector<std::string> made;
};

TEST_F(Log, WritesOneTimeStampedLinePerFactIntoTheGivenFileReplacingIt)
{
    std::string path = folder + "\\setup.log";
    WriteFileBytes(path, "an earlier run's log, longer than this one will be............................................");
    ASSERT_EQ(0u, LogOpen(path.c_str()));
    EXPECT_TRUE(LogIsOpen());
    LogLine("Folder found: ", "C:\\Editor\\Plug-Ins\\", "  (registry: ", "x", ")");
    LogLine("a system message\r\nwith its line break\tand a tab");
    LogNumber("Exit code ", 1638, ": a newer version is installed.");
    // The log can be read while it is written, as an administrator watches it.
    std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(3u, lines.size()) << Text(path);
    EXPECT_EQ("Folder found: C:\\Editor\\Plug-Ins\\  (registry: x)", Fact(lines[0]));
    EXPECT_EQ("a system message  with its line break and a tab", Fact(lines[1]));
    EXPECT_EQ("Exit code 1638: a newer version is installed.", Fact(lines[2]));
    LogClose();
    EXPECT_FALSE(LogIsOpen());
    LogLine("after the end");
    EXPECT_EQ(3u, Lines(path).size());
}

TEST_F(Log, ALongLineIsCutButKeepsItsLineBreak)
{
    std::string path = folder + "\\long.log";
    ASSERT_EQ(0u, LogOpen(path.c_str()));
    std::string piece(3000, 'x');
    LogLine(piece.c_str(), piece.c_str());
    LogLine("next");
    LogClose();
    std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ((size_t)LogLineSize - 3, lines[0].size()); // the terminator and CR LF take the rest
    EXPECT_EQ("next", Fact(lines[1]));
}

TEST_F(Log, WithoutALogNothingIsWrittenAndTheCallersErrorStays)
{
    EXPECT_FALSE(LogIsOpen());
    SetLastError(ERROR_SHARING_VIOLATION);
    LogLine("nowhere");
    EXPECT_EQ((DWORD)ERROR_SHARING_VIOLATION, GetLastError());
    ASSERT_EQ(0u, LogOpen((folder + "\\e.log").c_str()));
    SetLastError(ERROR_DISK_FULL);
    LogLine("somewhere");
    EXPECT_EQ((DWORD)ERROR_DISK_FULL, GetLastError());
}

TEST_F(Log, AFileThatCannotBeMadeIsNoLogAndSaysWhy)
{
    EXPECT_EQ((DWORD)ERROR_PATH_NOT_FOUND, LogOpen((folder + "\\missing\\setup.log").c_str()));
    EXPECT_FALSE(LogIsOpen());
    MakeFolders(folder + "\\a folder.log");
    EXPECT_NE(0u, LogOpen((folder + "\\a folder.log").c_str()));
    EXPECT_FALSE(LogIsOpen());
    // A file another program holds without sharing it.
    std::string held = folder + "\\held.log";
    HANDLE h = CreateFileA(held.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    EXPECT_EQ((DWORD)ERROR_SHARING_VIOLATION, LogOpen(held.c_str()));
    EXPECT_FALSE(LogIsOpen());
    LogLine("dropped");
    CloseHandle(h);
}

// A named log may be in a folder another user can write (a package manager's log path is in the
// user's temp folder): a hard link of the log's name to another file is not followed, and that
// file stays as it was.
TEST_F(Log, AHardLinkOfTheLogsNameIsNotWrittenThrough)
{
    std::string victim = folder + "\\victim.ini", path = folder + "\\setup.log";
    WriteFileBytes(victim, "settings of another program");
    ASSERT_TRUE(CreateHardLinkA(path.c_str(), victim.c_str(), NULL));
    EXPECT_NE(0u, LogOpen(path.c_str()));
    EXPECT_FALSE(LogIsOpen());
    LogLine("dropped");
    EXPECT_EQ("settings of another program", Text(victim));
}

// The temp folder is shared with other users: /LOG makes a new file there and never opens
// one that is there already, whoever put it there.
TEST_F(Log, WithoutAPathANewUniquelyNamedFileIsMadeInTheTempFolder)
{
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    // Files with the names this second and the next would give: they are someone else's.
    char pid[16];
    FormatDecimal(GetCurrentProcessId(), 1, pid, sizeof pid);
    for (int second = 0; second < 3; second++) {
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        ULARGE_INTEGER t = {{ft.dwLowDateTime, ft.dwHighDateTime}};
        t.QuadPart += (ULONGLONG)second * 10000000;
        ft.dwLowDateTime = t.LowPart;
        ft.dwHighDateTime = t.HighPart;
        FILETIME local;
        SYSTEMTIME st;
        FileTimeToLocalFileTime(&ft, &local);
        FileTimeToSystemTime(&local, &st);
        char name[128];
        wsprintfA(name, "Lumivortex-Setup-%04d%02d%02d-%02d%02d%02d-%s.log", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond, pid);
        std::string path = std::string(temp) + name;
        if (std::find(made.begin(), made.end(), path) == made.end()) {
            WriteFileBytes(path, "someone else's file");
            made.push_back(path);
        }
    }
    ASSERT_EQ(0u, LogOpen(NULL));
    LogLine("the run");
    LogClose();
    for (const std::string &path : made)
        EXPECT_EQ("someone else's file", Text(path)) << path;
    // The log is the one new Lumivortex-Setup-*-<pid>*.log file.
    std::vector<std::string> ours;
    for (const std::string &name : ListFiles(temp)) {
        std::string path = std::string(temp) + name;
        if (name.compare(0, 17, "Lumivortex-Setup-") == 0 && name.find(std::string("-") + pid) != std::string::npos &&
            std::find(made.begin(), made.end(), path) == made.end())
            ours.push_back(path);
    }
    ASSERT_EQ(1u, ours.size());
    made.push_back(ours[0]);
    std::vector<std::string> lines = Lines(ours[0]);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("the run", Fact(lines[0]));
}

} // namespace
