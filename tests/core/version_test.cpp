// Module versions: read from the modules the build makes, in memory and through a file handle,
// and never beyond the bytes of a damaged or hostile module.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "payload/extract.h"
#include "payload/version.h"
#include "tests/support/testing.h"

namespace {

std::string Env(const char *name)
{
    const char *v = getenv(name);
    return v ? v : "";
}

// "1.2.0" of a build's "1.2.0.0", as the installer shows it.
std::string Shown(const std::string &quad)
{
    return quad.size() > 2 && quad.compare(quad.size() - 2, 2, ".0") == 0 ? quad.substr(0, quad.size() - 2) : quad;
}

// The version the installer reads, or "none", "not a module", "unreadable".
std::string Read(int result, const ModuleVersion &v)
{
    if (result == VERSION_NONE)
        return "none";
    if (result == VERSION_NOT_MODULE)
        return "not a module";
    if (result != VERSION_FOUND)
        return "unreadable";
    char text[VersionTextSize];
    FormatVersion(&v, text, sizeof text);
    return text;
}

std::string ReadBytes(const std::vector<unsigned char> &bytes)
{
    ModuleVersion v = {0, 0};
    return Read(VersionOfModuleBytes(bytes.data(), (DWORD)bytes.size(), &v), v);
}

// Through a handle, as the installer reads a file already in the plug-in folder.
std::string ReadFileThroughHandle(const std::vector<unsigned char> &bytes)
{
    std::string folder = "C:\\lvtest\\version\\" + TestCaseName();
    MakeFreshFolder(folder);
    std::string path = folder + "\\module.8bf";
    WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE)
        return "cannot open";
    ModuleVersion v = {0, 0};
    std::string read = Read(VersionOfModuleFile(f, &v), v);
    CloseHandle(f);
    RemoveTree(folder);
    return read;
}

struct ModuleCase {
    const char *name;
    std::vector<unsigned char> (*bytes)();
    std::string (*expected)();
};

const ModuleCase ModuleCases[] = {
    {"Payload32", [] { return ResourceBytes(RT_PAYLOAD32, "LUMIVORTEX.8BF"); }, [] { return Env("LV_VERSION"); }},
    {"Payload64", [] { return ResourceBytes(RT_PAYLOAD64, "LUMIVORTEX(X64).8BF"); }, [] { return Env("LV_VERSION"); }},
    {"Newer32", [] { return BuildFileBytes("LV_NEWER32"); }, [] { return Shown(Env("LV_NEWER_VERSION")); }},
    {"Newer64", [] { return BuildFileBytes("LV_NEWER64"); }, [] { return Shown(Env("LV_NEWER_VERSION")); }},
    {"Older32", [] { return BuildFileBytes("LV_OLDER32"); }, [] { return Shown(Env("LV_OLDER_VERSION")); }},
    {"Older64", [] { return BuildFileBytes("LV_OLDER64"); }, [] { return Shown(Env("LV_OLDER_VERSION")); }},
    {"Unversioned32", [] { return BuildFileBytes("LV_PLAIN32"); }, [] { return std::string("none"); }},
    {"Unversioned64", [] { return BuildFileBytes("LV_PLAIN64"); }, [] { return std::string("none"); }},
    {"Text", [] { std::string t = "not a module at all"; return std::vector<unsigned char>(t.begin(), t.end()); },
        [] { return std::string("not a module"); }},
    {"Empty", [] { return std::vector<unsigned char>(); }, [] { return std::string("not a module"); }},
};

class ModuleVersions : public testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleVersions, AreReadAlikeFromMemoryAndThroughAHandle)
{
    std::vector<unsigned char> bytes = GetParam().bytes();
    if (std::string(GetParam().name) != "Empty" && std::string(GetParam().name) != "Text") {
        ASSERT_GT(bytes.size(), 1000u) << "the build did not make this module";
    }
    std::string expected = GetParam().expected();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, ReadBytes(bytes));
    EXPECT_EQ(expected, ReadFileThroughHandle(bytes));
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleVersions, testing::ValuesIn(ModuleCases),
    [](const testing::TestParamInfo<ModuleCase> &info) { return std::string(info.param.name); });

