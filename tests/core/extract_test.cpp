// Payload extraction: file names, the skip list, presets, files written whole or not at all.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "core/logline.h"
#include "core/report_words.h"
#include "core/sha256.h"
#include "core/state.h"
#include "core/text.h"
#include "payload/extract.h"
#include "tests/support/testing.h"

namespace {

struct PrettifyCase {
    const char *resourceName;
    const char *fileName;
};

// The rows show the rewriting: each word is capitalised and the rest lowered, a word also starting
// after a digit or "(" ("X64Bit"). A single "_" becomes a space ("My Filter"), "__" is dropped and
// starts a new word, and ":" is dropped with the letters after it staying lower ("Sketchesbin",
// "A(b"). A trailing "_" or ":" is kept, but a trailing "__" is not.
const PrettifyCase PrettifyCases[] = {
    {"LUMIVORTEX.8BF", "Lumivortex.8bf"},
    {"LUMIVORTEX(X64).8BF", "Lumivortex(X64).8bf"},
    {"PRESETS__SKETCHES:BIN", "PresetsSketchesbin"},
    {"MY_FILTER.8BF", "My Filter.8bf"},
    {"PAINTER'S 3D.8BF", "Painter's 3D.8bf"},
    {"X64BIT", "X64Bit"},
    {"A:(B", "A(b"},
    {"NAME_", "Name_"},
    {"NAME:", "Name:"},
    {"", ""},
    {"A__", "A"},
    {"A__B_C", "AB C"},
    {"A__:B", "Ab"},
};

class Prettify : public testing::TestWithParam<PrettifyCase> {};

TEST_P(Prettify, GivesTheInstalledFileName)
{
    char name[PayloadNameSize];
    BufSet(name, sizeof name, GetParam().resourceName);
    // The name is rewritten in place: the returned pointer must be the buffer itself, not a copy.
    EXPECT_EQ(name, PrettifyPayloadName(name));
    EXPECT_STREQ(GetParam().fileName, name);
}

INSTANTIATE_TEST_SUITE_P(Names, Prettify, testing::ValuesIn(PrettifyCases));

TEST(PrettifyBytes, HandlesBytesAbove0x7FWithoutFault)
{
    char name[PayloadNameSize];
    // Each of the 128 high byte values appears three times around a lone "_". The rewritten name
    // must keep all nine characters, with no byte dropped or doubled, and the "_" at index 2 must
    // still become a space.
    for (int c = 0x80; c <= 0xFF; c++) {
        char raw[] = {'A', (char)c, '_', (char)c, (char)c, '.', '8', 'B', 'F', 0};
        BufSet(name, sizeof name, raw);
        PrettifyPayloadName(name);
        EXPECT_EQ(strlen(raw), strlen(name)) << c;
        EXPECT_EQ(' ', name[2]);
    }
}

// Registry keys where the preset blocks land; the fixture deletes the whole Software\Kestovan tree
// before and after each test, so values counted there come from that test alone.
const char *const PencraftKey = "Software\\Kestovan\\Pencraft";
const char *const TessalyKey = "Software\\Kestovan\\Tessaly";

// Extraction into a fresh folder of the prefix's drive, with clean registry keys.
class Extract : public testing::Test {
protected:
    // Resources are enumerated from the test program's own module. Each test case gets a fresh
    // folder whose name ends in a backslash, and that folder is set as the install target. The
    // skip list, the registry tree and the payload records all start empty.
    void SetUp() override
    {
        AppInstance = GetModuleHandleA(NULL);
        memset(SkipList, 0, sizeof SkipList);
        folder = std::string("C:\\lvtest\\extract\\") + TestCaseName() + "\\";
        MakeFreshFolder(folder);
        BufSet(ChosenFolder, sizeof ChosenFolder, folder.c_str());
        DeleteRegTree(HKEY_CURRENT_USER, "Software\\Kestovan");
        ClearPayloadRecords();
    }
    void TearDown() override
    {
        // The trailing backslash is dropped to give RemoveTree the folder's own path.
        RemoveTree(folder.substr(0, folder.size() - 1));
        DeleteRegTree(HKEY_CURRENT_USER, "Software\\Kestovan");
        memset(SkipList, 0, sizeof SkipList);
    }
    void Enumerate(int kind)
    {
        // Each resource name of the given type is passed to ExtractPayload, with the type itself
        // as the callback's parameter.
        EnumResourceNamesA(AppInstance, MAKEINTRESOURCEA(kind), ExtractPayload, kind);
    }
    std::string folder;
};

// Reads at most 4096 bytes. An empty vector means the key or the value is missing; otherwise the
// vector is cut to the size the registry reported.
std::vector<unsigned char> ReadPreset(const char *key, const char *value, DWORD *type)
{
    std::vector<unsigned char> data(4096);
    DWORD size = (DWORD)data.size();
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
        return {};
    LONG r = RegQueryValueExA(k, value, NULL, type, data.data(), &size);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS)
        return {};
    data.resize(size);
    return data;
}

