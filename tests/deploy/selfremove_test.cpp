// The uninstaller's temporary copy: the descriptor of its private folder, and a copy that no
// other program can change, move or swap while it is held.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "deploy/selfremove.h"
#include "tests/support/testing.h"

namespace {

std::string Sddl(PSECURITY_DESCRIPTOR sd)
{
    char *text = NULL;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(sd, SDDL_REVISION_1,
            OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | SACL_SECURITY_INFORMATION,
            &text, NULL))
        return "<not converted>";
    std::string s = text;
    LocalFree(text);
    return s;
}

// What the access rules of sd allow the account sid (allowed rights less denied ones; the
// descriptor has no rules for groups the account may be in, which the cases below name themselves).
DWORD RightsOf(PSECURITY_DESCRIPTOR sd, WELL_KNOWN_SID_TYPE who)
{
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD cbSid = sizeof sid;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = NULL;
    if (!CreateWellKnownSid(who, NULL, sid, &cbSid) || !GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted))
        return 0xFFFFFFFF;
    if (!present || !dacl)
        return 0xFFFFFFFF; // no access rules at all: everyone may do everything
    DWORD allowed = 0, denied = 0;
    for (DWORD i = 0; i < dacl->AceCount; i++) {
        ACE_HEADER *ace = NULL;
        if (!GetAce(dacl, i, (void **)&ace) || (ace->AceFlags & INHERIT_ONLY_ACE))
            continue;
        if (ace->AceType == ACCESS_ALLOWED_ACE_TYPE && EqualSid(&((ACCESS_ALLOWED_ACE *)ace)->SidStart, sid))
            allowed |= ((ACCESS_ALLOWED_ACE *)ace)->Mask;
        if (ace->AceType == ACCESS_DENIED_ACE_TYPE && EqualSid(&((ACCESS_DENIED_ACE *)ace)->SidStart, sid))
            denied |= ((ACCESS_DENIED_ACE *)ace)->Mask;
    }
    return allowed & ~denied;
}

TEST(PrivateFolderSecurity, GrantsAdministratorsAndSystemAloneAndInheritsNothing)
{
    PSECURITY_DESCRIPTOR sd = NULL;
    ASSERT_EQ(0u, BuildPrivateFolderSecurity(&sd));
    ASSERT_TRUE(sd);
    // Owned by Administrators, protected (P), full control (FA) for SYSTEM and Administrators,
    // passed on to the copy made in the folder (OICI), no rule inherited (no ID).
    EXPECT_EQ("O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", Sddl(sd));

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PRESENT);
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the temp folder's rules would be inherited";
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = NULL;
    ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted));
    ASSERT_TRUE(dacl);
    for (DWORD i = 0; i < dacl->AceCount; i++) {
        ACE_HEADER *ace = NULL;
        ASSERT_TRUE(GetAce(dacl, i, (void **)&ace));
        EXPECT_FALSE(ace->AceFlags & INHERITED_ACE) << i;
        EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, ace->AceType) << i;
    }

    // Who may write (or change the rules, or take it over): the accounts the uninstaller runs as.
    const DWORD Write = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD |
                        DELETE | WRITE_DAC | WRITE_OWNER;
    struct {
        WELL_KNOWN_SID_TYPE who;
        const char *name;
        DWORD rights;
    } const cases[] = {
        {WinBuiltinAdministratorsSid, "Administrators", FILE_ALL_ACCESS},
        {WinLocalSystemSid, "SYSTEM", FILE_ALL_ACCESS},
        {WinBuiltinUsersSid, "Users", 0},
        {WinAuthenticatedUserSid, "Authenticated Users", 0},
        {WinWorldSid, "Everyone", 0},
        {WinInteractiveSid, "Interactive", 0},
        {WinCreatorOwnerSid, "Creator Owner", 0},
        {WinLocalServiceSid, "Local Service", 0},
    };
    for (const auto &c : cases) {
        DWORD rights = RightsOf(sd, c.who);
        EXPECT_EQ(c.rights, rights) << c.name;
        if (c.rights == 0) {
            EXPECT_EQ(0u, rights & Write) << c.name << " may write";
        }
    }
    LocalFree(sd);
}

std::string SelfPath()
{
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof self);
    return self;
}

