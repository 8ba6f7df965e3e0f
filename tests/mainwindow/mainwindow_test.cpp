// The main window in this process, on the built installer's resources: layout, the keyboard's
// focus ring and cue, and the message that tells the user what became of each plug-in file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/install.h"
#include "core/state.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/report.h"
#include "tests/support/testing.h"
#include "ui/canvas.h"
#include "ui/elements.h"

namespace {

class MainWindow : public testing::Test {
protected:
    // One window for the whole program, whichever suite comes first: its start-up sets process-wide
    // state once (the element slots, the layout, the folder list's subclasses).
    static void SetUpTestSuite()
    {
        if (window)
            return;
        const char *exe = getenv("LV_INSTALLER");
        std::string path = std::string("Z:") + (exe ? exe : "");
        for (char &c : path)
            if (c == '/')
                c = '\\';
        AppInstance = LoadLibraryExA(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
        if (!AppInstance)
            return;
        MainPainter = InitPainter(&painter, &MainCanvas, AppInstance);
        SetKeyboardCues(false); // Windows' default: a fresh Wine prefix has the setting on
        window = CreateDialogParamA(AppInstance, "main", NULL, MainDialogProc, 0);
        if (window)
            ShowWindow(window, SW_SHOWNA); // the folder list is a stop of the ring while it shows
    }
    void SetUp() override
    {
        ASSERT_TRUE(AppInstance);
        ASSERT_TRUE(window);
    }
    static JPainter painter;
    static HWND window;
};

JPainter MainWindow::painter;
HWND MainWindow::window;

TEST_F(MainWindow, ThePluginSelectorsAreaEndsAtTheWindowsRightEdgeAboveTheButtons)
{
    JSelector *selector = (JSelector *)ElementSlots[SlotFirstSelector];
    ASSERT_TRUE(selector);
    RECT expected = {290, 100, 600, 212};
    EXPECT_TRUE(EqualRect(&expected, &selector->areaRect))
        << selector->areaRect.left << "," << selector->areaRect.top << "," << selector->areaRect.right << ","
        << selector->areaRect.bottom;
    RECT box = {290, 100, 303, 113};
    EXPECT_TRUE(EqualRect(&box, &selector->frameRect));
    // Hiding it must leave the buttons alone.
    RECT overlap;
    EXPECT_FALSE(IntersectRect(&overlap, &selector->areaRect, &((JButton *)ElementSlots[SlotInstall])->rect));
    EXPECT_FALSE(IntersectRect(&overlap, &selector->areaRect, &((JButton *)ElementSlots[SlotCancel])->rect));
}

// The window is named for the taskbar, Alt+Tab and screen readers, and stays borderless; the
// folder list takes its accessible name from an invisible label just before it in z-order.
TEST_F(MainWindow, IsTitledButBorderlessAndItsListHasAnInvisibleLabelBeforeIt)
{
    char title[64] = "";
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ("Lumivortex Setup", title);
    LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(0, style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_DLGFRAME));
    RECT wr, cr;
    GetWindowRect(window, &wr);
    GetClientRect(window, &cr);
    EXPECT_EQ(600, cr.right);
    EXPECT_EQ(320, cr.bottom);
    EXPECT_EQ(wr.right - wr.left, cr.right);

    HWND list = GetDlgItem(window, IDC_FOLDERLIST);
    HWND label = GetWindow(list, GW_HWNDPREV);
    ASSERT_TRUE(label);
    EXPECT_EQ(GetDlgItem(window, IDC_LISTLABEL), label);
    char text[100] = "", cls[32] = "";
    GetWindowTextA(label, text, sizeof text);
    GetClassNameA(label, cls, sizeof cls);
    EXPECT_STREQ(PromptText, text);
    EXPECT_EQ(0, lstrcmpiA("Static", cls));
    EXPECT_FALSE(GetWindowLongA(label, GWL_STYLE) & WS_VISIBLE);
}

// ---- the keyboard

// How the dialog manager treats Tab when the focused window does not ask for it: Wine 8 sends
// the dialog WM_NEXTDLGCTL; Windows documents a move to the next WS_TABSTOP window
// (GetNextDlgTabItem), the folder list being the only one; or the message is simply lost.
enum TabPath { WineSendsNextDlgCtl, NextDlgCtlSwallowed, NextTabStopAsWindowsDocuments };

TabPath Path;               // what the dialog manager does for Tab in the running case
WNDPROC DialogBeforeManager; // the dialog's window procedure under the test's subclass

// Catches WM_NEXTDLGCTL without a control, as the dialog manager sends it for Tab, before the
// dialog sees it; the installer's own WM_NEXTDLGCTL(list, TRUE) passes.
LRESULT CALLBACK DialogManagerAs(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NEXTDLGCTL && !LOWORD(lParam) && Path != WineSendsNextDlgCtl) {
        if (Path == NextTabStopAsWindowsDocuments) {
            HWND next = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
            if (next)
                SetFocus(next);
        }
        return 0;
    }
    return CallWindowProcA(DialogBeforeManager, dialog, message, wParam, lParam);
}