// Counts the values directly under the key, or 0 when the key does not exist.
int CountValues(const char *key)
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
        return 0;
    DWORD count = 0;
    RegQueryInfoKeyA(k, NULL, NULL, NULL, NULL, NULL, NULL, &count, NULL, NULL, NULL, NULL);
    RegCloseKey(k);
    return (int)count;
}

TEST_F(Extract, WritesEachModuleUnderItsFileNameWithTheResourceBytesTwice)
{
    // The second round writes over the files of the first. It must end with the same two files,
    // the same bytes and no failure.
    for (int round = 0; round < 2; round++) {
        Enumerate(RT_PAYLOAD32);
        Enumerate(RT_PAYLOAD64);
    }
    EXPECT_EQ((std::vector<std::string>{"Lumivortex(X64).8bf", "Lumivortex.8bf"}), ListFiles(folder));
    EXPECT_EQ(ResourceBytes(RT_PAYLOAD32, "LUMIVORTEX.8BF"), ReadFileBytes(folder + "Lumivortex.8bf"));
    EXPECT_EQ(ResourceBytes(RT_PAYLOAD64, "LUMIVORTEX(X64).8BF"), ReadFileBytes(folder + "Lumivortex(X64).8bf"));
    EXPECT_EQ(0, PayloadWriteFailures);
}

struct SkipCase {
    const char *entry;
    int filesLeft;
};

class ExtractSkip : public Extract, public testing::WithParamInterface<SkipCase> {};

TEST_P(ExtractSkip, TestsThePrettifiedNameCaseSensitively)
{
    // An entry skips every payload whose rewritten name contains it, with case counted:
    // "Lumivortex" skips both modules, "(X64)" only the 64-bit one, and neither "LUMIVORTEX" (the
    // resource's own spelling) nor "lumivortex" skips any.
    AddToSkipList(GetParam().entry);
    Enumerate(RT_PAYLOAD32);
    Enumerate(RT_PAYLOAD64);
    EXPECT_EQ(GetParam().filesLeft, (int)ListFiles(folder).size());
    EXPECT_EQ(0, PayloadWriteFailures);
}

INSTANTIATE_TEST_SUITE_P(Entries, ExtractSkip,
    testing::Values(SkipCase{"Lumivortex", 0}, SkipCase{"LUMIVORTEX", 2}, SkipCase{"(X64)", 1},
        SkipCase{"lumivortex", 2}));

TEST_F(Extract, PresetSetsGoToTheRegistryBlockByBlockAndWriteNoFile)
{
    Enumerate(3100);
    EXPECT_TRUE(ListFiles(folder).empty());
    struct Set {
        const char *key, *prefix, *resource;
        int blocks, size;
    } sets[] = {
        {PencraftKey, "Portrait", "PRESETS__SKETCHES:BIN", 12, 64},
        {TessalyKey, "Bouquet", "PRESETS__BOUQUETS:BIN", 16, 128},
        {TessalyKey, "Patterns", "PRESETS__PATTERNS:BIN", 12, 128},
    };
    // Each preset resource is cut into fixed-size blocks, each written as a REG_BINARY value named
    // by the set's prefix and a two-digit count from 01. Block j is bytes j*size up to (j+1)*size:
    // "Portrait03" holds bytes 128 to 191 of the sketches.
    for (const Set &s : sets) {
        std::vector<unsigned char> all = ResourceBytes(3100, s.resource);
        for (int j = 0; j < s.blocks; j++) {
            char name[32];
            wsprintfA(name, "%s%02d", s.prefix, j + 1);
            DWORD type = 0;
            std::vector<unsigned char> expected(all.begin() + j * s.size, all.begin() + (j + 1) * s.size);
            EXPECT_EQ(expected, ReadPreset(s.key, name, &type)) << name;
            EXPECT_EQ((DWORD)REG_BINARY, type) << name;
        }
    }
    EXPECT_EQ(12, CountValues(PencraftKey));
    // Tessaly gets 16 Bouquet blocks and 12 Patterns blocks; the exact counts show that no other
    // value was written.
    EXPECT_EQ(16 + 12, CountValues(TessalyKey));
}

std::string LoggedLines; // what the log's writer was given, a line each

// Collects each line the log writer receives, so the test can count lines by their newlines.
void CollectLogLine(const char *text)
{
    LoggedLines += text;
    LoggedLines += "\n";
}

