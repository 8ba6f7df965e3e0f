// Install action: payload kinds by bitness and folder, folder creation, results.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>

#include "core/install.h"
#include "core/state.h"
#include "core/text.h"
#include "payload/extract.h"
#include "tests/support/testing.h"

namespace {

// The two module file names whose presence the tests check. The second one is the 64-bit module.
const char *const Module32 = "Lumivortex.8bf";
const char *const Module64 = "Lumivortex(X64).8bf";

// The fixture clears the global SkipList both before and after each test, since it is shared
// state. It also gives each test case a fresh root folder.
class Install : public testing::Test {
protected:
    void SetUp() override
    {
        AppInstance = GetModuleHandleA(NULL);
        memset(SkipList, 0, sizeof SkipList);
        root = std::string("C:\\lvtest\\install\\") + TestCaseName();
        MakeFreshFolder(root);
    }
    void TearDown() override
    {
        SetCurrentDirectoryA("C:\\");
        RemoveTree(root);
        memset(SkipList, 0, sizeof SkipList);
    }
    // Puts folder into the global ChosenFolder, then runs the install with names as the unticked
    // list. Folders are passed with a trailing backslash.
    int InstallInto(const std::string &folder, const char *const *names = nullptr, int count = 0)
    {
        BufSet(ChosenFolder, sizeof ChosenFolder, folder.c_str());
        return InstallIntoFolder(names, count);
    }
    std::string root;
};

struct KindCase {
    const char *folder; // below the test's root
    // Two slots; an unused second slot is null and is skipped when the expected list is built.
    const char *on64[2]; // files expected on 64-bit Windows
};

// On 32-bit Windows every folder gets the 32-bit module only.
const KindCase KindCases[] = {
    {"\\Editor (64 Bit)\\", {Module64}},
    {"\\Program Files (x86)\\Editor\\", {Module32}},
    {"\\Both (64 and x86)\\", {Module64}}, // "(64" is tested first
    {"\\Plain Editor\\", {Module64, Module32}},
};

class InstallKinds : public Install, public testing::WithParamInterface<KindCase> {};

TEST_P(InstallKinds, FollowTheSystemAndTheFolderName)
{
    std::string folder = root + GetParam().folder;
    // The trailing backslash is cut off before the folder is made; the install then writes into
    // it.
    MakeFolders(folder.substr(0, folder.size() - 1));
    ASSERT_EQ(INSTALL_OK, InstallInto(folder));
    std::vector<std::string> expected;
    // What is expected depends on whether InWin64Prefix reports 64-bit Windows. If it does, the
    // expected files come from the table; if not, only the 32-bit module is expected.
    if (InWin64Prefix()) {
        for (const char *f : GetParam().on64)
            if (f)
                expected.push_back(f);
    } else {
        expected.push_back(Module32);
    }
    // The expected list is sorted before it is compared with the ListFiles result.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, ListFiles(folder));
}

INSTANTIATE_TEST_SUITE_P(Folders, InstallKinds, testing::ValuesIn(KindCases));

TEST_F(Install, CreatesTheVendorSubFolderUnderAnExistingParent)
{
    // Only the parent "Plug-Ins" exists beforehand, so the install must create "Kestovan" itself.
    std::string folder = root + "\\Plug-Ins\\Kestovan\\";
    MakeFolders(root + "\\Plug-Ins");
    EXPECT_EQ(INSTALL_OK, InstallInto(folder));
    EXPECT_TRUE(FileExists(folder + Module32));
}

// A folder that cannot be used changes nothing and says why.
struct FolderCase {
    const char *name;
    const char *folder;              // below the test's root
    void (*prepare)(const std::string &root);
    // The FOLDER_* reason that InstallFolderProblem must hold after the failed try.
    int problem;
    DWORD error;                     // 0: any
};

// The three ways a folder fails: its parent is missing, a file has the folder's name, or the name
// contains '<'.
const FolderCase FolderCases[] = {
    {"ParentMissing", "\\Missing\\Kestovan\\", [](const std::string &) {}, FOLDER_PARENT_MISSING, ERROR_PATH_NOT_FOUND},
    {"AFileInTheWay", "\\Plug-ins\\Kestovan\\",
        [](const std::string &root) {
            MakeFolders(root + "\\Plug-ins");
            WriteFileBytes(root + "\\Plug-ins\\Kestovan", "a file, not a folder");
        },
        FOLDER_FILE_IN_WAY, 0},
    {"AnInvalidName", "\\Plug-ins\\Kes<tovan\\", [](const std::string &root) { MakeFolders(root + "\\Plug-ins"); },
        FOLDER_CANNOT_CREATE, ERROR_INVALID_NAME},
};

class InstallFolder : public Install, public testing::WithParamInterface<FolderCase> {};

TEST_P(InstallFolder, ThatCannotBeUsedChangesNothingAndSaysWhy)
{
    // Builds whatever the case needs inside root before the install is tried.
    GetParam().prepare(root);
    // A snapshot of Plug-ins is taken, so the test can show the failed install left it unchanged.
    std::vector<std::string> before = ListFiles(root + "\\Plug-ins");
    const char *names[] = {"Lumivortex"};
    EXPECT_EQ(INSTALL_FOLDER_UNUSABLE, InstallInto(root + GetParam().folder, names, 1));
    EXPECT_EQ(GetParam().problem, InstallFolderProblem);
    if (GetParam().error) {
        EXPECT_EQ(GetParam().error, InstallFolderError);
    }
    EXPECT_FALSE(FolderExists(root + "\\Missing"));
    EXPECT_EQ(before, ListFiles(root + "\\Plug-ins"));
    // A refused folder must leave the skip list empty even though "Lumivortex" was passed.
    EXPECT_STREQ("", SkipList[0].path);

    // A later try in a usable folder clears the reason.
    EXPECT_EQ(INSTALL_OK, InstallInto(root + "\\"));
    EXPECT_EQ(FOLDER_USABLE, InstallFolderProblem);
}

INSTANTIATE_TEST_SUITE_P(Folders, InstallFolder, testing::ValuesIn(FolderCases),
    [](const testing::TestParamInfo<FolderCase> &info) { return std::string(info.param.name); });

TEST_F(Install, UntickedNamesGoToTheSkipList)
{
    const char *names[] = {"Lumivortex", "Other"};
    EXPECT_EQ(INSTALL_OK, InstallInto(root + "\\", names, 2));
    // The unticked names land in SkipList in the order given. With "Lumivortex" on the list, no
    // module is written at all.
    EXPECT_STREQ("Lumivortex", SkipList[0].path);
    EXPECT_STREQ("Other", SkipList[1].path);
    EXPECT_TRUE(ListFiles(root).empty());
}

TEST_F(Install, SaysWhenAModuleCouldNotBeWritten)
{
    // The module's name is taken by a folder: the file cannot be put in place.
    ASSERT_TRUE(CreateDirectoryA((root + "\\" + Module32).c_str(), NULL));
    if (InWin64Prefix()) {
        ASSERT_TRUE(CreateDirectoryA((root + "\\" + Module64).c_str(), NULL));
    }
    EXPECT_EQ(INSTALL_INCOMPLETE, InstallInto(root + "\\"));
    // A failed module leaves no file in place of it, not even a partial one.
    EXPECT_TRUE(ListFiles(root).empty()); // no partial file left behind
}

TEST_F(Install, InstalledModulesAreImagesOfTheirMachine)
{
    ASSERT_EQ(INSTALL_OK, InstallInto(root + "\\"));
    struct {
        const char *file;
        WORD machine;
    } modules[] = {{Module32, IMAGE_FILE_MACHINE_I386}, {Module64, IMAGE_FILE_MACHINE_AMD64}};
    for (const auto &m : modules) {
        std::vector<unsigned char> image = ReadFileBytes(root + "\\" + m.file);
        // On 32-bit Windows the 64-bit module is not installed, so its file reads back empty.
        if (m.machine == IMAGE_FILE_MACHINE_AMD64 && !InWin64Prefix()) {
            EXPECT_TRUE(image.empty());
            continue;
        }
        // More than 0x100 bytes guarantees that the header offset stored at 0x3C can be read.
        ASSERT_GT(image.size(), 0x100u);
        ASSERT_EQ('M', image[0]);
        ASSERT_EQ('Z', image[1]);
        // Offset 0x3C of an MZ image holds the file offset of the "PE\0\0" signature. The Machine
        // field sits 4 bytes after it.
        DWORD pe = *(const DWORD *)&image[0x3C];
        // pe + 6 covers the signature and the two-byte Machine field, so both reads stay inside
        // the image.
        ASSERT_LT(pe + 6, image.size());
        EXPECT_EQ(0, memcmp(&image[pe], "PE\0\0", 4));
        EXPECT_EQ(m.machine, *(const WORD *)&image[pe + 4]) << m.file;
    }
}

TEST_F(Install, ASecondTrySkipsOnlyWhatIsUntickedNow)
{
    // The first try fails: the 32-bit module's name is taken by a folder.
    ASSERT_TRUE(CreateDirectoryA((root + "\\" + Module32).c_str(), NULL));
    // "(X64)" unticks the 64-bit module, so on this first try only the 32-bit one is attempted,
    // and it fails.
    const char *first[] = {"(X64)"};
    EXPECT_EQ(INSTALL_INCOMPLETE, InstallInto(root + "\\", first, 1));
    RemoveTree(root + "\\" + Module32);
    const char *second[] = {"Other"};
    EXPECT_EQ(INSTALL_OK, InstallInto(root + "\\", second, 1));
    // The second try's list replaces the first's rather than adding to it, so the second slot is
    // empty again.
    EXPECT_STREQ("Other", SkipList[0].path);
    EXPECT_STREQ("", SkipList[1].path);
    EXPECT_TRUE(FileExists(root + "\\" + Module32));
    EXPECT_EQ(InWin64Prefix(), FileExists(root + "\\" + Module64)); // no longer skipped
    // Each try records its own files only.
    EXPECT_EQ(InWin64Prefix() ? 2 : 1, PayloadRecordCount);
}

} // namespace