class Keyboard : public MainWindow, public testing::WithParamInterface<TabPath> {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        Path = GetParam();
        DialogBeforeManager = (WNDPROC)SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)DialogManagerAs);
        ASSERT_TRUE(DialogBeforeManager);
    }
    void TearDown() override
    {
        SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)DialogBeforeManager);
        SetKeyboardCues(false);
    }
};

HWND List(HWND window)
{
    return GetDlgItem(window, IDC_FOLDERLIST);
}

// Runs what is queued through the dialog manager, as the modal dialog's own loop does.
void Pump(HWND window)
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
}

// A key pressed and let go on the focused window, Shift held when asked.
void Press(HWND window, WORD key, bool shift = false)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    HWND to = GetFocus();
    PostMessageA(to, WM_KEYDOWN, key, 1);
    PostMessageA(to, WM_KEYUP, key, 0xC0000001);
    Pump(window);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

// Where the focus is: "list", the focused element's name, or "none".
std::string Focused(HWND window)
{
    HWND focus = GetFocus();
    if (focus && focus == List(window))
        return "list";
    if (focus != window || !MainCanvas.focus)
        return "none";
    char name[ElementNameSize];
    MainCanvas.focus->AccName(name, sizeof name);
    return name;
}

std::string NameOf(int slot)
{
    char name[ElementNameSize];
    ElementSlots[slot]->AccName(name, sizeof name);
    return name;
}

// Tab and Shift+Tab go round the list and the elements whatever the dialog manager does with
// Tab itself: the ring must not rest on Wine's WM_NEXTDLGCTL, nor leave Tab to Windows' manager,
// which would keep the focus in the list, its only tab stop.
TEST_P(Keyboard, TabAndShiftTabGoRoundTheRingAndLeaveTheList)
{
    FocusElement(window, ElementSlots[SlotInstall]);
    ASSERT_EQ("INSTALL", Focused(window));
    const std::string forward[] = {"CANCEL", NameOf(SlotLink), "list", NameOf(SlotFirstSelector), "INSTALL",
                                   "CANCEL"};
    for (const std::string &stop : forward) {
        Press(window, VK_TAB);
        EXPECT_EQ(stop, Focused(window));
    }
    const std::string backward[] = {"INSTALL", NameOf(SlotFirstSelector), "list", NameOf(SlotLink), "CANCEL"};
    for (const std::string &stop : backward) {
        Press(window, VK_TAB, true);
        EXPECT_EQ(stop, Focused(window));
    }
    EXPECT_EQ(1, MainCanvas.focusCues) << "Tab is a key: the cue shows";
}

INSTANTIATE_TEST_SUITE_P(DialogManagers, Keyboard,
                         testing::Values(WineSendsNextDlgCtl, NextDlgCtlSwallowed, NextTabStopAsWindowsDocuments));

// The folder list asks for Tab only while it is closed: an open list keeps the dialog manager's own.
TEST_F(MainWindow, TheFolderListAsksForTabOnlyWhileClosed)
{
    HWND list = List(window);
    MSG tab = {list, WM_KEYDOWN, VK_TAB, 1, 0, {0, 0}};
    EXPECT_EQ(DLGC_WANTTAB, SendMessageA(list, WM_GETDLGCODE, VK_TAB, (LPARAM)&tab) & DLGC_WANTTAB);
    SendMessageA(list, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(0, SendMessageA(list, WM_GETDLGCODE, VK_TAB, (LPARAM)&tab) & DLGC_WANTTAB);
    SendMessageA(list, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));
    // The element holding the focus asks for Tab too (the dialog holds the system focus for it).
    FocusElement(window, ElementSlots[SlotInstall]);
    tab.hwnd = window;
    EXPECT_EQ(DLGC_WANTTAB, SendMessageA(window, WM_GETDLGCODE, VK_TAB, (LPARAM)&tab) & DLGC_WANTTAB);
}

