// End to end: the real LumivortexSetup.exe on a seeded machine, driven by real input.
#include <gtest/gtest.h>

#include <exdisp.h>
#include <oleacc.h>
#include <shlobj.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/mainwindow/a11y_reader.h"
#include "tests/mainwindow/driver.h"
#include "tests/mainwindow/machine.h"
#include "tests/support/testing.h"

namespace {

const char *const Browse = "******** BROWSE ********";

// Client positions of the installer's layout.
const POINT InstallButton = {475 + 30, 299 + 9};
const POINT FinishButton = {535 + 30, 299 + 9};
const POINT CheckBox = {290 + 6, 100 + 6};
const POINT Badge32 = {480, 236};
const POINT Badge64 = {510, 236};
const POINT Link = {458 + 4, 20 + 5};
const RECT HintLine = {20, 301, 451, 320};
const RECT LinkBox = {440, 10, 600, 44}; // the link's text and a margin; nothing else is drawn there

class E2E : public SeededMachine {
protected:
    bool Shows(const Capture &cap, int id, POINT at)
    {
        return CountMismatches(cap, LoadBitmapPixels(art, id), at.x, at.y) == 0;
    }
    // A hidden element leaves the background there.
    bool ShowsBackground(const Capture &cap, int id, POINT at)
    {
        Capture element = LoadBitmapPixels(art, id);
        Capture background = LoadBitmapPixels(art, 222);
        for (int j = 0; j < element.height; j++)
            for (int i = 0; i < element.width; i++)
                if (cap.At(at.x + i, at.y + j) != background.At(at.x + i, at.y + j))
                    return false;
        return true;
    }
    // The finish screen as it must look: the background, the link as the choosing
    // screen showed it, then the finish picture and the FINISH button with white transparent.
    Capture FinishScreen(const Capture &choosing)
    {
        Capture screen = LoadBitmapPixels(art, 222);
        for (int y = LinkBox.top; y < LinkBox.bottom; y++)
            for (int x = LinkBox.left; x < LinkBox.right; x++)
                screen.pixels[y * screen.width + x] = choosing.At(x, y);
        Overlay(screen, LoadBitmapPixels(art, 213), 0, 0);
        Overlay(screen, LoadBitmapPixels(art, 220), 535, 299);
        return screen;
    }
    static void Overlay(Capture &screen, const Capture &element, int x, int y)
    {
        for (int j = 0; j < element.height; j++)
            for (int i = 0; i < element.width; i++)
                if (element.At(i, j) != 0xFFFFFF)
                    screen.pixels[(y + j) * screen.width + x + i] = element.At(i, j);
    }
    // Pixels that differ; -1 when the sizes differ.
    static int CountScreenMismatches(const Capture &cap, const Capture &expected)
    {
        int bad = 0;
        for (size_t i = 0; i < cap.pixels.size() && i < expected.pixels.size(); i++)
            bad += cap.pixels[i] != expected.pixels[i];
        return cap.pixels.size() == expected.pixels.size() ? bad : -1;
    }
    // The same, saving both pictures as artifacts when any pixel differs.
    int ScreenMismatches(const Capture &cap, const Capture &expected)
    {
        int bad = CountScreenMismatches(cap, expected);
        if (bad) {
            cap.SaveBmp(WindowsPath(artifacts + "/mismatch-screen.bmp"));
            expected.SaveBmp(WindowsPath(artifacts + "/mismatch-expected.bmp"));
        }
        return bad;
    }
    // Clicks INSTALL, waits for the installer's report, saves it as an artifact, closes it
    // with OK and returns its text ("" when none came).
    std::string InstallAndReadReport(const InstallerProcess &p, const std::string &artifact)
    {
        p.Click(InstallButton.x, InstallButton.y);
        HWND box = 0;
        if (!WaitFor([&] { return (box = p.FindWindowTitled("Lumivortex Setup")) != 0; }, 5000))
            return "";
        Sleep(300);
        GrabWindow(box).SaveBmp(WindowsPath(artifacts + "/" + artifact + ".bmp"));
        std::string text = MessageBoxText(box);
        SendMessageA(box, WM_COMMAND, IDOK, 0);
        WaitFor([&] { return !IsWindow(box); }, 3000);
        Sleep(300);
        return text;
    }
    // The module this system's editor runs, in an older build (another byte in its DOS
    // stub), placed in folder as an earlier install left it. Returns its path.
    std::string PlaceOlderModule(const std::string &folder, std::vector<unsigned char> *payload,
                                 std::vector<unsigned char> *older)
    {
        bool win64 = InWin64Prefix();
        *payload = win64 ? Payload(3001, "LUMIVORTEX(X64).8BF") : Payload(3000, "LUMIVORTEX.8BF");
        *older = *payload;
        (*older)[0x50] ^= 0x20;
        std::string held = folder + HeldName();
        WriteFileBytes(held, std::string(older->begin(), older->end()));
        return held;
    }
    // On 64-bit Windows the 64-bit editor holds the 64-bit module; on 32-bit Windows the 32-bit one.
    static const char *HeldName() { return InWin64Prefix() ? "Lumivortex(X64).8bf" : "Lumivortex.8bf"; }
};


struct Editor {
    HKEY root;
    const char *key;
    const char *value;
    const char *data;   // what the registry holds
    const char *folder; // folder to create
    bool only64;        // in the 64-bit view only: absent on 32-bit Windows
    REGSAM view;
};

// Photoshop in both views (one folder in both, one 64-bit only, one x86 only),
// Paint Shop Pro, the Fireworks App Paths entry and the PI3.Image open command.
const char *const PF = "C:\\Program Files\\Lvtest Editors";
const char *const PF86 = "C:\\Program Files (x86)\\Lvtest Editors";

TEST_F(E2E, ListsEveryEditorInScanOrderWithTheRightBadges)
{
    bool win64 = InWin64Prefix();
    std::string ps5 = std::string(PF) + "\\Photoshop CS5\\Plug-ins";
    std::string ps2024 = std::string(PF) + "\\Photoshop 2024 (64 Bit)\\Plug-ins";
    std::string ps4 = std::string(PF86) + "\\Photoshop CS4\\Plug-ins";
    std::string psp = std::string(PF) + "\\Corel\\Paint Shop Pro X2\\PlugIns";
    std::string fw = std::string(PF) + "\\Fireworks 8";
    std::string pi = std::string(PF) + "\\Ulead PhotoImpact";
    for (const std::string &f : {ps5, ps2024, ps4, psp, fw + "\\plug-ins", pi + "\\Plugin"})
        MakeFolders(f);
    if (win64) {
        SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Adobe\\Photoshop\\12.0", "PluginPath", ps5 + "\\", View64);
        SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Adobe\\Photoshop\\13.0", "PluginPath", ps2024, View64);
    }
    SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Adobe\\Photoshop\\11.0", "PluginPath", ps4);
    SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Adobe\\Photoshop\\12.0", "PluginPath", ps5);
    SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corel\\Paint Shop Pro\\X2", "PluginFolder", psp);
    SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\fireworks.exe", "", fw + "\\Fireworks.exe");
    SetString(HKEY_CLASSES_ROOT, "PI3.Image\\shell\\open\\command", "", "\"" + pi + "\\iedit.exe\" \"%1\"");

    std::vector<std::string> expected;
    if (win64) {
        expected = {"C:\\Program Files\\Lvtest Editors\\Photoshop Cs5\\Plug-Ins\\Kestovan\\",
            "C:\\Program Files\\Lvtest Editors\\Photoshop 2024 (64 Bit)\\Plug-Ins\\Kestovan\\",
            "C:\\Program Files (X86)\\Lvtest Editors\\Photoshop Cs4\\Plug-Ins\\Kestovan\\"};
    } else {
        expected = {"C:\\Program Files (X86)\\Lvtest Editors\\Photoshop Cs4\\Plug-Ins\\Kestovan\\",
            "C:\\Program Files\\Lvtest Editors\\Photoshop Cs5\\Plug-Ins\\Kestovan\\"};
    }
    for (const char *e : {"C:\\Program Files\\Lvtest Editors\\Corel\\Paint Shop Pro X2\\Plugins\\Kestovan\\",
             "C:\\Program Files\\Lvtest Editors\\Fireworks 8\\Plug-Ins\\Kestovan\\",
             "C:\\Program Files\\Lvtest Editors\\Ulead Photoimpact\\Plugin\\Kestovan\\", Browse})
        expected.push_back(e);

    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    EXPECT_EQ(expected, p.ListEntries());
    EXPECT_EQ(0, p.ListSelection());
    Screenshot(p, "choose-editors");

    // The badges show the builds each folder gets.
    for (int i = 0; i < (int)expected.size() - 1; i++) {
        if (i > 0)
            p.Choose(i);
        ASSERT_EQ(i, p.ListSelection());
        const std::string &entry = expected[i];
        bool want64 = win64 && entry.find("86)") == std::string::npos;
        bool want32 = !win64 || entry.find("(64") == std::string::npos;
        Capture cap = p.Grab();
        EXPECT_EQ(want32, Shows(cap, 224, Badge32)) << entry;
        EXPECT_EQ(want64, Shows(cap, 225, Badge64)) << entry;
        EXPECT_EQ(!want32, ShowsBackground(cap, 224, Badge32)) << entry;
        EXPECT_EQ(!want64, ShowsBackground(cap, 225, Badge64)) << entry;
        if (entry.find("(64") != std::string::npos)
            Screenshot(p, "choose-64bit-folder");
    }
    p.Key(VK_ESCAPE);
    DWORD code = 1;
    EXPECT_TRUE(p.WaitForExit(5000, &code));
    EXPECT_EQ(1602u, code); // closed without installing: cancelled by the user
}

enum CloseBy { ByFinishButton, ByEscape, ByEnter };

class E2EInstall : public E2E, public testing::WithParamInterface<CloseBy> {};

TEST_P(E2EInstall, WritesTheModulesIntoTheVendorFolderThenFinishes)
{
    std::string entry = SeedOneEditor();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    ASSERT_EQ((std::vector<std::string>{entry, Browse}), p.ListEntries());
    p.MoveTo(100, 150); // away from every element: no hint, no hover look
    Capture choosing = p.Grab();
    p.Click(InstallButton.x, InstallButton.y);

    std::string folder = std::string(Root) + "\\Editor\\Plug-ins\\Kestovan\\";
    std::vector<std::string> files = {"Lumivortex.8bf"};
    if (InWin64Prefix())
        files = {"Lumivortex(X64).8bf", "Lumivortex.8bf"};
    ASSERT_TRUE(WaitFor([&] { return ListFiles(folder) == files; }, 5000));
    EXPECT_EQ(Payload(3000, "LUMIVORTEX.8BF"), ReadFileBytes(folder + "Lumivortex.8bf"));
    if (InWin64Prefix())
        EXPECT_EQ(Payload(3001, "LUMIVORTEX(X64).8BF"), ReadFileBytes(folder + "Lumivortex(X64).8bf"));

    // The finish screen, exactly: the finish picture, FINISH and the link over the background.
    // The finish picture is copied pixel by pixel: wait for the paint cycle to end.
    ASSERT_TRUE(WaitFor([&] { return Shows(p.Grab(), 220, {535, 299}); }, 5000));
    Capture expected = FinishScreen(choosing);
    WaitFor([&] { return CountScreenMismatches(p.Grab(), expected) == 0; }, 5000);
    EXPECT_EQ(0, ScreenMismatches(p.Grab(), expected));
    // What the choosing screen had neither draws nor responds: the check box, the badges' hints.
    p.Click(CheckBox.x, CheckBox.y);
    p.MoveTo(Badge32.x + 10, Badge32.y + 9);
    p.MoveTo(Badge64.x + 10, Badge64.y + 9);
    Sleep(300);
    EXPECT_EQ(0, ScreenMismatches(p.Grab(), expected));
    EXPECT_TRUE(p.Running());
    p.MoveTo(InstallButton.x, InstallButton.y);
    RECT list;
    GetWindowRect(p.List(), &list);
    POINT top = {list.left, list.top};
    ScreenToClient(p.Window(), &top);
    EXPECT_GE(top.y, 320);
    if (GetParam() == ByFinishButton)
        Screenshot(p, "finish");

    switch (GetParam()) {
    case ByFinishButton: p.Click(FinishButton.x, FinishButton.y); break;
    case ByEscape: p.Key(VK_ESCAPE); break;
    case ByEnter: p.Key(VK_RETURN); break;
    }
    DWORD code = 1;
    EXPECT_TRUE(p.WaitForExit(5000, &code));
    EXPECT_EQ(0u, code);
}

INSTANTIATE_TEST_SUITE_P(Close, E2EInstall, testing::Values(ByFinishButton, ByEscape, ByEnter));

TEST_F(E2E, UntickingThePluginHidesInstallAndEnterDoesNothing)
{
    SeedOneEditor();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    ASSERT_TRUE(Shows(p.Grab(), 219, {475, 299}));
    p.Click(CheckBox.x, CheckBox.y);
    ASSERT_TRUE(WaitFor([&] { return ShowsBackground(p.Grab(), 219, {475, 299}); }, 3000));
    Screenshot(p, "unticked");
    p.Key(VK_RETURN);
    Sleep(500);
    EXPECT_TRUE(p.Running());
    EXPECT_FALSE(FolderExists(std::string(Root) + "\\Editor\\Plug-ins\\Kestovan"));
    p.Click(CheckBox.x, CheckBox.y); // ticked again: INSTALL is back
    EXPECT_TRUE(WaitFor([&] { return Shows(p.Grab(), 219, {475, 299}); }, 3000));
}

TEST_F(E2E, AnEmptyMachineOffersOnlyBrowseAndInstallDoesNothing)
{
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    EXPECT_EQ((std::vector<std::string>{Browse}), p.ListEntries());
    Capture cap = p.Grab();
    EXPECT_TRUE(Shows(cap, 224, Badge32));
    EXPECT_EQ(InWin64Prefix(), Shows(cap, 225, Badge64));
    p.Click(InstallButton.x, InstallButton.y);
    Sleep(500);
    EXPECT_TRUE(p.Running());
    EXPECT_FALSE(p.FindWindowTitled("Lumivortex Setup")); // nothing was chosen: nothing to report
    cap = p.Grab();
    EXPECT_TRUE(Shows(cap, 219, {475, 299})); // still choosing
    EXPECT_TRUE(Shows(cap, 203, {537, 299}));
    Screenshot(p, "choose-empty");
}

// The browser's own window: select a folder in it and press OK, or cancel.
bool BrowseTo(const InstallerProcess &p, const std::string &folder)
{
    HWND browser = 0;
    if (!WaitFor([&] { return (browser = p.FindWindowTitled("Browse for Folder")) != 0; }, 5000))
        return false;
    Sleep(300);
    if (folder.empty())
        return SendMessageA(GetDlgItem(browser, IDCANCEL), BM_CLICK, 0, 0), true;
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, p.Pid());
    void *remote = VirtualAllocEx(process, NULL, folder.size() + 1, MEM_COMMIT, PAGE_READWRITE);
    WriteProcessMemory(process, remote, folder.c_str(), folder.size() + 1, NULL);
    // The very first selection right after the window appears can be lost: repeat it.
    for (int i = 0; i < 3; i++) {
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, (LPARAM)remote);
        Sleep(200);
    }
    SendMessageA(GetDlgItem(browser, IDOK), BM_CLICK, 0, 0);
    Sleep(300);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return true;
}

