// What an open handle really is: where it resolves to through links, and deleting through it.
#include <gtest/gtest.h>

#include <string>

#include "core/filehandle.h"
#include "core/text.h"
#include "tests/support/testing.h"

namespace {

// Each test gets its own folder, named after the test case, under C:\lvtest\filehandle. It is made
// fresh before the test and removed with everything in it afterwards, so no test sees another's
// files.
class FileHandle : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::string("C:\\lvtest\\filehandle\\") + TestCaseName();
        MakeFreshFolder(folder);
    }
    void TearDown() override { RemoveTree(folder); }
    // The final path of what path names, opened as the uninstaller opens it.
    static std::string FinalPathNamed(const std::string &path)
    {
        // FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder as well as a file.
        // FILE_READ_ATTRIBUTES is all the access the path query needs.
        HANDLE f = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, NULL);
        // Marker strings, rather than an empty result, make a failed open or a failed query show
        // plainly in an assertion message.
        if (f == INVALID_HANDLE_VALUE)
            return "<cannot open>";
        // A final path longer than 512 characters makes FinalPathOf fail, and the result is then
        // "<unknown>".
        char final[512];
        std::string result = FinalPathOf(f, final, sizeof final) ? final : "<unknown>";
        CloseHandle(f);
        return result;
    }
    std::string folder;
};

TEST_F(FileHandle, AFinalPathIsAPlainPathWithLongNames)
{
    WriteFileBytes(folder + "\\module.8bf", "bytes");
    std::string final = FinalPathNamed(folder + "\\module.8bf");
    // The expected text is the very path that was written, so any prefix or shortened name in the
    // result fails here. The result is streamed so a mismatch shows what came back.
    EXPECT_TRUE(SameTextAscii((folder + "\\module.8bf").c_str(), final.c_str())) << final;
    // The folder itself, named without a trailing backslash, must resolve to exactly that text
    // too.
    EXPECT_TRUE(SameTextAscii(folder.c_str(), FinalPathNamed(folder).c_str()));
}

TEST_F(FileHandle, AFinalPathThroughALinkIsWhereTheLinkLeads)
{
    MakeFolders(folder + "\\elsewhere");
    WriteFileBytes(folder + "\\elsewhere\\module.8bf", "bytes");
    // Without the link the lookup below would test nothing, so the test stops here if it cannot be
    // made.
    ASSERT_TRUE(MakeLink(folder + "\\linked", folder + "\\elsewhere"));
    std::string final = FinalPathNamed(folder + "\\linked\\module.8bf");
    // The result names the link's target folder, not the "linked" path it was opened through.
    EXPECT_TRUE(SameTextAscii((folder + "\\elsewhere\\module.8bf").c_str(), final.c_str())) << final;
}

TEST_F(FileHandle, AFinalPathThatDoesNotFitIsRefused)
{
    HANDLE f = CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    // Eight bytes cannot hold any path under C:\lvtest\filehandle, so the call must fail rather
    // than cut the path short.
    char shortBuffer[8] = "";
    EXPECT_FALSE(FinalPathOf(f, shortBuffer, sizeof shortBuffer));
    // The refusal is reported through GetLastError as ERROR_FILENAME_EXCED_RANGE.
    EXPECT_EQ((DWORD)ERROR_FILENAME_EXCED_RANGE, GetLastError());
    CloseHandle(f);
}

TEST_F(FileHandle, DeletingThroughAHandleTakesAFileOrAnEmptyFolderOnly)
{
    // Three targets are set up: a file, a folder holding a user's file, and an empty folder.
    std::string file = folder + "\\module.8bf", full = folder + "\\full", empty = folder + "\\empty";
    WriteFileBytes(file, "bytes");
    MakeFolders(full);
    WriteFileBytes(full + "\\notes.txt", "the user's");
    MakeFolders(empty);
    struct Case {
        std::string path;
        // flags adds FILE_FLAG_BACKUP_SEMANTICS for the two folders. error is the expected return
        // of DeleteThroughHandle, with 0 meaning success. stays says whether the path must still
        // exist afterwards.
        DWORD flags, error;
        bool stays;
    } cases[] = {
        {file, 0, 0, false},
        {full, FILE_FLAG_BACKUP_SEMANTICS, ERROR_DIR_NOT_EMPTY, true},
        {empty, FILE_FLAG_BACKUP_SEMANTICS, 0, false},
    };
    for (const Case &c : cases) {
        // DELETE access is required to delete through the handle. FILE_FLAG_OPEN_REPARSE_POINT
        // opens a link itself rather than what it leads to.
        HANDLE f = CreateFileA(c.path.c_str(), DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                               c.flags | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, f) << c.path;
        EXPECT_EQ(c.error, DeleteThroughHandle(f)) << c.path;
        CloseHandle(f);
        // Existence is checked only after CloseHandle, so a deletion that completes when the
        // handle closes still counts as done.
        EXPECT_EQ(c.stays, GetFileAttributesA(c.path.c_str()) != INVALID_FILE_ATTRIBUTES) << c.path;
    }
    // The refused folder keeps its contents.
    EXPECT_TRUE(FileExists(full + "\\notes.txt"));
}

TEST_F(FileHandle, AttributesOfAHandleTellAFolderFromAFile)
{
    WriteFileBytes(folder + "\\module.8bf", "bytes");
    // A plain file opens without backup semantics; the folder below needs them.
    HANDLE f = CreateFileA((folder + "\\module.8bf").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    HANDLE d = CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    ASSERT_NE(INVALID_HANDLE_VALUE, d);
    // Only the FILE_ATTRIBUTE_DIRECTORY bit of the returned attributes is checked, once per
    // handle.
    EXPECT_FALSE(AttributesOf(f) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(AttributesOf(d) & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(f);
    CloseHandle(d);
}

} // namespace