TEST_F(Extract, EachPresetBlockWrittenIsLogged)
{
    LoggedLines.clear();
    SetLogWriter(CollectLogLine);
    Enumerate(3100);
    // The writer is reset before checking, so later tests log nowhere near this string.
    SetLogWriter(NULL);
    const std::string &text = LoggedLines;
    // One line for each block written: 12 + 16 + 12 = 40, and nothing else.
    EXPECT_EQ(12 + 16 + 12, (int)std::count(text.begin(), text.end(), '\n')) << text;
    EXPECT_NE(std::string::npos, text.find("Registry value HKEY_CURRENT_USER\\Software\\Kestovan\\Pencraft\\Portrait01 written (preset block)\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("\\Tessaly\\Patterns12 written (preset block)\n")) << text;
}

TEST_F(Extract, TheFirstMarkerDecidesWhenANameHoldsTwo)
{
    // A name holding both markers keeps both after rewriting, so whether a name merely contains a
    // marker cannot choose between the sets.
    char name[PayloadNameSize] = "PRESETS__SKETCHES:BIN_PRESETS__PATTERNS:BIN";
    PrettifyPayloadName(name);
    ASSERT_TRUE(TextContains(name, "PresetsSketchesbin") && TextContains(name, "PresetsPatternsbin")) << name;
    Enumerate(3101);
    // The resource of type 3101 must then land under Pencraft only, as its 12 Sketches blocks,
    // with nothing written under Tessaly.
    EXPECT_EQ(12, CountValues(PencraftKey));
    EXPECT_EQ(0, CountValues(TessalyKey));
}

TEST_F(Extract, ASkippedPresetWritesNothing)
{
    // "Sketches" is found in "PresetsSketchesbin", so none of its 12 blocks is written, while the
    // 28 Tessaly blocks still are.
    AddToSkipList("Sketches");
    Enumerate(3100);
    EXPECT_EQ(0, CountValues(PencraftKey));
    EXPECT_EQ(28, CountValues(TessalyKey));
}

TEST_F(Extract, AShortPresetWritesOnlyItsWholeBlocks)
{
    Enumerate(3102); // 200 bytes: three whole 64-byte blocks
    // 200 bytes hold three whole 64-byte blocks (192 bytes); the last 8 bytes are not written as a
    // short block.
    EXPECT_EQ(3, CountValues(PencraftKey));
    DWORD type;
    EXPECT_EQ(64u, ReadPreset(PencraftKey, "Portrait03", &type).size());
    EXPECT_TRUE(ReadPreset(PencraftKey, "Portrait04", &type).empty());
}

TEST_F(Extract, PassesOverNumericAndOverlongNamesAndGoesOn)
{
    // ExtractPayload returns TRUE even for a numeric id, so EnumResourceNames goes on to the next
    // name.
    EXPECT_TRUE(ExtractPayload(AppInstance, MAKEINTRESOURCEA(3103), MAKEINTRESOURCEA(7), 3103));
    Enumerate(3103); // a numeric id beside MY_FILTER.8BF
    Enumerate(3104); // a 410-character name beside AFTER.8BF
    // Neither the numeric resource nor the overlong name leaves a file or counts as a failure;
    // only the names beside them are installed.
    EXPECT_EQ((std::vector<std::string>{"After.8bf", "My Filter.8bf"}), ListFiles(folder));
    EXPECT_EQ(0, PayloadWriteFailures);
}

TEST_F(Extract, AMissingResourceIsRecordedAndTheEnumerationGoesOn)
{
    char name[] = "NO_SUCH_PAYLOAD.8BF";
    // The caller's buffer is untouched, so the rewriting works on a copy.
    EXPECT_TRUE(ExtractPayload(AppInstance, MAKEINTRESOURCEA(RT_PAYLOAD32), name, RT_PAYLOAD32));
    EXPECT_STREQ("NO_SUCH_PAYLOAD.8BF", name); // the caller's name is left alone
    // ... and it is a payload that was not installed, not a success.
    ASSERT_EQ(1, PayloadRecordCount);
    // The record still carries the rewritten file name, so the report can name what was not
    // installed.
    EXPECT_STREQ("No Such Payload.8bf", PayloadRecords[0].fileName);
    EXPECT_EQ(PAYLOAD_UNREADABLE, PayloadRecords[0].outcome);
    EXPECT_EQ(1, PayloadWriteFailures);
}

TEST_F(Extract, AnUnreadableResourceKeepsNoOtherFileFromBeingInstalled)
{
    // A name starting with '#' is read as a number by FindResource: the resource that
    // the enumeration reports first can never be found; the module after it is installed.
    Enumerate(3105);
    // Records appear in the order the enumeration reports names, so the failed one comes first.
    ASSERT_EQ(2, PayloadRecordCount);
    EXPECT_EQ(PAYLOAD_UNREADABLE, PayloadRecords[0].outcome);
    EXPECT_STREQ("Lumivortex.8bf", PayloadRecords[1].fileName);
    EXPECT_EQ(PAYLOAD_INSTALLED, PayloadRecords[1].outcome);
    EXPECT_EQ(1, PayloadWriteFailures); // the install is still incomplete
    EXPECT_EQ(ResourceBytes(RT_PAYLOAD32, "LUMIVORTEX.8BF"), ReadFileBytes(folder + "Lumivortex.8bf"));
}

TEST_F(Extract, ATargetPathThatDoesNotFitIsNotWritten)
{
    // 399 characters of folder + "Lumivortex.8bf" exceed the 511-character path.
    std::string deep = folder + std::string(390 - folder.size(), 'd') + "\\";
    BufSet(ChosenFolder, sizeof ChosenFolder, deep.c_str());
    // BufSet must hold the whole folder, not cut it, or the test would not reach the too-long
    // path.
    ASSERT_EQ(deep, ChosenFolder);
    char name[] = "LUMIVORTEX.8BF";
    EXPECT_TRUE(ExtractPayload(AppInstance, MAKEINTRESOURCEA(RT_PAYLOAD32), name, RT_PAYLOAD32));
    EXPECT_EQ(1, PayloadWriteFailures);
    ASSERT_EQ(1, PayloadRecordCount);
    // A path that does not fit is its own outcome and one failure, with nothing written.
    EXPECT_EQ(PAYLOAD_PATH_TOO_LONG, PayloadRecords[0].outcome);
}

// What the uninstaller will check before it deletes an installed file: its size, the SHA-256 of
// the bytes written, and where the written file's own handle resolved (links followed).
TEST_F(Extract, AnInstalledFileIsRecordedWithItsSizeHashAndFinalPath)
{
    std::vector<unsigned char> payload = ResourceBytes(RT_PAYLOAD32, "LUMIVORTEX.8BF");
    BYTE digest[Sha256Size];
    // The digest is computed here from the resource bytes, on its own, to compare with the one the
    // extraction recorded.
    ASSERT_TRUE(Sha256Of(payload.data(), (DWORD)payload.size(), digest));
    MakeFolders(folder + "elsewhere");
    ASSERT_TRUE(MakeLink(folder + "linked", folder + "elsewhere"));
    struct Case {
        std::string chosen, final;
    } cases[] = {
        {folder, folder + "Lumivortex.8bf"},
        {folder + "linked\\", folder + "elsewhere\\Lumivortex.8bf"}, // reached through a link
    };
    for (const Case &c : cases) {
        ClearPayloadRecords();
        BufSet(ChosenFolder, sizeof ChosenFolder, c.chosen.c_str());
        Enumerate(RT_PAYLOAD32);
        ASSERT_EQ(1, PayloadRecordCount);
        const PayloadRecord &r = PayloadRecords[0];
        ASSERT_EQ(PAYLOAD_INSTALLED, r.outcome) << c.chosen;
        EXPECT_EQ(payload.size(), r.size);
        EXPECT_TRUE(r.hashed);
        EXPECT_EQ(0, memcmp(digest, r.sha256, Sha256Size));
        EXPECT_TRUE(SameTextAscii(c.final.c_str(), r.finalPath)) << r.finalPath;
    }
    // The link is removed before TearDown removes the tree.
    RemoveLink(folder + "linked");
}

// The names the new file may take beside its target before it replaces it.
std::string PartialName(const std::string &folder, int attempt)
{
    char mark[8];
    wsprintfA(mark, "~%02d", attempt);
    return folder + "Lumivortex." + mark;
}

// A file that cannot be written completely is never left behind, and an
// installed module survives a failed replacement.
TEST_F(Extract, AFileThatCannotBeCreatedLeavesTheOldModuleAndNoPartialFile)
{
    WriteFileBytes(folder + "Lumivortex.8bf", "old module");
    // A folder at each of ~00 to ~99 leaves the new file no name to be written under, so it is
    // never created.
    for (int attempt = 0; attempt < 100; attempt++) // every name the new file could take is a folder
        ASSERT_TRUE(CreateDirectoryA(PartialName(folder, attempt).c_str(), NULL));
    Enumerate(RT_PAYLOAD32);
    EXPECT_EQ(1, PayloadWriteFailures);
    std::vector<unsigned char> old = ReadFileBytes(folder + "Lumivortex.8bf");
    // The old module's bytes are unchanged, and the failure counts once.
    EXPECT_EQ("old module", std::string(old.begin(), old.end()));
}

TEST_F(Extract, FilesThatHappenToHaveThePartialNameAreNotTouched)
{
    // A user's file at ~00 and a folder at ~01: the install must write under yet another name and
    // leave the user's file as it was.
    WriteFileBytes(PartialName(folder, 0), "the user's own file");
    ASSERT_TRUE(CreateDirectoryA(PartialName(folder, 1).c_str(), NULL));
    Enumerate(RT_PAYLOAD32);
    EXPECT_EQ(0, PayloadWriteFailures);
    EXPECT_EQ(ResourceBytes(RT_PAYLOAD32, "LUMIVORTEX.8BF"), ReadFileBytes(folder + "Lumivortex.8bf"));
    std::vector<unsigned char> own = ReadFileBytes(PartialName(folder, 0));
    EXPECT_EQ("the user's own file", std::string(own.begin(), own.end()));
    // The result is only the installed module and the user's file: no other partial file remains.
    EXPECT_EQ((std::vector<std::string>{"Lumivortex.8bf", "Lumivortex.~00"}), ListFiles(folder));
}

TEST_F(Extract, ATargetOfTheLongestLegalPathIsWritten)
{
    // Folder and file name take 259 characters, the most a path may have: the file
    // written beside it must not need more.
    std::string deep = folder;
    // Folder names of at most 100 characters are added until the folder plus the 14 characters of
    // "Lumivortex.8bf" reach 259. Each step's part leaves one character for its backslash, so the
    // last step ends the folder at exactly 245 characters. A partial name such as "Lumivortex.~00"
    // is also 14 characters long, so it fits too.
    while (deep.size() + 14 < 259) {
        size_t part = 259 - 14 - deep.size() - 1; // characters of the next folder name, before its backslash
        deep += std::string(part < 100 ? part : 100, 'd') + "\\";
        // A failed CreateDirectory is caught by the FolderExists assertion on the deepest folder,
        // not here.
        CreateDirectoryA(deep.c_str(), NULL);
    }
    std::string target = deep + "Lumivortex.8bf";
    ASSERT_EQ(259u, target.size());
    ASSERT_TRUE(FolderExists(deep));
    BufSet(ChosenFolder, sizeof ChosenFolder, deep.c_str());
    Enumerate(RT_PAYLOAD32);
    ASSERT_EQ(1, PayloadRecordCount);
    EXPECT_EQ(PAYLOAD_INSTALLED, PayloadRecords[0].outcome) << PayloadRecords[0].error;
    EXPECT_EQ(ResourceBytes(RT_PAYLOAD32, "LUMIVORTEX.8BF"), ReadFileBytes(target));
}

TEST_F(Extract, AFileThatCannotReplaceItsTargetIsRemoved)
{
    // A folder stands at the target's name, so the new file cannot take its place and must be
    // deleted rather than left beside it.
    ASSERT_TRUE(CreateDirectoryA((folder + "Lumivortex.8bf").c_str(), NULL));
    Enumerate(RT_PAYLOAD32);
    EXPECT_EQ(1, PayloadWriteFailures);
    EXPECT_TRUE(ListFiles(folder).empty());
}

// What each payload file became, as the install reports it to the window.
struct OutcomeCase {
    const char *name;
    void (*prepare)(const std::string &folder); // makes the folder refuse the 32-bit module
    int outcome;
    bool oldModuleKept; // "old module" is still the file's content
};

// "Writable" installs. A folder at the target's name gives PAYLOAD_NAME_TAKEN. When every partial
// name is taken by a folder, the result is PAYLOAD_FOLDER_DENIED and the old module is kept.
const OutcomeCase OutcomeCases[] = {
    {"Writable", [](const std::string &) {}, PAYLOAD_INSTALLED, false},
    {"FolderOfTheSameName", [](const std::string &f) { CreateDirectoryA((f + "Lumivortex.8bf").c_str(), NULL); },
        PAYLOAD_NAME_TAKEN, false},
    {"PartialFileCannotBeCreated",
        [](const std::string &f) {
            WriteFileBytes(f + "Lumivortex.8bf", "old module");
            for (int attempt = 0; attempt < 100; attempt++)
                CreateDirectoryA(PartialName(f, attempt).c_str(), NULL);
        },
        PAYLOAD_FOLDER_DENIED, true},
};

class ExtractOutcome : public Extract, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(ExtractOutcome, IsRecordedWithTheFileName)
{
    GetParam().prepare(folder);
    Enumerate(RT_PAYLOAD32);
    ASSERT_EQ(1, PayloadRecordCount);
    EXPECT_STREQ("Lumivortex.8bf", PayloadRecords[0].fileName);
    EXPECT_EQ(GetParam().outcome, PayloadRecords[0].outcome);
    // Only an installed file goes without a failure; each other outcome counts exactly one.
    EXPECT_EQ(GetParam().outcome == PAYLOAD_INSTALLED ? 0 : 1, PayloadWriteFailures);
    std::vector<unsigned char> now = ReadFileBytes(folder + "Lumivortex.8bf");
    if (GetParam().oldModuleKept) {
        EXPECT_EQ("old module", std::string(now.begin(), now.end()));
    }
    // No partial file may remain at ~00; a folder that prepare placed there is allowed.
    EXPECT_FALSE(FileExists(PartialName(folder, 0)) && !FolderExists(PartialName(folder, 0)));
}

INSTANTIATE_TEST_SUITE_P(Folders, ExtractOutcome, testing::ValuesIn(OutcomeCases),
    [](const testing::TestParamInfo<OutcomeCase> &info) { return std::string(info.param.name); });

TEST_F(Extract, RecordsEveryFileOfTheInstallInOrderSkippedOnesToo)
{
    // The 64-bit module is skipped, yet it is recorded, first, because its type was enumerated
    // first; a skipped file is no failure.
    AddToSkipList("(X64)");
    Enumerate(RT_PAYLOAD64);
    Enumerate(RT_PAYLOAD32);
    ASSERT_EQ(2, PayloadRecordCount);
    EXPECT_STREQ("Lumivortex(X64).8bf", PayloadRecords[0].fileName);
    EXPECT_EQ(PAYLOAD_SKIPPED, PayloadRecords[0].outcome);
    EXPECT_STREQ("Lumivortex.8bf", PayloadRecords[1].fileName);
    EXPECT_EQ(PAYLOAD_INSTALLED, PayloadRecords[1].outcome);
    EXPECT_EQ(0, PayloadWriteFailures);
    // Clearing empties the record table, so a later install starts its report from nothing.
    ClearPayloadRecords();
    EXPECT_EQ(0, PayloadRecordCount);
}

// An older build of a module: the payload with one byte of its DOS stub changed, still loadable.
std::vector<unsigned char> OlderModule(int kind, const char *name)
{
    std::vector<unsigned char> bytes = ResourceBytes(kind, name);
    bytes[0x50] ^= 0x20; // inside "This program cannot be run in DOS mode"
    return bytes;
}

void WriteBytes(const std::string &path, const std::vector<unsigned char> &bytes)
{
    WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

// A module that a running program holds cannot be replaced: it is reported as
// in use, kept as it was, and the other files are still installed.
class ExtractHeld : public Extract {
protected:
    // The holds are released first, so that nothing in the folder is held when the base class
    // removes its tree.
    void TearDown() override
    {
        LetGo();
        Extract::TearDown();
    }
    // Each handle is reset after release, so a second call, such as TearDown after a test's own
    // LetGo, releases nothing twice.
    void LetGo()
    {
        if (module)
            FreeLibrary(module);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        if (stream)
            fclose(stream);
        module = 0;
        file = INVALID_HANDLE_VALUE;
        stream = 0;
    }
    HMODULE module = 0;
    HANDLE file = INVALID_HANDLE_VALUE;
    FILE *stream = 0;
};

TEST_F(ExtractHeld, ALoadedOlderModuleIsInUseAndKept)
{
    std::string held = folder + "Lumivortex.8bf";
    std::vector<unsigned char> older = OlderModule(RT_PAYLOAD32, "LUMIVORTEX.8BF");
    WriteBytes(held, older);
    module = LoadLibraryA(held.c_str());
    ASSERT_TRUE(module) << GetLastError();
    // The 64-bit module is enumerated first and installs, showing that one held file does not stop
    // the others.
    Enumerate(RT_PAYLOAD64);
    Enumerate(RT_PAYLOAD32);
    ASSERT_EQ(2, PayloadRecordCount);
    EXPECT_EQ(PAYLOAD_INSTALLED, PayloadRecords[0].outcome);
    EXPECT_EQ(PAYLOAD_IN_USE, PayloadRecords[1].outcome);
    EXPECT_STREQ("Lumivortex.8bf", PayloadRecords[1].fileName);
    EXPECT_STREQ("", PayloadRecords[1].usedBy); // Wine's Restart Manager names no program
    EXPECT_EQ(1, PayloadWriteFailures);
    EXPECT_EQ(older, ReadFileBytes(held));
    EXPECT_EQ(ResourceBytes(RT_PAYLOAD64, "LUMIVORTEX(X64).8BF"), ReadFileBytes(folder + "Lumivortex(X64).8bf"));
    EXPECT_EQ((std::vector<std::string>{"Lumivortex(X64).8bf", "Lumivortex.8bf"}), ListFiles(folder)); // no partial file

    // Once the program lets go, the same install replaces it.
    FreeLibrary(module);
    // Cleared so that TearDown does not free the module a second time.
    module = 0;
    ClearPayloadRecords();
    Enumerate(RT_PAYLOAD32);
    EXPECT_EQ(PAYLOAD_INSTALLED, PayloadRecords[0].outcome);
    EXPECT_EQ(ResourceBytes(RT_PAYLOAD32, "LUMIVORTEX.8BF"), ReadFileBytes(held));
}

TEST_F(ExtractHeld, ALoadedModuleThatIsAlreadyThisBuildCountsAsInstalled)
{
    std::string held = folder + "Lumivortex.8bf";
    WriteBytes(held, ResourceBytes(RT_PAYLOAD32, "LUMIVORTEX.8BF"));
    // The loaded file already holds this build's bytes, so there is nothing to replace: it counts
    // as installed, with no failure and no partial file.
    module = LoadLibraryA(held.c_str());
    ASSERT_TRUE(module) << GetLastError();
    Enumerate(RT_PAYLOAD32);
    ASSERT_EQ(1, PayloadRecordCount);
    EXPECT_EQ(PAYLOAD_INSTALLED, PayloadRecords[0].outcome);
    EXPECT_EQ(0, PayloadWriteFailures);
    EXPECT_EQ((std::vector<std::string>{"Lumivortex.8bf"}), ListFiles(folder));
}

// The ways an editor may hold a 64-bit module that this 32-bit installer cannot load:
// each keeps the file from being replaced, and each is "in use", not a matter of rights.
struct HolderCase {
    const char *name;
    // Takes one kind of hold on path and stores it in the one output that kind uses, so LetGo can
    // release it; returns false when the hold could not be taken.
    bool (*hold)(const std::string &path, HANDLE *file, FILE **stream, HMODULE *module);
};

// Each open shares less than deletion needs. Even a handle sharing both reading and writing, but
// not deleting, must block the replacement.
const HolderCase HolderCases[] = {
    {"OpenWithoutSharing",
        [](const std::string &path, HANDLE *file, FILE **, HMODULE *) {
            *file = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
            return *file != INVALID_HANDLE_VALUE;
        }},
    {"OpenSharingOnlyReading",
        [](const std::string &path, HANDLE *file, FILE **, HMODULE *) {
            *file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
            return *file != INVALID_HANDLE_VALUE;
        }},
    {"OpenSharingReadingAndWritingButNotDeleting",
        [](const std::string &path, HANDLE *file, FILE **, HMODULE *) {
            *file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
            return *file != INVALID_HANDLE_VALUE;
        }},
    {"OpenByTheCRuntimeForReading",
        [](const std::string &path, HANDLE *, FILE **stream, HMODULE *) {
            *stream = fopen(path.c_str(), "rb");
            return *stream != NULL;
        }},
    {"MappedAsADataFile",
        [](const std::string &path, HANDLE *, FILE **, HMODULE *module) {
            *module = LoadLibraryExA(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
            return *module != NULL;
        }},
};

class ExtractHeldBy : public ExtractHeld, public testing::WithParamInterface<HolderCase> {};

TEST_P(ExtractHeldBy, IsInUseAndKeptUntilLetGo)
{
    std::string held = folder + "Lumivortex(X64).8bf";
    std::vector<unsigned char> older = OlderModule(RT_PAYLOAD64, "LUMIVORTEX(X64).8BF");
    WriteBytes(held, older);
    ASSERT_TRUE(GetParam().hold(held, &file, &stream, &module)) << GetLastError();
    Enumerate(RT_PAYLOAD64);
    ASSERT_EQ(1, PayloadRecordCount);
    EXPECT_EQ(PAYLOAD_IN_USE, PayloadRecords[0].outcome) << PayloadRecords[0].error;
    // The hold is released before the checks, so the second enumeration below can replace the
    // file.
    LetGo();
    EXPECT_EQ(older, ReadFileBytes(held));
    EXPECT_EQ((std::vector<std::string>{"Lumivortex(X64).8bf"}), ListFiles(folder));

    ClearPayloadRecords();
    Enumerate(RT_PAYLOAD64);
    EXPECT_EQ(PAYLOAD_INSTALLED, PayloadRecords[0].outcome);
    EXPECT_EQ(ResourceBytes(RT_PAYLOAD64, "LUMIVORTEX(X64).8BF"), ReadFileBytes(held));
}

INSTANTIATE_TEST_SUITE_P(Holders, ExtractHeldBy, testing::ValuesIn(HolderCases),
    [](const testing::TestParamInfo<HolderCase> &info) { return std::string(info.param.name); });

TEST_F(Extract, AReadOnlyModuleIsNotTakenForOneInUse)
{
    std::string target = folder + "Lumivortex.8bf";
    WriteFileBytes(target, "old module");
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    Enumerate(RT_PAYLOAD32);
    ASSERT_EQ(1, PayloadRecordCount);
    // Replacing a read-only file is refused on Windows; where it is allowed the module is installed.
    EXPECT_NE(PAYLOAD_IN_USE, PayloadRecords[0].outcome);
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace

namespace {

// What an install does with a module already in the folder, by its version against ours.
struct ExistingCase {
    const char *name;
    std::vector<unsigned char> (*existing)();
    int allowDowngrade;  // /ALLOWDOWNGRADE
    // With -1 no question callback is set, so nobody can be asked.
    int answer;          // -1: no window (nobody to ask); 0: the user answers No; 1: Yes
    int outcome;
    int kind;            // ExistingFile
    bool replaced;       // the file holds our payload afterwards
    // Only the start of the outcome text is given in some rows, and the test checks it as a
    // prefix.
    const char *words;   // what the report and the log say after the file name ("%N": newer, "%O": older)
};

std::vector<unsigned char> Ours()
{
    return ResourceBytes(RT_PAYLOAD32, "LUMIVORTEX.8BF");
}

// The same version with other bytes, an unversioned module and a non-module file are all replaced.
// A newer module is kept unless the user says Yes or downgrading is allowed. Identical bytes are
// left as they are and count as installed.
const ExistingCase ExistingCases[] = {
    {"NewerKeptWithoutAWindow", [] { return BuildFileBytes("LV_NEWER32"); }, 0, -1, PAYLOAD_KEPT_NEWER, EXISTING_NEWER,
        false, " was kept: the version already there (%N) is newer than this setup's (%V)."},
    {"NewerKeptWhenTheUserSaysNo", [] { return BuildFileBytes("LV_NEWER32"); }, 0, 0, PAYLOAD_KEPT_NEWER, EXISTING_NEWER,
        false, " was kept: the version already there (%N) is newer"},
    {"NewerReplacedWhenTheUserSaysYes", [] { return BuildFileBytes("LV_NEWER32"); }, 0, 1, PAYLOAD_INSTALLED,
        EXISTING_NEWER, true, " was installed, as asked, in place of the newer version %N."},
    {"NewerReplacedWhenDowngradeIsAllowed", [] { return BuildFileBytes("LV_NEWER32"); }, 1, -1, PAYLOAD_INSTALLED,
        EXISTING_NEWER, true, " was installed, as asked, in place of the newer version %N."},
    {"OlderReplaced", [] { return BuildFileBytes("LV_OLDER32"); }, 0, -1, PAYLOAD_INSTALLED, EXISTING_OLDER, true,
        " was installed in place of the older version %O."},
    {"SameVersionWithOtherBytesReplaced",
        [] {
            std::vector<unsigned char> b = Ours();
            b[0x50] ^= 0x20; // inside the DOS stub: the version resource is untouched
            return b;
        },
        0, -1, PAYLOAD_INSTALLED, EXISTING_SAME_VERSION, true,
        " was installed in place of a file of the same version (%V) with other contents."},
    {"UnversionedReplaced", [] { return BuildFileBytes("LV_PLAIN32"); }, 0, -1, PAYLOAD_INSTALLED, EXISTING_UNVERSIONED,
        true, " was installed in place of a file without version information."},
    {"NotAModuleReplaced", [] { std::string t = "old module"; return std::vector<unsigned char>(t.begin(), t.end()); },
        0, -1, PAYLOAD_INSTALLED, EXISTING_UNVERSIONED, true, " was installed in place of a file without version"},
    {"TheSameFileIsLeftAlone", Ours, 0, 1, PAYLOAD_INSTALLED, EXISTING_SAME_BYTES, true,
        " was installed already: the same file is in place; nothing was written."},
};

int Answer = -1;            // what the stand-in user answers
std::string AskedAbout;     // what the question named: file, found, ours

// Records what the question named, joined by spaces, and gives the answer the case chose.
int AnswerQuestion(const char *fileName, const char *found, const char *ours)
{
    AskedAbout = std::string(fileName) + " " + found + " " + ours;
    return Answer;
}

std::string Expand(std::string words)
{
    struct {
        const char *mark;
        std::string version;
    } marks[] = {{"%N", getenv("LV_NEWER_VERSION")}, {"%O", getenv("LV_OLDER_VERSION")}, {"%V", getenv("LV_VERSION")}};
    for (auto &m : marks) {
        if (std::count(m.version.begin(), m.version.end(), '.') == 3 && m.version.compare(m.version.size() - 2, 2, ".0") == 0)
            m.version.resize(m.version.size() - 2); // "1.2.0.0" is shown as "1.2.0"
        // Every occurrence is replaced; 2 is the length of each mark.
        for (size_t at; (at = words.find(m.mark)) != std::string::npos;)
            words.replace(at, 2, m.version);
    }
    return words;
}

class ExtractOverExisting : public Extract, public testing::WithParamInterface<ExistingCase> {
protected:
    void TearDown() override
    {
        // Both are globals read by extraction, so they are reset: later tests must start with
        // downgrades refused and no question callback.
        AllowDowngrade = 0;
        AskToReplaceNewer = NULL;
        Extract::TearDown();
    }
};

TEST_P(ExtractOverExisting, KeepsOnlyANewerModuleAndSaysWhatWasThere)
{
    const ExistingCase &c = GetParam();
    std::string target = folder + "Lumivortex.8bf";
    std::vector<unsigned char> before = c.existing();
    ASSERT_GT(before.size(), 5u);
    WriteBytes(target, before);
    // An old time stamp shows whether the file was written again.
    FILETIME old = {0x12345678, 0x01C00000};
    HANDLE h = CreateFileA(target.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_TRUE(SetFileTime(h, NULL, NULL, &old));
    CloseHandle(h);
    AllowDowngrade = c.allowDowngrade;
    Answer = c.answer;
    AskedAbout = "";
    AskToReplaceNewer = c.answer < 0 ? NULL : AnswerQuestion;

    Enumerate(RT_PAYLOAD32);
    ASSERT_EQ(1, PayloadRecordCount);
    const PayloadRecord &r = PayloadRecords[0];
    EXPECT_EQ(c.outcome, r.outcome);
    EXPECT_EQ(c.kind, r.existing);
    // Not even a kept newer module counts as a failure to write.
    EXPECT_EQ(0, PayloadWriteFailures) << "keeping a newer module is no failure to write";
    EXPECT_EQ(c.replaced ? Ours() : before, ReadFileBytes(target));
    EXPECT_EQ((std::vector<std::string>{"Lumivortex.8bf"}), ListFiles(folder)) << "no partial file left";
    WIN32_FILE_ATTRIBUTE_DATA now;
    ASSERT_TRUE(GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &now));
    bool untouched = CompareFileTime(&now.ftLastWriteTime, &old) == 0;
    // The file is left untouched when it is kept, and also when its bytes already match ours,
    // since nothing is written then.
    EXPECT_EQ(!c.replaced || c.kind == EXISTING_SAME_BYTES, untouched);
    // Only a newer module, and only when nothing else decides, is asked about.
    bool asked = c.kind == EXISTING_NEWER && c.answer >= 0 && !c.allowDowngrade;
    EXPECT_EQ(asked ? Expand("Lumivortex.8bf %N %V") : "", AskedAbout);

    char words[1024] = "";
    AppendOutcome(words, sizeof words, &r);
    // The expanded words must begin the outcome text that AppendOutcome produces for the record.
    EXPECT_EQ(0u, std::string(words).find(Expand(c.words))) << words;
}

INSTANTIATE_TEST_SUITE_P(Versions, ExtractOverExisting, testing::ValuesIn(ExistingCases),
    [](const testing::TestParamInfo<ExistingCase> &info) { return std::string(info.param.name); });

} // namespace