TEST_F(E2E, BrowsingListsOneChosenFolderAndCancellingReturnsToTheFirst)
{
    std::string entry = SeedOneEditor();
    std::string first = std::string(Root) + "\\Browsed\\Plug-ins";
    std::string second = std::string(Root) + "\\Other Host";
    MakeFolders(first);
    MakeFolders(second);
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());

    p.Choose(1); // BROWSE
    HWND browser = 0;
    ASSERT_TRUE(WaitFor([&] { return (browser = p.FindWindowTitled("Browse for Folder")) != 0; }, 5000));
    Sleep(500);
    GrabWindow(browser).SaveBmp(WindowsPath(artifacts + "/browser.bmp"));
    ASSERT_TRUE(BrowseTo(p, first));
    ASSERT_TRUE(WaitFor([&] { return p.ListEntries().size() == 3; }, 3000));
    EXPECT_EQ((std::vector<std::string>{entry, first + "\\", Browse}), p.ListEntries());
    EXPECT_EQ(1, p.ListSelection());

    p.Choose(2); // BROWSE again
    ASSERT_TRUE(BrowseTo(p, second));
    ASSERT_TRUE(WaitFor([&] { return p.ListEntries()[1] == second + "\\"; }, 3000));
    EXPECT_EQ((std::vector<std::string>{entry, second + "\\", Browse}), p.ListEntries());
    EXPECT_EQ(1, p.ListSelection());

    p.Choose(2);
    ASSERT_TRUE(BrowseTo(p, "")); // cancel
    ASSERT_TRUE(WaitFor([&] { return p.ListSelection() == 0; }, 3000));
    EXPECT_EQ(3u, p.ListEntries().size());
}