std::string ParentOf(const std::string &path)
{
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// A base folder of the test's own under C:\lvselfremove, and the copies made in it let go of and
// removed after each test.
class RemoverCopies : public testing::Test {
protected:
    void SetUp() override
    {
        base = "C:\\lvselfremove\\" + TestCaseName();
        MakeFreshFolder(base);
    }
    void TearDown() override
    {
        for (RemoverCopy &c : copies)
            ReleaseRemoverCopy(&c, 1);
        RemoveTree("C:\\lvselfremove");
    }
    RemoverCopy *Prepare(DWORD *error)
    {
        copies.push_back(RemoverCopy());
        *error = PrepareRemoverCopy(base.c_str(), &copies.back());
        return &copies.back();
    }

    std::string base;
    std::deque<RemoverCopy> copies; // a deque: the pointers Prepare returns stay valid
};

TEST_F(RemoverCopies, TheRunningProgramIsWrittenIntoANewPrivateFolderMarkedForTheRestartAndRuns)
{
    DWORD error = 1;
    RemoverCopy *copy = Prepare(&error);
    ASSERT_EQ(0u, error);
    std::string folder = copy->folder, path = copy->path;
    EXPECT_EQ(base, ParentOf(folder));
    std::string name = folder.substr(base.size() + 1);
    ASSERT_EQ(std::string(PRIVATE_FOLDER_PREFIX).size() + 32, name.size()) << name;
    EXPECT_EQ(PRIVATE_FOLDER_PREFIX, name.substr(0, name.size() - 32));
    EXPECT_EQ(std::string::npos, name.find_first_not_of("0123456789abcdef", name.size() - 32)) << name;
    EXPECT_EQ(folder + "\\" + REMOVER_COPY_NAME, path);
    EXPECT_EQ(std::vector<std::string>{REMOVER_COPY_NAME}, ListFiles(folder));
    std::vector<unsigned char> self = ReadFileBytes(SelfPath());
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self, ReadFileBytes(path)) << "the running program, byte for byte";

    // The copy, then its folder, go at the next restart: in this order, so the folder is empty by then.
    std::vector<std::string> pending = PendingDeletions();
    auto atCopy = std::find(pending.begin(), pending.end(), path);
    auto atFolder = std::find(pending.begin(), pending.end(), folder);
    ASSERT_NE(pending.end(), atCopy) << path;
    ASSERT_NE(pending.end(), atFolder) << folder;
    EXPECT_LT(atCopy, atFolder);

    // The held copy can be started as it is (the test program lists no test).
    std::string line = "\"" + path + "\" --gtest_filter=None.None";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(path.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, folder.c_str(), &si, &pi))
        << GetLastError();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 60000));
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(0u, code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);

    // Never the same folder twice.
    RemoverCopy *second = Prepare(&error);
    ASSERT_EQ(0u, error);
    EXPECT_NE(folder, std::string(second->folder));
    EXPECT_EQ(base, ParentOf(second->folder));

    // Let go of, the copy stays for the program it runs; discarded, it goes with its folder.
    ReleaseRemoverCopy(copy, 0);
    EXPECT_TRUE(FileExists(path));
    std::string secondFolder = second->folder;
    ReleaseRemoverCopy(second, 1);
    EXPECT_FALSE(FolderExists(secondFolder));
}

// What another program (here this one, which the sharing rules bind alike) might try while the
// copy is held, to have something else run in its place.
struct Attack {
    const char *name;
    std::function<bool(const std::string &base, const std::string &folder, const std::string &copy)> tryIt;
};

bool Rename(const std::string &from, const std::string &to)
{
    return MoveFileExA(from.c_str(), to.c_str(), 0) != 0;
}

bool PutOver(const std::string &copy)
{
    std::string other = "C:\\lvselfremove\\other.exe";
    WriteFileBytes(other, "MZ not the uninstaller");
    bool done = MoveFileExA(other.c_str(), copy.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    DeleteFileA(other.c_str());
    return done;
}

bool OpenToWrite(const std::string &copy)
{
    HANDLE h = CreateFileA(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

const Attack Attacks[] = {
    {"WriteTheCopy", [](const std::string &, const std::string &, const std::string &c) { return OpenToWrite(c); }},
    {"DeleteTheCopy", [](const std::string &, const std::string &, const std::string &c) { return DeleteFileA(c.c_str()) != 0; }},
    {"RenameTheCopy", [](const std::string &, const std::string &f, const std::string &c) { return Rename(c, f + "\\moved.exe"); }},
    {"PutAFileOverTheCopy", [](const std::string &, const std::string &, const std::string &c) { return PutOver(c); }},
    {"RenameItsFolder", [](const std::string &b, const std::string &f, const std::string &) { return Rename(f, b + "\\moved"); }},
    {"RenameTheFolderItIsMadeIn", [](const std::string &b, const std::string &, const std::string &) { return Rename(b, b + "-moved"); }},
    {"RenameAFolderAboveThat", [](const std::string &, const std::string &, const std::string &) {
         return Rename("C:\\lvselfremove", "C:\\lvselfremove-moved");
     }},
};

class HeldCopy : public RemoverCopies, public testing::WithParamInterface<Attack> {
protected:
    void TearDown() override
    {
        Rename("C:\\lvselfremove-moved", "C:\\lvselfremove"); // an attack that got through
        RemoverCopies::TearDown();
    }
};

TEST_P(HeldCopy, CannotBeChangedMovedOrSwapped)
{
    DWORD error = 1;
    RemoverCopy *copy = Prepare(&error);
    ASSERT_EQ(0u, error);
    std::string folder = copy->folder, path = copy->path;
    EXPECT_FALSE(GetParam().tryIt(base, folder, path)) << GetParam().name << " while held";
    EXPECT_EQ(ReadFileBytes(SelfPath()), ReadFileBytes(path));
    // Let go of, the same succeeds: the hold is what refused it.
    ReleaseRemoverCopy(copy, 0);
    EXPECT_TRUE(GetParam().tryIt(base, folder, path)) << GetParam().name << " once let go of";
}

INSTANTIATE_TEST_SUITE_P(Attacks, HeldCopy, testing::ValuesIn(Attacks),
    [](const testing::TestParamInfo<Attack> &info) { return std::string(info.param.name); });

TEST_F(RemoverCopies, AMissingFolderIsRefusedAndNothingIsMadeOrHeld)
{
    std::string missing = base + "\\missing";
    copies.emplace_back();
    RemoverCopy *copy = &copies.back();
    EXPECT_NE(0u, PrepareRemoverCopy(missing.c_str(), copy));
    EXPECT_EQ(0, copy->heldCount);
    EXPECT_EQ(INVALID_HANDLE_VALUE, copy->file);
    EXPECT_FALSE(copy->ready);
    // Nothing was made in base and nothing holds it: it can be removed at once.
    EXPECT_TRUE(RemoveDirectoryA(base.c_str())) << GetLastError();
}

} // namespace