// The cue shows from the start for a user who always wants keyboard cues, and from the first key
// for anyone else; the window's UI state (WM_CHANGEUISTATE, WM_UPDATEUISTATE) never hides it
// from the first, and UIS_INITIALIZE reads the setting again.
TEST_F(MainWindow, TheFocusCueFollowsTheAlwaysShowSettingTheUIStateAndKeys)
{
    const WPARAM initialize = MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL);
    const WPARAM hide = MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS);
    struct Step {
        const char *what;
        bool always;  // the setting
        UINT message; // 0: the window starts (its start-up focus)
        WPARAM wParam;
        int cues;     // whether the cue shows after it
    } steps[] = {
        {"start, setting off", false, 0, 0, 0},
        {"initialised, setting off", false, WM_CHANGEUISTATE, initialize, 0},
        {"initialised, setting on", true, WM_CHANGEUISTATE, initialize, 1},
        {"the mouse hides cues, setting on", true, WM_UPDATEUISTATE, hide, 1},
        {"initialised, setting off again", false, WM_CHANGEUISTATE, initialize, 0},
        {"start, setting on", true, 0, 0, 1},
        {"the mouse hides cues, setting on", true, WM_UPDATEUISTATE, hide, 1},
        {"start, setting off again", false, 0, 0, 0},
        {"Tab pressed", false, WM_KEYDOWN, VK_TAB, 1},
        {"initialised after a key", false, WM_CHANGEUISTATE, initialize, 1},
        {"the mouse hides cues", false, WM_UPDATEUISTATE, hide, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        SetKeyboardCues(step.always);
        if (step.message == 0) {
            FocusFirstElement(window);
            EXPECT_EQ(ElementSlots[SlotInstall], MainCanvas.focus);
        } else if (step.message == WM_KEYDOWN) {
            Press(window, (WORD)step.wParam);
        } else {
            SendMessageA(window, step.message, step.wParam, 0);
        }
        EXPECT_EQ(step.cues, MainCanvas.focusCues);
    }
    SetKeyboardCues(false);
}

PayloadRecord Record(const char *fileName, int outcome, DWORD error = 0, const char *usedBy = "")
{
    PayloadRecord r = {};
    strcpy(r.fileName, fileName);
    r.outcome = outcome;
    r.error = error;
    strcpy(r.usedBy, usedBy);
    return r;
}

std::string Report(const std::vector<PayloadRecord> &records, const char *folder = "C:\\Ps\\Plug-ins\\Kestovan\\")
{
    char text[4096];
    ComposeInstallReport(text, sizeof text, folder, records.data(), (int)records.size());
    return text;
}

TEST(InstallReport, AModuleInUseIsNamedWithItsProgramBesideWhatWasInstalled)
{
    EXPECT_EQ("Setup could not install every file of the Lumivortex plug-in into this folder:\n\n"
              "C:\\Ps\\Plug-ins\\Kestovan\\\n\n"
              "Lumivortex(X64).8bf was installed.\n"
              "Lumivortex.8bf is in use by Adobe Photoshop 2024 and was not replaced; the file already there was kept.\n"
              "\n"
              "Please close the program that uses it (your image editor), then press INSTALL again.",
        Report({Record("Lumivortex(X64).8bf", PAYLOAD_INSTALLED),
            Record("Lumivortex.8bf", PAYLOAD_IN_USE, ERROR_ACCESS_DENIED, "Adobe Photoshop 2024")}));
}

struct ReportCase {
    int outcome;
    DWORD error;
    const char *says;   // in the file's line
    const char *advice; // the advice that follows
};

const char *const OtherFolder = "choose another folder";

const ReportCase ReportCases[] = {
    {PAYLOAD_IN_USE, ERROR_SHARING_VIOLATION, "Lumivortex.8bf is in use and was not replaced",
        "close the program that uses it (your image editor), then press INSTALL again"},
    {PAYLOAD_FOLDER_DENIED, ERROR_ACCESS_DENIED, "Lumivortex.8bf could not be written: this folder does not accept new files",
        "Please choose another folder."},
    {PAYLOAD_NAME_TAKEN, ERROR_ACCESS_DENIED, "a folder of the same name is in the way", "move or rename that folder"},
    {PAYLOAD_PATH_TOO_LONG, 0, "its path would be too long", "a folder with a shorter path"},
    {PAYLOAD_WRITE_FAILED, ERROR_DISK_FULL, "Lumivortex.8bf could not be written completely.", "make room on the disk"},
    {PAYLOAD_REPLACE_FAILED, ERROR_ACCESS_DENIED, "could not replace the file of the same name; that file was kept",
        "may change files in this folder"},
    {PAYLOAD_UNREADABLE, 0, "is missing or damaged in this setup program", "download the setup program again"},
};