TEST_F(E2E, ASecondCopyEndsAtOnceWhileTheFirstRuns)
{
    InstallerProcess first(InstallerPath());
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(first.WaitForMainWindow());
    InstallerProcess second(InstallerPath());
    ASSERT_TRUE(second.Start());
    DWORD code = 1;
    EXPECT_TRUE(second.WaitForExit(5000, &code));
    EXPECT_EQ(1618u, code); // another install runs: not a success a script could take for an install
    EXPECT_TRUE(first.Running());
    first.Key(VK_ESCAPE);
    EXPECT_TRUE(first.WaitForExit(5000, &code));
    // After the first has closed, a new copy runs normally.
    InstallerProcess third(InstallerPath());
    ASSERT_TRUE(third.Start());
    EXPECT_TRUE(third.WaitForMainWindow());
}

TEST_F(E2E, HoveringABadgeShowsItsHint)
{
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    p.MoveTo(100, 150);
    int before = WhitePixels(p.Grab(), HintLine);
    p.MoveTo(Badge32.x + 10, Badge32.y + 9);
    ASSERT_TRUE(WaitFor([&] { return WhitePixels(p.Grab(), HintLine) > before + 50; }, 3000));
    Screenshot(p, "hint");
    p.MoveTo(100, 150);
    EXPECT_TRUE(WaitFor([&] { return WhitePixels(p.Grab(), HintLine) == before; }, 3000));
}