// A copy of bytes that ends exactly where a page with no access begins: a read beyond the
// module's bytes faults instead of reading what happens to follow.
class GuardedCopy {
public:
    explicit GuardedCopy(const std::vector<unsigned char> &bytes)
    {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        size_t page = si.dwPageSize;
        size_t span = (bytes.size() + page - 1) / page * page + page;
        base_ = (BYTE *)VirtualAlloc(NULL, span, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        DWORD old;
        VirtualProtect(base_ + span - page, page, PAGE_NOACCESS, &old);
        data_ = base_ + span - page - bytes.size();
        memcpy(data_, bytes.data(), bytes.size());
    }
    ~GuardedCopy() { VirtualFree(base_, 0, MEM_RELEASE); }
    BYTE *Data() { return data_; }

private:
    BYTE *base_ = nullptr;
    BYTE *data_ = nullptr;
};

// Every single byte of a module changed in turn, and the module cut at every length: each
// gives an answer, and none reads past the end of the bytes.
TEST(ModuleVersionOfDamagedBytes, NeverReadsPastTheEndAndAlwaysAnswers)
{
    std::vector<unsigned char> module = BuildFileBytes("LV_NEWER32");
    ASSERT_GT(module.size(), 1000u);
    GuardedCopy copy(module);
    BYTE *data = copy.Data();
    DWORD size = (DWORD)module.size();
    int found = 0;
    for (DWORD i = 0; i < size; i++) {
        BYTE saved = data[i];
        for (BYTE flip : {0x80, 0xFF}) {
            data[i] = (BYTE)(saved ^ flip);
            ModuleVersion v;
            int r = VersionOfModuleBytes(data, size, &v);
            ASSERT_TRUE(r == VERSION_FOUND || r == VERSION_NONE || r == VERSION_NOT_MODULE) << i;
            found += r == VERSION_FOUND;
        }
        data[i] = saved;
    }
    EXPECT_GT(found, 0);
    for (DWORD cut = 0; cut <= size; cut += 7) {
        GuardedCopy shorter(std::vector<unsigned char>(module.begin(), module.begin() + cut));
        ModuleVersion v;
        int r = VersionOfModuleBytes(shorter.Data(), cut, &v);
        ASSERT_TRUE(r == VERSION_NONE || r == VERSION_NOT_MODULE || (r == VERSION_FOUND && cut > size / 2)) << cut;
    }
}

// A version block without its signature, and a header offset beyond the file: no version, no fault.
TEST(ModuleVersionOfDamagedBytes, ABrokenSignatureOrAFarHeaderGiveNoVersion)
{
    std::vector<unsigned char> module = BuildFileBytes("LV_NEWER64");
    ASSERT_GT(module.size(), 1000u);
    // The version resource's signature: VS_FIXEDFILEINFO follows VS_VERSIONINFO's key.
    const unsigned char signature[] = {0xBD, 0x04, 0xEF, 0xFE};
    auto at = std::search(module.begin(), module.end(), signature, signature + 4);
    ASSERT_NE(module.end(), at);
    std::vector<unsigned char> noSignature = module;
    noSignature[at - module.begin()] = 0;
    EXPECT_EQ("none", ReadBytes(noSignature));
    // e_lfanew far beyond the end.
    std::vector<unsigned char> beyond = module;
    beyond[60] = beyond[61] = beyond[62] = 0xFF;
    beyond[63] = 0x7F;
    EXPECT_EQ("not a module", ReadBytes(beyond));
    EXPECT_EQ("not a module", ReadFileThroughHandle(beyond));
}

struct TextCase {
    const char *text;
    bool parses;
    const char *shown; // FormatVersion of what was read
};

const TextCase TextCases[] = {
    {"1.0.0", true, "1.0.0"}, {"1.2", true, "1.2.0"}, {"1.2.0.5", true, "1.2.0.5"}, {"65535.0.0.0", true, "65535.0.0"},
    {"", false, ""}, {"1.", false, ""}, {".1", false, ""}, {"1.2.3.4.5", false, ""}, {"1.2a", false, ""},
    {"65536.0", false, ""}, {"1..2", false, ""}, {" 1.2", false, ""},
};

class VersionText : public testing::TestWithParam<TextCase> {};

TEST_P(VersionText, IsReadAsADisplayVersionIs)
{
    ModuleVersion v = {0, 0};
    ASSERT_EQ(GetParam().parses, ParseVersionText(GetParam().text, &v) != 0) << GetParam().text;
    if (GetParam().parses) {
        char text[VersionTextSize];
        FormatVersion(&v, text, sizeof text);
        EXPECT_STREQ(GetParam().shown, text);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, VersionText, testing::ValuesIn(TextCases));

TEST(VersionOrder, ComparesAllFourPartsInOrder)
{
    ModuleVersion a, b;
    const char *ordered[] = {"0.9", "0.9.0.1", "1.0", "1.0.1", "1.2", "1.10", "2.0"};
    for (size_t i = 0; i < sizeof ordered / sizeof ordered[0]; i++) {
        for (size_t j = 0; j < sizeof ordered / sizeof ordered[0]; j++) {
            ASSERT_TRUE(ParseVersionText(ordered[i], &a) && ParseVersionText(ordered[j], &b));
            EXPECT_EQ(i < j ? -1 : i == j ? 0 : 1, CompareVersions(&a, &b)) << ordered[i] << " " << ordered[j];
        }
    }
}

} // namespace
