// The main window in this process, on the built installer's resources: layout, and
// the message that tells the user what became of each plug-in file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/install.h"
#include "core/state.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/report.h"
#include "tests/support/testing.h"
#include "ui/canvas.h"
#include "ui/elements.h"

namespace {

class MainWindow : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const char *exe = getenv("LV_INSTALLER");
        std::string path = std::string("Z:") + (exe ? exe : "");
        for (char &c : path)
            if (c == '/')
                c = '\\';
        AppInstance = LoadLibraryExA(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
        if (!AppInstance)
            return;
        MainPainter = InitPainter(&painter, &MainCanvas, AppInstance);
        window = CreateDialogParamA(AppInstance, "main", NULL, MainDialogProc, 0);
    }
    static void TearDownTestSuite()
    {
        if (window)
            DestroyWindow(window);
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