// FNV-1a over a screen's pixels, row by row.
unsigned long long ScreenHash(const Capture &cap)
{
    unsigned long long h = 1469598103934665603ull;
    for (DWORD p : cap.pixels)
        for (int i = 0; i < 3; i++) {
            h ^= (p >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

// What a mouse user sees must not change when the installer serves keyboard and screen-reader
// users too: the choosing screen, the hint line and the finish screen, hashed as the installer
// drew them before it had a focus ring (recorded from that build, e8583d7).
// A deliberate change of the art or the fonts changes them: then take the new values from the
// failure message after looking at the saved screens.
TEST_F(E2E, AMouseUsersScreensAreAsBefore)
{
    struct Expected {
        unsigned long long choosing, hint, finish;
    };
    const Expected win64 = {15005430750948251344ull, 11412086246931432562ull, 16514159991621354466ull};
    const Expected win32 = {16045100068343507633ull, 9932549133595078355ull, 16514159991621354466ull};
    const Expected &want = InWin64Prefix() ? win64 : win32;

    SeedOneEditor();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    p.MoveTo(100, 150);
    Sleep(300);
    Capture choosing = p.Grab();
    choosing.SaveBmp(WindowsPath(artifacts + "/mouse-choosing.bmp"));
    EXPECT_EQ(want.choosing, ScreenHash(choosing)) << "choosing screen changed: see mouse-choosing.bmp";

    p.MoveTo(Badge32.x + 10, Badge32.y + 9);
    ASSERT_TRUE(WaitFor([&] { return WhitePixels(p.Grab(), HintLine) > 50; }, 3000));
    Sleep(200);
    Capture hint = p.Grab();
    hint.SaveBmp(WindowsPath(artifacts + "/mouse-hint.bmp"));
    EXPECT_EQ(want.hint, ScreenHash(hint)) << "hint screen changed: see mouse-hint.bmp";

    p.MoveTo(100, 150);
    p.Click(InstallButton.x, InstallButton.y);
    p.MoveTo(100, 150);
    Capture expected = FinishScreen(choosing);
    ASSERT_TRUE(WaitFor([&] { return CountScreenMismatches(p.Grab(), expected) == 0; }, 8000));
    Capture finish = p.Grab();
    finish.SaveBmp(WindowsPath(artifacts + "/mouse-finish.bmp"));
    EXPECT_EQ(want.finish, ScreenHash(finish)) << "finish screen changed: see mouse-finish.bmp";
}

TEST_F(E2E, TheLinkOpensTheHelpPage)
{
    std::string record = std::string(Root) + "\\opened.txt";
    RecordedBrowser browser(record);
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    // Wine's desktop process offers the shell's window list a moment after it starts; on a
    // loaded machine (the other prefix being made beside it) that moment has taken over 15 s.
    ASSERT_TRUE(WaitFor(DesktopShellRuns, 60000)) << "no desktop shell in this prefix";
    p.Click(Link.x, Link.y);
    ASSERT_TRUE(WaitFor([&] { return FileExists(record); }, 10000));
    Sleep(200);
    std::vector<unsigned char> bytes = ReadFileBytes(record);
    // The desktop shell starts the browser, as the user who is logged on: not the elevated installer.
    EXPECT_EQ("https://www.kestovan.example/help/install\nexplorer.exe", std::string(bytes.begin(), bytes.end()));
}

TEST_F(E2E, AFolderThatCannotBeWrittenIsReportedAndNoFinishScreenShows)
{
    std::string entry = SeedOneEditor();
    std::string folder = std::string(Root) + "\\Editor\\Plug-ins\\Kestovan";
    MakeFolders(folder);
    // The module names are taken by folders: no module file can be put there.
    CreateDirectoryA((folder + "\\Lumivortex.8bf").c_str(), NULL);
    CreateDirectoryA((folder + "\\Lumivortex(X64).8bf").c_str(), NULL);
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    std::string text = InstallAndReadReport(p, "not-writable");
    ASSERT_FALSE(text.empty()) << "no report after INSTALL";
    EXPECT_NE(std::string::npos, text.find("Lumivortex.8bf could not be written: a folder of the same name is in the way.")) << text;
    Capture cap = p.Grab();
    EXPECT_TRUE(Shows(cap, 219, {475, 299})); // still choosing: INSTALL, no FINISH
    EXPECT_FALSE(Shows(cap, 220, {535, 299}));
    EXPECT_TRUE(ListFiles(folder).empty()); // no partial file
    EXPECT_TRUE(p.Running());
}

// The vendor sub-folder cannot be made: the user is told why and what to do, and
// INSTALL works once the obstacle is gone.
TEST_F(E2E, AVendorFolderThatCannotBeMadeIsReported)
{
    std::string entry = SeedOneEditor();
    std::string blocker = std::string(Root) + "\\Editor\\Plug-ins\\Kestovan";
    WriteFileBytes(blocker, "a file, not a folder");
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    std::string text = InstallAndReadReport(p, "folder-blocked");
    ASSERT_FALSE(text.empty()) << "no report after INSTALL";
    EXPECT_NE(std::string::npos, text.find("into this folder:\n\n" + entry + "\n")) << text;
    EXPECT_NE(std::string::npos, text.find("A file named \"Kestovan\" is in the way, so the folder cannot be created.")) << text;
    EXPECT_NE(std::string::npos, text.find("Please move or rename that file, or choose another folder")) << text;
    std::vector<unsigned char> kept = ReadFileBytes(blocker);
    EXPECT_EQ("a file, not a folder", std::string(kept.begin(), kept.end()));
    Capture cap = p.Grab();
    EXPECT_TRUE(Shows(cap, 219, {475, 299})); // still choosing
    EXPECT_FALSE(Shows(cap, 220, {535, 299}));

    DeleteFileA(blocker.c_str());
    p.Click(InstallButton.x, InstallButton.y);
    ASSERT_TRUE(WaitFor([&] { return Shows(p.Grab(), 220, {535, 299}); }, 5000));
    EXPECT_TRUE(FileExists(blocker + "\\Lumivortex.8bf"));
}

TEST_F(E2E, TheDiagnosticLogGetsALinePerFolderWhenItExists)
{
    WriteFileBytes("C:\\inst581.txt", "");
    std::string a = std::string(Root) + "\\Ps\\Plug-ins";
    std::string b = std::string(Root) + "\\Psp\\Plugins";
    MakeFolders(a);
    MakeFolders(b);
    SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Adobe\\Photoshop\\8.0", "PluginPath", a + "\\");
    SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corel\\Paint Shop Pro\\9", "PlugIns", b);
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    p.Key(VK_ESCAPE);
    DWORD code;
    ASSERT_TRUE(p.WaitForExit(5000, &code));
    std::vector<unsigned char> bytes = ReadFileBytes("C:\\inst581.txt");
    std::string expected = std::string("\r\n\r\n") + (InWin64Prefix() ? "Wow64" : "x(86)") + "\r\n" +
        "x32 HKEY_LOCAL_MACHINE  software\\adobe\\photoshop\\8.0  pluginpath    " + a + "\r\n" +
        "x32 HKEY_LOCAL_MACHINE  software\\corel\\paint shop pro\\9  plugins    " + b + "\r\n";
    EXPECT_EQ(expected, std::string(bytes.begin(), bytes.end()));
}

// An editor still holds the installed module: the user is told which file is in use and
// what to do, nothing is lost, and INSTALL after closing the editor finishes the job.
TEST_F(E2E, AModuleHeldByARunningEditorIsReportedAndASecondInstallFinishes)
{
    std::string entry = SeedOneEditor();
    std::string folder = std::string(Root) + "\\Editor\\Plug-ins\\Kestovan\\";
    MakeFolders(folder.substr(0, folder.size() - 1));
    bool win64 = InWin64Prefix();
    const char *heldName = HeldName();
    std::vector<unsigned char> payload, older;
    std::string held = PlaceOlderModule(folder, &payload, &older);
    HeldModule editor;
    ASSERT_TRUE(editor.Hold(WindowsPath(Env(win64 ? "LV_HOLDER64" : "LV_HOLDER32")), held))
        << "the editor did not load " << held;

    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    std::string text = InstallAndReadReport(p, "in-use");
    ASSERT_FALSE(text.empty()) << "no report after INSTALL";
    // Wine's Restart Manager names no program, so the file is said to be in use without one.
    EXPECT_NE(std::string::npos, text.find("into this folder:\n\n" + entry + "\n")) << text;
    EXPECT_NE(std::string::npos, text.find(std::string(heldName) + " is in use and was not replaced")) << text;
    EXPECT_NE(std::string::npos, text.find("close the program that uses it (your image editor), then press INSTALL again"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("another folder")) << text;
    if (win64) {
        EXPECT_NE(std::string::npos, text.find("Lumivortex.8bf was installed.")) << text;
    }

    // Nothing lost, nothing half-written, still choosing.
    EXPECT_EQ(older, ReadFileBytes(held));
    std::vector<std::string> files = {heldName};
    if (win64) {
        files = {"Lumivortex(X64).8bf", "Lumivortex.8bf"};
        EXPECT_EQ(Payload(3000, "LUMIVORTEX.8BF"), ReadFileBytes(folder + "Lumivortex.8bf"));
    }
    EXPECT_EQ(files, ListFiles(folder));
    Capture cap = p.Grab();
    EXPECT_TRUE(Shows(cap, 219, {475, 299}));
    EXPECT_FALSE(Shows(cap, 220, {535, 299}));
    Screenshot(p, "in-use-still-choosing");

    // The user closes the editor and presses INSTALL again.
    EXPECT_EQ(0, editor.LetGo());
    p.Click(InstallButton.x, InstallButton.y);
    ASSERT_TRUE(WaitFor([&] { return Shows(p.Grab(), 220, {535, 299}); }, 5000));
    EXPECT_FALSE(p.FindWindowTitled("Lumivortex Setup"));
    EXPECT_EQ(payload, ReadFileBytes(held));
    if (win64) {
        EXPECT_EQ(Payload(3000, "LUMIVORTEX.8BF"), ReadFileBytes(folder + "Lumivortex.8bf"));
    }
    EXPECT_EQ(files, ListFiles(folder));
    Screenshot(p, "in-use-then-finished");
}

// Programs that keep the module open or mapped, without loading it as a plug-in,
// block its replacement just the same: the user reads "in use", not a matter of rights.
TEST_F(E2E, AModuleOpenOrMappedByAnotherProgramIsInUse)
{
    SeedOneEditor();
    std::string folder = std::string(Root) + "\\Editor\\Plug-ins\\Kestovan\\";
    MakeFolders(folder.substr(0, folder.size() - 1));
    std::vector<unsigned char> payload, older;
    std::string held = PlaceOlderModule(folder, &payload, &older);

    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    for (const char *how : {"open", "datafile"}) {
        SCOPED_TRACE(how);
        // The 32-bit holder opens or maps either module; it need not be able to run it.
        HeldModule other;
        ASSERT_TRUE(other.Hold(WindowsPath(Env("LV_HOLDER32")), held, how)) << "the holder did not take " << held;
        std::string text = InstallAndReadReport(p, std::string("held-") + how);
        EXPECT_NE(std::string::npos, text.find(std::string(HeldName()) + " is in use and was not replaced")) << text;
        EXPECT_NE(std::string::npos, text.find("close the program that uses it (your image editor), then press INSTALL again"))
            << text;
        EXPECT_EQ(std::string::npos, text.find("another folder")) << text;
        EXPECT_EQ(older, ReadFileBytes(held));
        EXPECT_EQ(0, other.LetGo());
    }
    p.Click(InstallButton.x, InstallButton.y);
    ASSERT_TRUE(WaitFor([&] { return Shows(p.Grab(), 220, {535, 299}); }, 5000));
    EXPECT_EQ(payload, ReadFileBytes(held));
}

// ---- keyboard and screen-reader users

const char *const ListName = "Select folder where setup will install files";
const char *const PromptLine = "Select folder where setup will install files:";
const char *const CheckBoxName = "Lumivortex plug-in";
const char *const FinishText = "Installation complete. Please restart Image Editor.";
const char *const LinkName = "www.kestovan.example";
const char *const HelpAddress = "https://www.kestovan.example/help/install";

// The cue's rectangle around each focusable element (its area grown by one pixel).
const RECT InstallCue = {474, 298, 537, 320};
const RECT CancelCue = {536, 298, 597, 320};

std::string Reader(bool bits64)
{
    return bits64 ? "64-bit reader" : "32-bit reader";
}

bool SameRect(const RECT &a, const RECT &b)
{
    return EqualRect(&a, &b) != 0;
}

std::string RectText(const RECT &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

// Pixels of cap that differ from base outside r; and inside r, on its edges only.
int DifferencesOutside(const Capture &cap, const Capture &base, const RECT &r)
{
    int n = 0;
    for (int y = 0; y < cap.height; y++)
        for (int x = 0; x < cap.width; x++) {
            POINT p = {x, y};
            if (!PtInRect(&r, p) && cap.At(x, y) != base.At(x, y))
                n++;
        }
    return n;
}

int DifferencesOnEdges(const Capture &cap, const Capture &base, const RECT &r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) {
            bool edge = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
            if (edge && cap.At(x, y) != base.At(x, y))
                n++;
        }
    return n;
}

// The name of what the reader says has the focus now.
std::string FocusedName(HWND window, bool bits64 = false)
{
    return ReadAccTree(bits64, window).focus;
}

class E2EAccess : public E2E {
protected:
    // Two editors: the keyboard chooses the second. Their list entries, then the folders.
    std::vector<std::string> SeedTwoEditors()
    {
        std::string a = std::string(Root) + "\\First\\Plug-ins";
        std::string b = std::string(Root) + "\\Second\\Plug-ins";
        MakeFolders(a);
        MakeFolders(b);
        SetString(HKEY_CURRENT_USER, "Software\\Adobe\\Photoshop\\8.0", "PluginPath", a);
        SetString(HKEY_CURRENT_USER, "Software\\Adobe\\Photoshop\\9.0", "PluginPath", b);
        return {"C:\\Lvroot\\First\\Plug-Ins\\Kestovan\\", "C:\\Lvroot\\Second\\Plug-Ins\\Kestovan\\",
                a + "\\Kestovan\\", b + "\\Kestovan\\"};
    }
};

TEST_F(E2EAccess, ScreenReadersOfBothBitnessesReadTheChoosingScreen)
{
    std::string entry = SeedOneEditor();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    bool win64 = InWin64Prefix();
    for (bool bits64 : ReaderBitnesses()) {
        SCOPED_TRACE(Reader(bits64));
        AccTree tree = ReadAccTree(bits64, p.Window());
        EXPECT_EQ("Lumivortex Setup", tree.name);
        EXPECT_EQ(ROLE_SYSTEM_DIALOG, tree.role);
        std::vector<std::string> names = {PromptLine, ListName, CheckBoxName, "The 32-bit plug-in will be installed"};
        if (win64)
            names.push_back("The 64-bit plug-in will be installed");
        for (const char *n : {"INSTALL", "CANCEL", LinkName})
            names.push_back(n);
        ASSERT_EQ(names, tree.Names());
        EXPECT_EQ((long)names.size(), tree.count);

        // Role, state, value, place and action of each, as the window shows them.
        struct Want {
            const char *name;
            long role, stateSet, stateClear;
            RECT area;            // left, top (and right, bottom when known)
            const char *action, *value;
        };
        const long F = STATE_SYSTEM_FOCUSABLE, U = STATE_SYSTEM_UNAVAILABLE;
        const Want wants[] = {
            {PromptLine, ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, F, {20, 238, 0, 0}, "", ""},
            {ListName, ROLE_SYSTEM_COMBOBOX, F, U, {16, 260, 581, 0}, nullptr, entry.c_str()},
            {CheckBoxName, ROLE_SYSTEM_CHECKBUTTON, F | STATE_SYSTEM_CHECKED, U, {290, 100, 0, 0}, "Uncheck", ""},
            {"The 32-bit plug-in will be installed", ROLE_SYSTEM_GRAPHIC, 0, F, {480, 236, 501, 256}, "", ""},
            {"INSTALL", ROLE_SYSTEM_PUSHBUTTON, F | STATE_SYSTEM_DEFAULT | STATE_SYSTEM_FOCUSED, U, {475, 299, 536, 319}, "Press", ""},
            {"CANCEL", ROLE_SYSTEM_PUSHBUTTON, F, U | STATE_SYSTEM_DEFAULT | STATE_SYSTEM_FOCUSED, {537, 299, 596, 319}, "Press", ""},
            {LinkName, ROLE_SYSTEM_LINK, F | STATE_SYSTEM_LINKED, U, {458, 20, 0, 0}, "Jump", HelpAddress},
        };
        for (const Want &w : wants) {
            const AccChild *c = tree.Find(w.name);
            ASSERT_TRUE(c) << w.name;
            EXPECT_EQ(w.role, c->role) << w.name;
            EXPECT_EQ(w.stateSet, c->state & w.stateSet) << w.name << " state " << std::hex << c->state;
            EXPECT_EQ(0, c->state & w.stateClear) << w.name << " state " << std::hex << c->state;
            EXPECT_EQ(w.area.left, c->area.left) << w.name;
            EXPECT_EQ(w.area.top, c->area.top) << w.name;
            if (w.area.right)
                EXPECT_EQ(w.area.right, c->area.right) << w.name;
            if (w.area.bottom)
                EXPECT_EQ(w.area.bottom, c->area.bottom) << w.name;
            EXPECT_GT(c->area.right, c->area.left) << w.name;
            EXPECT_GT(c->area.bottom, c->area.top) << w.name;
            if (w.action)
                EXPECT_EQ(w.action, c->action) << w.name;
            EXPECT_EQ(w.value, c->value) << w.name;
        }
        // The check box's label is part of it: its area reaches past the box.
        EXPECT_GT(tree.Find(CheckBoxName)->area.right, 290 + 13 + 40);
        EXPECT_EQ("INSTALL", tree.focus);

        // Hit tests and navigation answer by what is where.
        EXPECT_EQ("hit|" + std::string(CheckBoxName) + "\n", RunAccClient(bits64, p.Window(), {"hit", "296", "106"}));
        EXPECT_EQ("hit|CANCEL\n", RunAccClient(bits64, p.Window(), {"hit", "560", "308"}));
        EXPECT_EQ("hit|" + std::string(ListName) + "\n", RunAccClient(bits64, p.Window(), {"hit", "100", "268"}));
        EXPECT_EQ("hit|Lumivortex Setup\n", RunAccClient(bits64, p.Window(), {"hit", "100", "150"}));
        EXPECT_EQ("nav|" + std::string(ListName) + "\n", RunAccClient(bits64, p.Window(), {"nav", CheckBoxName, "6"})); // previous
        EXPECT_EQ("nav|CANCEL\n", RunAccClient(bits64, p.Window(), {"nav", "INSTALL", "5"}));                     // next
        EXPECT_EQ("nav|CANCEL\n", RunAccClient(bits64, p.Window(), {"nav", "INSTALL", "4"}));                     // right
    }
    // While the hint line shows a hint, it is read last, as static text.
    p.MoveTo(Badge32.x + 10, Badge32.y + 9);
    ASSERT_TRUE(WaitFor([&] { return WhitePixels(p.Grab(), HintLine) > 50; }, 3000));
    for (bool bits64 : ReaderBitnesses()) {
        AccTree tree = ReadAccTree(bits64, p.Window());
        ASSERT_FALSE(tree.children.empty()) << Reader(bits64);
        const AccChild &hint = tree.children.back();
        EXPECT_EQ("Install 32-bit version", hint.name) << Reader(bits64);
        EXPECT_EQ(ROLE_SYSTEM_STATICTEXT, hint.role) << Reader(bits64);
        EXPECT_TRUE(SameRect(HintLine, hint.area)) << RectText(hint.area);
    }
    // Nothing a reader did changed what a mouse user sees.
    p.MoveTo(100, 150);
    Sleep(300);
    Capture cap = p.Grab();
    EXPECT_TRUE(Shows(cap, 219, {475, 299}));
    EXPECT_EQ(0, DifferencesOnEdges(cap, LoadBitmapPixels(art, 222), InstallCue)) << "a focus cue shows for a mouse user";
}

TEST_F(E2EAccess, AReaderTicksTheCheckBoxAndInstallsThroughTheirDefaultActions)
{
    SeedOneEditor();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    p.MoveTo(100, 150);
    Capture before = p.Grab();
    bool bits64 = InWin64Prefix(); // in the 64-bit prefix the 64-bit reader acts
    SCOPED_TRACE(Reader(bits64));

    EXPECT_EQ("do|0\n", RunAccClient(bits64, p.Window(), {"do", CheckBoxName}));
    ASSERT_TRUE(WaitFor([&] { return ShowsBackground(p.Grab(), 219, {475, 299}); }, 3000)) << "INSTALL did not go";
    AccTree tree = ReadAccTree(bits64, p.Window());
    ASSERT_TRUE(tree.Find(CheckBoxName) && tree.Find("INSTALL") && tree.Find(PromptLine));
    const long promptState = tree.Find(PromptLine)->state; // read-only text
    EXPECT_EQ(0, tree.Find(CheckBoxName)->state & STATE_SYSTEM_CHECKED);
    EXPECT_EQ("Check", tree.Find(CheckBoxName)->action);
    EXPECT_EQ(STATE_SYSTEM_UNAVAILABLE, tree.Find("INSTALL")->state & STATE_SYSTEM_UNAVAILABLE);
    // The badges stay as a click on the box leaves them: they name the builds of the folder.
    Capture unticked = p.Grab();
    EXPECT_TRUE(Shows(unticked, 224, Badge32));
    EXPECT_EQ(InWin64Prefix(), Shows(unticked, 225, Badge64));
    EXPECT_NE("do|0\n", RunAccClient(bits64, p.Window(), {"do", "INSTALL"})); // unavailable: nothing happens
    Sleep(300);
    EXPECT_TRUE(p.Running());

    EXPECT_EQ("do|0\n", RunAccClient(bits64, p.Window(), {"do", CheckBoxName}));
    ASSERT_TRUE(WaitFor([&] { return Shows(p.Grab(), 219, {475, 299}); }, 3000)) << "INSTALL did not come back";
    EXPECT_EQ(STATE_SYSTEM_CHECKED, ReadAccTree(bits64, p.Window()).Find(CheckBoxName)->state & STATE_SYSTEM_CHECKED);

    EXPECT_EQ("do|0\n", RunAccClient(bits64, p.Window(), {"do", "INSTALL"}));
    std::string folder = std::string(Root) + "\\Editor\\Plug-ins\\Kestovan\\";
    ASSERT_TRUE(WaitFor([&] { return ListFiles(folder) == InstalledModules(); }, 5000));
    Capture expected = FinishScreen(before);
    ASSERT_TRUE(WaitFor([&] { return CountScreenMismatches(p.Grab(), expected) == 0; }, 8000));

    // The finish screen, read by both readers: its text, FINISH (focused, default) and the link.
    for (bool reader : ReaderBitnesses()) {
        SCOPED_TRACE(Reader(reader));
        AccTree finish = ReadAccTree(reader, p.Window());
        EXPECT_EQ((std::vector<std::string>{FinishText, "FINISH", LinkName}), finish.Names());
        ASSERT_EQ(3u, finish.children.size());
        EXPECT_EQ(ROLE_SYSTEM_STATICTEXT, finish.children[0].role);
        // Read-only text like the prompt, not unavailable: a reader would say "dimmed".
        EXPECT_EQ(STATE_SYSTEM_READONLY, promptState);
        EXPECT_EQ(promptState, finish.children[0].state) << std::hex << finish.children[0].state;
        EXPECT_TRUE(SameRect(RECT{0, 0, 600, 299}, finish.children[0].area)) << RectText(finish.children[0].area);
        EXPECT_EQ(ROLE_SYSTEM_PUSHBUTTON, finish.children[1].role);
        EXPECT_TRUE(SameRect(RECT{535, 299, 596, 319}, finish.children[1].area)) << RectText(finish.children[1].area);
        long want = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_DEFAULT;
        EXPECT_EQ(want, finish.children[1].state & want);
        EXPECT_EQ(ROLE_SYSTEM_LINK, finish.children[2].role);
        EXPECT_EQ("FINISH", finish.focus);
    }
    EXPECT_EQ("do|0\n", RunAccClient(bits64, p.Window(), {"do", "FINISH"}));
    DWORD code = 1;
    EXPECT_TRUE(p.WaitForExit(5000, &code));
    EXPECT_EQ(0u, code);
}

// A watcher client of each bitness, started before the user acts and stopped after.
class EventWatch {
public:
    EventWatch(bool bits64, HWND window) : bits64(bits64), window(window)
    {
        std::string tag = std::to_string(GetCurrentProcessId()) + (bits64 ? "-64" : "-32");
        readyName = "lv-a11y-ready-" + tag;
        stopName = "lv-a11y-stop-" + tag;
        ready = CreateEventA(NULL, TRUE, FALSE, readyName.c_str());
        stop = CreateEventA(NULL, TRUE, FALSE, stopName.c_str());
        thread = CreateThread(NULL, 0, Run, this, 0, NULL);
        started = WaitForSingleObject(ready, 10000) == WAIT_OBJECT_0;
        Sleep(200);
    }
    // Stops the watcher; what it saw, one event a line.
    std::string Stop()
    {
        Sleep(500); // events reach the watcher within a few ms; let the last ones arrive
        SetEvent(stop);
        WaitForSingleObject(thread, 20000);
        CloseHandle(thread);
        CloseHandle(ready);
        CloseHandle(stop);
        return output;
    }
    bool started = false;

private:
    static DWORD WINAPI Run(void *self)
    {
        EventWatch *w = (EventWatch *)self;
        w->output = RunAccClient(w->bits64, w->window, {"watch", w->readyName, w->stopName});
        return 0;
    }
    bool bits64;
    HWND window;
    std::string readyName, stopName, output;
    HANDLE ready = 0, stop = 0, thread = 0;
};

bool Has(const std::string &events, const std::string &line)
{
    return events.find(line) != std::string::npos;
}

TEST_F(E2EAccess, ReadersHearFocusStateNameAndScreenChanges)
{
    SeedOneEditor();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    p.MoveTo(100, 150);
    std::vector<EventWatch *> watchers;
    for (bool bits64 : ReaderBitnesses()) {
        watchers.push_back(new EventWatch(bits64, p.Window()));
        ASSERT_TRUE(watchers.back()->started) << Reader(bits64);
    }
    p.Key(VK_TAB);                                     // focus: INSTALL -> CANCEL
    p.KeyWith(VK_SHIFT, VK_TAB);                       // back to INSTALL
    p.KeyWith(VK_SHIFT, VK_TAB);                       // the check box
    p.Key(VK_SPACE);                                   // unticked: the box and INSTALL change state
    p.Key(VK_SPACE);
    p.MoveTo(Badge32.x + 10, Badge32.y + 9);           // the hint line names the badge
    p.MoveTo(100, 150);
    RunAccClient(false, p.Window(), {"do", "INSTALL"}); // the finish screen
    ASSERT_TRUE(WaitFor([&] { return Shows(p.Grab(), 220, {535, 299}); }, 5000));
    for (size_t i = 0; i < watchers.size(); i++) {
        std::string events = watchers[i]->Stop();
        delete watchers[i];
        SCOPED_TRACE(Reader(i == 1) + " heard:\n" + events);
        EXPECT_TRUE(Has(events, "event|focus|CANCEL|"));
        EXPECT_TRUE(Has(events, "event|focus|INSTALL|"));
        EXPECT_TRUE(Has(events, "event|focus|" + std::string(CheckBoxName) + "|"));
        // Unticked (focused and focusable, not checked), then ticked again.
        EXPECT_TRUE(Has(events, "event|state|" + std::string(CheckBoxName) + "|100004|"));
        EXPECT_TRUE(Has(events, "event|state|" + std::string(CheckBoxName) + "|100014|"));
        EXPECT_TRUE(Has(events, "event|state|INSTALL|8101|")); // unavailable (and not shown), default
        EXPECT_TRUE(Has(events, "event|state|INSTALL|100100|"));
        EXPECT_TRUE(Has(events, "event|name|Install 32-bit version|"));
        EXPECT_TRUE(Has(events, "event|reorder|Lumivortex Setup|"));
        EXPECT_TRUE(Has(events, "event|focus|FINISH|"));
    }
}

// The whole install without a mouse, keys sent as a user types them.
TEST_F(E2EAccess, AKeyboardUserInstallsIntoAnotherFolder)
{
    std::vector<std::string> seeded = SeedTwoEditors();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    ASSERT_EQ((std::vector<std::string>{seeded[0], seeded[1], Browse}), p.ListEntries());
    p.MoveTo(100, 150);
    Capture mouseScreen = p.Grab();
    HWND w = p.Window();
    EXPECT_EQ("INSTALL", FocusedName(w));

    // Tab round the ring to the check box; the cue follows the focus.
    const char *ring[] = {"CANCEL", LinkName, ListName, CheckBoxName};
    for (const char *stop : ring) {
        p.Key(VK_TAB);
        EXPECT_EQ(stop, FocusedName(w));
        if (stop == ring[0]) {
            Capture cue = p.Grab();
            Screenshot(p, "focus-cue-cancel");
            EXPECT_EQ(0, DifferencesOutside(cue, mouseScreen, CancelCue)) << "the cue must not touch anything else";
            EXPECT_GT(DifferencesOnEdges(cue, mouseScreen, CancelCue), 40) << "no dotted cue around CANCEL";
        }
    }
    Screenshot(p, "focus-cue-checkbox");
    p.Key(VK_SPACE);
    EXPECT_TRUE(WaitFor([&] { return ShowsBackground(p.Grab(), 219, {475, 299}); }, 3000)) << "Space did not untick";
    p.Key(VK_TAB); // INSTALL is hidden now: the ring passes it by
    EXPECT_EQ("CANCEL", FocusedName(w));
    p.KeyWith(VK_SHIFT, VK_TAB);
    EXPECT_EQ(CheckBoxName, FocusedName(w));
    p.Key(VK_SPACE);
    EXPECT_TRUE(WaitFor([&] { return Shows(p.Grab(), 219, {475, 299}); }, 3000)) << "Space did not tick";

    // Once round the ring and back.
    for (const char *stop : {"INSTALL", "CANCEL", LinkName, ListName, CheckBoxName}) {
        p.Key(VK_TAB);
        EXPECT_EQ(stop, FocusedName(w));
    }
    for (const char *stop : {ListName, LinkName, "CANCEL", "INSTALL", CheckBoxName, ListName}) {
        p.KeyWith(VK_SHIFT, VK_TAB);
        EXPECT_EQ(stop, FocusedName(w));
    }
    // The list keeps its own keys: Down chooses the next folder, and the focus stays on the list.
    p.Key(VK_DOWN);
    EXPECT_TRUE(WaitFor([&] { return p.ListSelection() == 1; }, 2000));
    EXPECT_EQ(ListName, FocusedName(w));
    EXPECT_EQ(seeded[1], ReadAccTree(false, w).Find(ListName)->value);
    Screenshot(p, "keyboard-list");
    // F4 and Alt+Down open it; Up and Enter choose in it; the focus stays on the list.
    for (bool altDown : {false, true}) {
        if (altDown)
            p.KeyWith(VK_MENU, VK_DOWN);
        else
            p.Key(VK_F4);
        EXPECT_TRUE(WaitFor([&] { return SendMessageW(p.List(), CB_GETDROPPEDSTATE, 0, 0) != 0; }, 2000)) << altDown;
        p.Key(altDown ? VK_DOWN : VK_UP);
        p.Key(VK_RETURN);
        EXPECT_TRUE(WaitFor([&] { return SendMessageW(p.List(), CB_GETDROPPEDSTATE, 0, 0) == 0; }, 2000)) << altDown;
        EXPECT_EQ(altDown ? 1 : 0, p.ListSelection());
        EXPECT_EQ(ListName, FocusedName(w));
        EXPECT_TRUE(p.Running());
    }

    p.Key(VK_RETURN); // INSTALL, from wherever the focus is
    ASSERT_TRUE(WaitFor([&] { return ListFiles(seeded[3]) == InstalledModules(); }, 5000));
    EXPECT_FALSE(FolderExists(seeded[2]));
    ASSERT_TRUE(WaitFor([&] { return Shows(p.Grab(), 220, {535, 299}); }, 5000));
    EXPECT_EQ("FINISH", FocusedName(w));
    Sleep(500);
    Screenshot(p, "focus-cue-finish");
    p.Key(VK_RETURN);
    DWORD code = 1;
    EXPECT_TRUE(p.WaitForExit(5000, &code));
    EXPECT_EQ(0u, code);
}

TEST_F(E2EAccess, CancelReachedByTabIsPressedWithSpace)
{
    std::string entry = SeedOneEditor();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    p.Key(VK_TAB);
    ASSERT_EQ("CANCEL", FocusedName(p.Window()));
    p.Key(VK_SPACE);
    DWORD code = 1;
    EXPECT_TRUE(p.WaitForExit(5000, &code));
    EXPECT_EQ(1602u, code); // closed without installing: cancelled by the user
    EXPECT_FALSE(FolderExists(std::string(Root) + "\\Editor\\Plug-ins\\Kestovan"));
}

TEST_F(E2EAccess, TheLinkIsPressedWithEnterAndTheCheckBoxLeavesEnterToInstall)
{
    SeedOneEditor();
    std::string record = std::string(Root) + "\\opened.txt";
    RecordedBrowser browser(record);
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    // Enter on the focused link does what a click does: the page opens, the link is visited.
    p.Key(VK_TAB);
    p.Key(VK_TAB);
    ASSERT_EQ(LinkName, FocusedName(p.Window()));
    Screenshot(p, "focus-cue-link");
    p.Key(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return FileExists(record); }, 15000));
    EXPECT_TRUE(WaitFor([&] { return (ReadAccTree(false, p.Window()).Find(LinkName)->state & STATE_SYSTEM_TRAVERSED) != 0; }, 5000));
    EXPECT_TRUE(p.Running());
    // The user comes back from the browser: the window is in front again, the focus on the link.
    SetForegroundWindow(p.Window());
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == p.Window(); }, 3000));
    // Activation hands the focus back a moment after the window comes to the front.
    EXPECT_TRUE(WaitFor([&] { return FocusedName(p.Window()) == LinkName; }, 3000)) << FocusedName(p.Window());
    // Enter on the check box installs, as anywhere but a button or the link.
    p.Key(VK_TAB);
    ASSERT_EQ(ListName, FocusedName(p.Window()));
    p.Key(VK_TAB);
    ASSERT_EQ(CheckBoxName, FocusedName(p.Window()));
    p.Key(VK_RETURN);
    std::string folder = std::string(Root) + "\\Editor\\Plug-ins\\Kestovan\\";
    EXPECT_TRUE(WaitFor([&] { return ListFiles(folder) == InstalledModules(); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return FocusedName(p.Window()) == "FINISH"; }, 5000));
    p.Key(VK_ESCAPE);
    DWORD code = 1;
    EXPECT_TRUE(p.WaitForExit(5000, &code));
}