class InstallReportOutcomes : public testing::TestWithParam<ReportCase> {};

TEST_P(InstallReportOutcomes, SayWhatHappenedAndWhatToDoOnce)
{
    const ReportCase &c = GetParam();
    // Two files alike: the advice still comes once.
    std::string text = Report({Record("Lumivortex.8bf", c.outcome, c.error), Record("Other.8bf", c.outcome, c.error)});
    EXPECT_NE(std::string::npos, text.find(c.says)) << text;
    size_t advice = text.find(c.advice);
    EXPECT_NE(std::string::npos, advice) << text;
    EXPECT_EQ(std::string::npos, text.find(c.advice, advice + 1)) << text;
    EXPECT_NE(std::string::npos, text.find("\nOther.8bf ")) << text;
    // Another folder is advised only where it helps.
    bool otherFolderHelps = c.outcome == PAYLOAD_FOLDER_DENIED || c.outcome == PAYLOAD_NAME_TAKEN ||
                            c.outcome == PAYLOAD_REPLACE_FAILED;
    EXPECT_EQ(otherFolderHelps, text.find(OtherFolder) != std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Outcomes, InstallReportOutcomes, testing::ValuesIn(ReportCases));

TEST(InstallReport, GivesTheSystemsWordsForTheError)
{
    char expected[256];
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, ERROR_DISK_FULL, 0, expected,
                   sizeof expected, NULL);
    std::string words = expected;
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' '))
        words.pop_back();
    ASSERT_FALSE(words.empty());
    std::string text = Report({Record("Lumivortex.8bf", PAYLOAD_WRITE_FAILED, ERROR_DISK_FULL)});
    EXPECT_NE(std::string::npos, text.find("completely. " + words + "\n")) << text;
}

TEST(InstallReport, IsCutToItsBuffer)
{
    char text[80];
    memset(text, 'x', sizeof text);
    PayloadRecord r = Record("Lumivortex.8bf", PAYLOAD_IN_USE);
    ComposeInstallReport(text, 64, std::string(300, 'f').c_str(), &r, 1);
    EXPECT_EQ(63u, strlen(text));
    for (int i = 64; i < 80; i++)
        EXPECT_EQ('x', text[i]) << i;
}

// The words for a folder that could not be used: what is wrong, then what to do.
struct FolderReportCase {
    int problem;
    DWORD error;
    const char *says;
    const char *advice;
};

const FolderReportCase FolderReportCases[] = {
    {FOLDER_FILE_IN_WAY, ERROR_ALREADY_EXISTS, "A file named \"Kestovan\" is in the way, so the folder cannot be created.",
        "Please move or rename that file, or choose another folder, then press INSTALL again."},
    {FOLDER_PARENT_MISSING, ERROR_PATH_NOT_FOUND, "the folder that should hold it does not exist",
        "Please choose another folder."},
    {FOLDER_CANNOT_OPEN, ERROR_ACCESS_DENIED, "The folder exists but cannot be opened. ",
        "Please make sure you may use this folder, or choose another folder."},
    {FOLDER_CANNOT_CREATE, ERROR_ACCESS_DENIED, "The folder cannot be created. ",
        "Please make sure you may create folders there, or choose another folder."},
};

class FolderReport : public testing::TestWithParam<FolderReportCase> {};

TEST_P(FolderReport, NamesTheFolderWhatIsWrongAndWhatToDo)
{
    const FolderReportCase &c = GetParam();
    char text[2048];
    ComposeFolderReport(text, sizeof text, "C:\\Ps\\Plug-ins\\Kestovan\\", c.problem, c.error);
    std::string t = text;
    EXPECT_EQ(0u, t.find("Setup could not install the Lumivortex plug-in into this folder:\n\nC:\\Ps\\Plug-ins\\Kestovan\\\n\n"))
        << t;
    EXPECT_NE(std::string::npos, t.find(c.says)) << t;
    // The advice ends the message, after a blank line.
    std::string advice = std::string("\n\n") + c.advice;
    ASSERT_GE(t.size(), advice.size()) << t;
    EXPECT_EQ(advice, t.substr(t.size() - advice.size())) << t;
}

INSTANTIATE_TEST_SUITE_P(Problems, FolderReport, testing::ValuesIn(FolderReportCases));

} // namespace