TEST_F(E2EAccess, TheFocusComesBackAfterTheBrowserAndTheReport)
{
    SeedOneEditor();
    std::string folder = std::string(Root) + "\\Editor\\Plug-ins\\Kestovan";
    MakeFolders(folder);
    CreateDirectoryA((folder + "\\Lumivortex.8bf").c_str(), NULL); // nothing can be written: a report comes
    CreateDirectoryA((folder + "\\Lumivortex(X64).8bf").c_str(), NULL);
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    // The list, then its BROWSE entry by keyboard; the browser is cancelled.
    p.KeyWith(VK_SHIFT, VK_TAB);
    p.KeyWith(VK_SHIFT, VK_TAB);
    ASSERT_EQ(ListName, FocusedName(p.Window()));
    p.Key(VK_DOWN);
    ASSERT_TRUE(BrowseTo(p, ""));
    ASSERT_TRUE(WaitFor([&] { return p.ListSelection() == 0 && !p.FindWindowTitled("Browse for Folder"); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return FocusedName(p.Window()) == ListName; }, 3000));
    // INSTALL pressed by keyboard; after the report the focus is on INSTALL again.
    p.Key(VK_TAB);
    p.Key(VK_TAB);
    ASSERT_EQ("INSTALL", FocusedName(p.Window()));
    p.Key(VK_SPACE);
    HWND box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = p.FindWindowTitled("Lumivortex Setup")) != 0; }, 5000));
    Sleep(300);
    SendMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, 3000));
    EXPECT_TRUE(WaitFor([&] { return FocusedName(p.Window()) == "INSTALL"; }, 3000));
    Screenshot(p, "focus-after-report");
}

// What takes the window's input away for a while: the install report, or the folder browser.
enum Blocker { InstallReport, FolderBrowser };

class E2EBlocked : public E2EAccess, public testing::WithParamInterface<Blocker> {};

// While the window is disabled, a screen reader still reaches it (its calls run inside the report's
// or the browser's message loop), and a stray click or key posted to it still arrives: none of
// them may act (a second install would run, and a second report show over the first), and what
// could act reads as unavailable. Read-only text stays read-only.
TEST_P(E2EBlocked, NothingActsWhileTheWindowIsDisabledAndItsElementsReadUnavailable)
{
    std::string folder = std::string(Root) + "\\Editor\\Plug-ins\\Kestovan";
    SeedOneEditor();
    if (GetParam() == InstallReport) {
        MakeFolders(folder);
        CreateDirectoryA((folder + "\\Lumivortex.8bf").c_str(), NULL); // nothing can be written: a report comes
        CreateDirectoryA((folder + "\\Lumivortex(X64).8bf").c_str(), NULL);
    }
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    p.MoveTo(100, 150);
    const char *blockerTitle = GetParam() == InstallReport ? "Lumivortex Setup" : "Browse for Folder";
    if (GetParam() == InstallReport)
        p.Key(VK_RETURN);
    else
        p.Choose(1); // BROWSE
    ASSERT_TRUE(WaitFor([&] { return p.FindWindowTitled(blockerTitle) != 0; }, 5000));
    Sleep(300);
    ASSERT_FALSE(IsWindowEnabled(p.Window()));

    for (bool bits64 : ReaderBitnesses()) {
        SCOPED_TRACE(Reader(bits64));
        AccTree tree = ReadAccTree(bits64, p.Window());
        for (const char *name : {ListName, CheckBoxName, "INSTALL", "CANCEL", LinkName}) {
            const AccChild *c = tree.Find(name);
            ASSERT_TRUE(c) << name;
            EXPECT_EQ(STATE_SYSTEM_UNAVAILABLE, c->state & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_FOCUSABLE))
                << name << " state " << std::hex << c->state;
        }
        ASSERT_TRUE(tree.Find(PromptLine));
        EXPECT_EQ(STATE_SYSTEM_READONLY, tree.Find(PromptLine)->state);
    }
    // A reader presses INSTALL and the check box; a click and a key are posted to the window.
    bool bits64 = InWin64Prefix();
    EXPECT_NE("do|0\n", RunAccClient(bits64, p.Window(), {"do", "INSTALL"}));
    EXPECT_NE("do|0\n", RunAccClient(bits64, p.Window(), {"do", CheckBoxName}));
    for (POINT at : {InstallButton, CheckBox}) {
        PostMessageA(p.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        PostMessageA(p.Window(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    PostMessageA(p.Window(), WM_KEYDOWN, VK_SPACE, 1);
    PostMessageA(p.Window(), WM_KEYUP, VK_SPACE, 0xC0000001);
    PostMessageA(p.Window(), WM_COMMAND, IDOK, 0);
    Sleep(1000);
    EXPECT_EQ(1, p.CountWindowsTitled(blockerTitle)) << "something acted behind the " << blockerTitle << " window";
    EXPECT_EQ(0, p.CountWindowsTitled(GetParam() == InstallReport ? "Browse for Folder" : "Lumivortex Setup"));
    EXPECT_TRUE(ListFiles(folder).empty()) << "an install ran";

    // Closed: the window takes input again, and nothing that was tried comes after.
    HWND blocker = p.FindWindowTitled(blockerTitle);
    if (GetParam() == InstallReport)
        SendMessageA(blocker, WM_COMMAND, IDOK, 0);
    else
        ASSERT_TRUE(BrowseTo(p, ""));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(blocker) && IsWindowEnabled(p.Window()); }, 5000));
    Sleep(1000);
    EXPECT_EQ(0, p.CountWindowsTitled("Lumivortex Setup")) << "a second report came";
    EXPECT_TRUE(p.Running());
    AccTree after = ReadAccTree(bits64, p.Window());
    ASSERT_TRUE(after.Find("INSTALL") && after.Find(CheckBoxName));
    EXPECT_EQ(STATE_SYSTEM_FOCUSABLE, after.Find("INSTALL")->state & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_FOCUSABLE));
    EXPECT_EQ(STATE_SYSTEM_CHECKED, after.Find(CheckBoxName)->state & STATE_SYSTEM_CHECKED) << "the check box was pressed";
    EXPECT_TRUE(Shows(p.Grab(), 219, {475, 299})); // still choosing
}

INSTANTIATE_TEST_SUITE_P(Blockers, E2EBlocked, testing::Values(InstallReport, FolderBrowser));

// The focus cue shows from the start for a user who always wants keyboard cues (an accessibility
// setting); with Windows' default a mouse user sees none until a key is pressed.
TEST_F(E2EAccess, TheFocusCueShowsFromTheStartOnlyWhenTheUserAlwaysWantsCues)
{
    SeedOneEditor();
    Capture plain, keyed;
    {
        InstallerProcess p(InstallerPath()); // Windows' default, set by the fixture
        ASSERT_TRUE(p.Start());
        ASSERT_TRUE(p.WaitForMainWindow());
        p.MoveTo(100, 150);
        Sleep(300);
        plain = p.Grab();
        EXPECT_EQ(0, DifferencesOnEdges(plain, LoadBitmapPixels(art, 222), InstallCue)) << "a cue shows before any key";
        p.Key(VK_TAB);
        p.KeyWith(VK_SHIFT, VK_TAB);
        ASSERT_EQ("INSTALL", FocusedName(p.Window()));
        keyed = p.Grab();
        EXPECT_GT(DifferencesOnEdges(keyed, plain, InstallCue), 40) << "no cue after a key";
        EXPECT_EQ(0, DifferencesOutside(keyed, plain, InstallCue));
        p.Key(VK_ESCAPE);
        DWORD code;
        EXPECT_TRUE(p.WaitForExit(5000, &code));
    }
    SetKeyboardCues(true);
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    p.MoveTo(100, 150);
    Sleep(300);
    EXPECT_EQ(0, ScreenMismatches(p.Grab(), keyed)) << "the cue round INSTALL must show from the start";
    EXPECT_EQ("INSTALL", FocusedName(p.Window()));
    Screenshot(p, "focus-cue-always");
    SetKeyboardCues(false);
    p.Key(VK_ESCAPE);
    DWORD code;
    EXPECT_TRUE(p.WaitForExit(5000, &code));
}

} // namespace
