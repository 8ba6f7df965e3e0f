// End to end: the Apps & Features entry, the uninstaller and the command line of the real
// LumivortexSetup.exe, as an administrator, a package manager and Wine's installed-programs
// client use them. Exit codes are read here, by a Windows program that waits for the process:
// Linux sees only their low 8 bits.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/mainwindow/driver.h"
#include "tests/mainwindow/machine.h"
#include "tests/support/testing.h"

namespace {

const char *const KeyName = "KestovanLumivortex";
const char *const EntryKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KestovanLumivortex";
const char *const RecordKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KestovanLumivortex\\Files";
const char *const Caption = "Lumivortex Setup";
const POINT InstallButton = {475 + 30, 299 + 9};
const POINT FinishButton = {535 + 30, 299 + 9};

// Exit codes, as the README's table gives them.
const DWORD Done = 0, NoFolder = 3, InUse = 32, InvalidParameter = 87, NotRegistered = 1013, Cancelled = 1602,
            AlreadyRunning = 1618;

bool KeyExists(const char *key, REGSAM view = View32)
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | view, &k) != ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

std::string ReadText(const char *name)
{
    char data[2048] = "";
    DWORD cb = sizeof data - 1, type = 0;
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, EntryKey, 0, KEY_READ | View32, &k) != ERROR_SUCCESS)
        return "<no entry>";
    LONG r = RegQueryValueExA(k, name, NULL, &type, (BYTE *)data, &cb);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS)
        return "<missing>";
    return type == REG_SZ ? std::string(data) : "<not REG_SZ>";
}

DWORD ReadNumber(const char *name)
{
    DWORD data = 0xFFFFFFFF, cb = sizeof data, type = 0;
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, EntryKey, 0, KEY_READ | View32, &k) != ERROR_SUCCESS)
        return 0xFFFFFFFF;
    LONG r = RegQueryValueExA(k, name, NULL, &type, (BYTE *)&data, &cb);
    RegCloseKey(k);
    return r == ERROR_SUCCESS && type == REG_DWORD ? data : 0xFFFFFFFE;
}

// The record's file paths, sorted as the registry lists them.
std::vector<std::string> RecordedFiles()
{
    std::vector<std::string> files;
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RecordKey, 0, KEY_READ | View32, &k) != ERROR_SUCCESS)
        return files;
    char name[1024];
    for (DWORD i = 0;; i++) {
        DWORD cch = sizeof name;
        if (RegEnumValueA(k, i, name, &cch, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        files.push_back(name);
    }
    RegCloseKey(k);
    return files;
}

// Which visible top-level windows a process shows while it runs.
struct WindowWatch {
    DWORD pid;
    int seen;
};

BOOL CALLBACK CountWindowsOf(HWND w, LPARAM p)
{
    WindowWatch *watch = (WindowWatch *)p;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == watch->pid && IsWindowVisible(w))
        watch->seen++;
    return TRUE;
}

struct MainWindowSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindMainWindow(HWND w, LPARAM p)
{
    MainWindowSearch *search = (MainWindowSearch *)p;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    RECT r;
    GetClientRect(w, &r);
    if (pid == search->pid && IsWindowVisible(w) && r.right == 600 && r.bottom == 320)
        search->found = w;
    return search->found == 0;
}

// The installer's visible 600 x 320 window in process pid; 0 while there is none.
HWND MainWindowOf(DWORD pid)
{
    MainWindowSearch search = {pid, 0};
    EnumWindows(FindMainWindow, (LPARAM)&search);
    return search.found;
}

// A program started from working folder C:\\ with a whole command line.
class Started {
public:
    explicit Started(const std::string &cmd)
    {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back(0);
        if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, "C:\\", &si, &pi_))
            pi_ = PROCESS_INFORMATION();
    }
    ~Started()
    {
        if (pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(pi_.hProcess, 1); // a test that stopped early
        if (pi_.hProcess) {
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
        }
    }
    bool Running() const { return pi_.hProcess != 0; }
    DWORD Pid() const { return pi_.dwProcessId; }
    HANDLE Process() const { return pi_.hProcess; }
    // Waits up to ms for the end; the exit code, or 0xFFFFFFFF when it did not end.
    DWORD Finish(int ms = 10000)
    {
        DWORD code = 0xFFFFFFFF;
        if (pi_.hProcess && WaitForSingleObject(pi_.hProcess, ms) == WAIT_OBJECT_0)
            GetExitCodeProcess(pi_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION pi_ = {};
};

struct RunResult {
    bool exited = false;
    DWORD code = 0xFFFFFFFF;
    int windows = 0; // visible windows seen while it ran
    DWORD pid = 0;
};

// Runs "program" args from working folder C:\, watching for windows every 5 ms until it ends.
RunResult RunProgram(const std::string &program, const std::string &args, int ms = 60000)
{
    RunResult run;
    Started p("\"" + program + "\" " + args);
    if (!p.Running())
        return run;
    run.pid = p.Pid();
    WindowWatch watch = {p.Pid(), 0};
    for (int t = 0; t < ms && !run.exited; t += 5) {
        EnumWindows(CountWindowsOf, (LPARAM)&watch);
        run.exited = WaitForSingleObject(p.Process(), 5) == WAIT_OBJECT_0;
    }
    run.code = p.Finish(0);
    run.windows = watch.seen;
    return run;
}

RunResult RunSetup(const std::string &args)
{
    return RunProgram(InstallerPath(), args);
}

// A system program (Wine's own uninstaller, wineboot) with its output in a file; returns the output.
std::string RunSystemProgram(const std::string &cmd, DWORD *code = nullptr)
{
    std::string outPath = std::string(Root) + "\\output.txt";
    SECURITY_ATTRIBUTES sa = {sizeof sa, NULL, TRUE};
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, NULL);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = out;
    si.hStdInput = NULL;
    PROCESS_INFORMATION pi = {};
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    if (CreateProcessA(NULL, line.data(), NULL, NULL, TRUE, 0, NULL, "C:\\", &si, &pi)) {
        WaitForSingleObject(pi.hProcess, 120000);
        if (code)
            GetExitCodeProcess(pi.hProcess, code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(out);
    std::vector<unsigned char> bytes = ReadFileBytes(outPath);
    return std::string(bytes.begin(), bytes.end());
}

struct BoxSearch {
    HWND not_;
    HWND found;
};

BOOL CALLBACK FindBoxProc(HWND w, LPARAM p)
{
    BoxSearch *search = (BoxSearch *)p;
    char cls[16] = "", title[64] = "";
    GetClassNameA(w, cls, sizeof cls);
    GetWindowTextA(w, title, sizeof title);
    // The main window has the same class and title: it is the one with the folder list.
    if (w != search->not_ && IsWindowVisible(w) && strcmp(cls, "#32770") == 0 && strcmp(title, Caption) == 0 &&
        !GetDlgItem(w, 1033)) {
        search->found = w;
        return FALSE;
    }
    return TRUE;
}

// A visible message box of any process with the installer's caption, other than not_.
HWND FindMessageBox(HWND not_)
{
    BoxSearch search = {not_, 0};
    EnumWindows(FindBoxProc, (LPARAM)&search);
    return search.found;
}

class Deploy : public SeededMachine {
protected:
    void TearDown() override
    {
        editor.LetGo(); // a test that stopped early: the editor ends
        SeededMachine::TearDown();
    }
    // A running editor that holds the module at path loaded.
    void HoldModule(const std::string &path)
    {
        ASSERT_TRUE(editor.Hold(WindowsPath(Env(InWin64Prefix() ? "LV_HOLDER64" : "LV_HOLDER32")), path))
            << "the editor did not load " << path;
    }
    // A message box of any process with the installer's caption; saved as an artifact.
    HWND WaitForBox(const std::string &artifact, HWND not_ = 0)
    {
        HWND box = 0;
        WaitFor([&] { return (box = FindMessageBox(not_)) != 0; },
                20000);
        if (box && box != not_) {
            Sleep(300);
            GrabWindow(box).SaveBmp(WindowsPath(artifacts + "/" + artifact + ".bmp"));
            return box;
        }
        return 0;
    }
    static void Answer(HWND box, int button)
    {
        SendMessageA(box, WM_COMMAND, button, 0);
        WaitFor([&] { return !IsWindow(box); }, 5000);
    }
    // The uninstaller copy and its folders are gone (the temporary copy removes them once the uninstaller has ended).
    bool UninstallerGone()
    {
        return WaitFor([&] { return !FileExists(UninstallerCopy()) && !FolderExists(VendorProgramFolder()); }, 15000);
    }

    HeldModule editor;
};


std::string Today()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[16];
    sprintf(text, "%04d%02d%02d", t.wYear, t.wMonth, t.wDay);
    return text;
}

TEST_F(Deploy, AnInstallFromTheWindowMakesAnEntryThatWineListsWithACopyOfTheSetupProgram)
{
    std::string folder = SeedOneEditor();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    p.Click(InstallButton.x, InstallButton.y);
    ASSERT_TRUE(WaitFor([&] { return CountMismatches(p.Grab(), LoadBitmapPixels(art, 220), 535, 299) == 0; }, 10000))
        << "no finish screen";
    EXPECT_FALSE(p.FindWindowTitled(Caption)) << "a message came before the finish screen";

    // The entry, in the view Apps & Features reads for a 32-bit program, with every value.
    ASSERT_TRUE(KeyExists(EntryKey, View32));
    if (InWin64Prefix())
        EXPECT_FALSE(KeyExists(EntryKey, View64));
    std::string copy = UninstallerCopy();
    EXPECT_EQ("Lumivortex filter plug-in", ReadText("DisplayName"));
    EXPECT_EQ(Env("LV_VERSION"), ReadText("DisplayVersion"));
    EXPECT_EQ("Kestovan", ReadText("Publisher"));
    EXPECT_EQ(copy + ",0", ReadText("DisplayIcon"));
    EXPECT_EQ("\"" + copy + "\" /uninstall", ReadText("UninstallString"));
    EXPECT_EQ("\"" + copy + "\" /uninstall /S", ReadText("QuietUninstallString"));
    EXPECT_EQ(folder, ReadText("InstallLocation"));
    EXPECT_EQ(1u, ReadNumber("NoModify"));
    EXPECT_EQ(1u, ReadNumber("NoRepair"));
    EXPECT_EQ("https://www.kestovan.example/help/install", ReadText("URLInfoAbout"));
    EXPECT_EQ(Today(), ReadText("InstallDate"));
    // The uninstaller is the setup program itself, byte for byte.
    std::vector<unsigned char> setup = ReadFileBytes(InstallerPath());
    ASSERT_FALSE(setup.empty());
    EXPECT_EQ(setup, ReadFileBytes(copy));
    size_t bytes = setup.size();
    std::vector<std::string> recorded;
    for (const std::string &m : InstalledModules()) {
        recorded.push_back(folder + m);
        bytes += ReadFileBytes(folder + m).size();
    }
    EXPECT_EQ(recorded, RecordedFiles());
    EXPECT_EQ((DWORD)((bytes + 1023) / 1024), ReadNumber("EstimatedSize"));

    std::string list = RunSystemProgram("uninstaller.exe --list");
    EXPECT_NE(std::string::npos, list.find("KestovanLumivortex|||Lumivortex filter plug-in")) << list;

    p.Click(FinishButton.x, FinishButton.y);
    DWORD code = 1;
    EXPECT_TRUE(p.WaitForExit(10000, &code));
    EXPECT_EQ(Done, code);
}

// Three installs into three folders, one run each, then the quiet uninstall.
TEST_F(Deploy, TheQuietUninstallRemovesWhatItInstalledInEveryFolderAndKeepsEverythingElse)
{
    std::string first = SeedOneEditor();
    std::string second = std::string(Root) + "\\Other Editor\\Plug ins\\Kestovan\\";
    std::string third = std::string(Root) + "\\Third\\Kestovan\\";
    MakeFolders(std::string(Root) + "\\Other Editor\\Plug ins");
    MakeFolders(std::string(Root) + "\\Third");
    ASSERT_EQ(Done, RunSetup("/S").code);
    ASSERT_EQ(Done, RunSetup("/S /D=" + second).code);
    ASSERT_EQ(Done, RunSetup("/S /D=" + third.substr(0, third.size() - 1)).code);
    EXPECT_EQ(third, ReadText("InstallLocation")) << "the latest folder";
    ASSERT_EQ(Done, RunSetup("/S").code); // the first folder again: listed once
    std::vector<std::string> recorded;
    for (const std::string &folder : {first, second, third})
        for (const std::string &m : InstalledModules())
            recorded.push_back(folder + m);
    // The registry lists value names sorted without regard to case.
    std::sort(recorded.begin(), recorded.end(), [](const std::string &a, const std::string &b) {
        return _stricmp(a.c_str(), b.c_str()) < 0;
    });
    EXPECT_EQ(recorded, RecordedFiles());

    WriteFileBytes(second + "notes.txt", "the user's own file");
    std::string changed = third + InstalledModules()[0];
    std::vector<unsigned char> bytes = ReadFileBytes(changed);
    bytes[0x50] ^= 0x20; // a newer module from elsewhere
    WriteFileBytes(changed, std::string(bytes.begin(), bytes.end()));

    RunResult run = RunProgram(UninstallerCopy(), "/uninstall /S");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(Done, run.code);
    EXPECT_EQ(0, run.windows);
    EXPECT_FALSE(FolderExists(first)) << "an emptied vendor folder is removed";
    EXPECT_TRUE(FolderExists(std::string(Root) + "\\Editor\\Plug-ins")) << "the editor's own folder stays";
    EXPECT_EQ((std::vector<std::string>{"notes.txt"}), ListFiles(second));
    EXPECT_EQ((std::vector<std::string>{InstalledModules()[0]}), ListFiles(third));
    EXPECT_EQ(bytes, ReadFileBytes(changed));
    EXPECT_FALSE(KeyExists(EntryKey));
    EXPECT_TRUE(UninstallerGone());

    // The temporary copy that removed the uninstaller goes at the next restart.
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string tempCopy = std::string(temp) + "LumivortexUninstall" + std::to_string(run.pid) + ".exe";
    EXPECT_TRUE(FileExists(tempCopy)) << tempCopy;
    RunSystemProgram("wineboot.exe -r");
    EXPECT_FALSE(FileExists(tempCopy)) << tempCopy;
    EXPECT_FALSE(FolderExists(VendorProgramFolder()));
}

TEST_F(Deploy, WinesInstalledProgramsClientRemovesItAfterAskingOnce)
{
    std::string first = SeedOneEditor();
    std::string other = std::string(Root) + "\\Other\\";
    ASSERT_EQ(Done, RunSetup("/S").code);
    ASSERT_EQ(Done, RunSetup("/S /D=" + other).code);
    std::string changed = other + InstalledModules()[0];
    WriteFileBytes(changed, "not the plug-in any more");

    // No changes nothing.
    HWND box = 0;
    {
        Started uninstaller("\"" + UninstallerCopy() + "\" /uninstall");
        ASSERT_TRUE(uninstaller.Running());
        ASSERT_TRUE(box = WaitForBox("uninstall-question"));
        Answer(box, IDNO);
        EXPECT_EQ(Cancelled, uninstaller.Finish());
    }
    EXPECT_EQ(InstalledModules(), ListFiles(first));
    EXPECT_TRUE(KeyExists(EntryKey));

    // Wine's client starts the UninstallString and waits for it.
    Started client(std::string("uninstaller.exe --remove ") + KeyName);
    ASSERT_TRUE(client.Running());
    box = WaitForBox("uninstall-question");
    ASSERT_TRUE(box) << "no question";
    std::string question = MessageBoxText(box);
    EXPECT_NE(std::string::npos, question.find("Remove the Lumivortex plug-in from this computer?")) << question;
    EXPECT_NE(std::string::npos, question.find(first.substr(0, first.size() - 1) + "\n")) << question;
    EXPECT_NE(std::string::npos, question.find(other.substr(0, other.size() - 1) + "\n")) << question;
    Answer(box, IDYES);
    HWND report = WaitForBox("uninstall-report", box);
    ASSERT_TRUE(report) << "no report";
    std::string text = MessageBoxText(report);
    EXPECT_NE(std::string::npos, text.find("The Lumivortex plug-in was removed from this computer.")) << text;
    EXPECT_NE(std::string::npos, text.find("These files were kept")) << text;
    EXPECT_NE(std::string::npos, text.find(changed + "\n")) << text;
    Answer(report, IDOK);
    EXPECT_NE(0xFFFFFFFF, client.Finish(20000));

    EXPECT_FALSE(FolderExists(first));
    EXPECT_EQ((std::vector<std::string>{InstalledModules()[0]}), ListFiles(other));
    EXPECT_FALSE(KeyExists(EntryKey));
    EXPECT_TRUE(UninstallerGone());
    std::string list = RunSystemProgram("uninstaller.exe --list");
    EXPECT_EQ(std::string::npos, list.find(KeyName)) << list;
}

TEST_F(Deploy, AModuleHeldByARunningEditorIsNamedAndKeptUntilTheEditorEnds)
{
    std::string folder = SeedOneEditor();
    ASSERT_EQ(Done, RunSetup("/S").code);
    std::string held = folder + InstalledModules()[0]; // the 64-bit module in the 64-bit prefix
    HoldModule(held);

    Started uninstaller("\"" + UninstallerCopy() + "\" /UNINSTALL");
    ASSERT_TRUE(uninstaller.Running());
    HWND box = WaitForBox("uninstall-held-question");
    ASSERT_TRUE(box);
    Answer(box, IDYES);
    HWND report = WaitForBox("uninstall-in-use", box);
    ASSERT_TRUE(report);
    std::string text = MessageBoxText(report);
    EXPECT_NE(std::string::npos, text.find("could not be removed completely")) << text;
    EXPECT_NE(std::string::npos, text.find(held + " is in use and was not removed.")) << text;
    EXPECT_NE(std::string::npos, text.find("Please close the program that uses it (your image editor), then remove the plug-in again."))
        << text;
    EXPECT_EQ(std::string::npos, text.find("was removed from this computer")) << text;
    Answer(report, IDOK);
    EXPECT_EQ(InUse, uninstaller.Finish());

    // The held module, its record and the entry stay; what could go is gone.
    EXPECT_EQ((std::vector<std::string>{InstalledModules()[0]}), ListFiles(folder));
    EXPECT_EQ((std::vector<std::string>{held}), RecordedFiles());
    EXPECT_TRUE(KeyExists(EntryKey));
    EXPECT_TRUE(FileExists(UninstallerCopy()));

    EXPECT_EQ(0, editor.LetGo());
    RunResult run = RunProgram(UninstallerCopy(), "/uninstall /s");
    EXPECT_EQ(Done, run.code);
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_FALSE(KeyExists(EntryKey));
    EXPECT_TRUE(UninstallerGone());
}

TEST_F(Deploy, SilentInstallsShowNoWindowAndInstallIntoTheFirstOrTheGivenFolder)
{
    std::string first = SeedOneEditor();
    RunResult run = RunSetup("/S");
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(Done, run.code);
    EXPECT_EQ(0, run.windows);
    EXPECT_EQ(InstalledModules(), ListFiles(first));
    EXPECT_EQ(Payload(3000, "LUMIVORTEX.8BF"), ReadFileBytes(first + "Lumivortex.8bf"));

    // As given: no vendor sub-folder; the last level made; switches in any case.
    std::string given = std::string(Root) + "\\My Plug-ins\\With Spaces";
    MakeFolders(std::string(Root) + "\\My Plug-ins");
    run = RunSetup("/s /d=" + given);
    EXPECT_EQ(Done, run.code);
    EXPECT_EQ(0, run.windows);
    EXPECT_EQ(InstalledModules(), ListFiles(given));
    EXPECT_FALSE(FolderExists(given + "\\Kestovan"));
    EXPECT_EQ(given + "\\", ReadText("InstallLocation"));

    // A relative folder is taken from the working folder (C:\ here) and recorded in full.
    EXPECT_EQ(Done, RunSetup("/S /D=lvroot\\Relative").code);
    EXPECT_EQ(InstalledModules(), ListFiles(std::string(Root) + "\\Relative"));
    EXPECT_EQ(std::string(Root) + "\\Relative\\", ReadText("InstallLocation"));

    // The payload-kind rule of the window: a "(64" folder gets the 64-bit module only.
    if (InWin64Prefix()) {
        std::string only64 = std::string(Root) + "\\Editor (64 Bit)";
        EXPECT_EQ(Done, RunSetup("/S /D=" + only64).code);
        EXPECT_EQ((std::vector<std::string>{"Lumivortex(X64).8bf"}), ListFiles(only64));
    }
}

struct FailureCase {
    const char *name;
    const char *args;
    DWORD code;
};

class DeployFailures : public Deploy, public testing::WithParamInterface<FailureCase> {};

TEST_P(DeployFailures, EndSilentlyWithTheirCode)
{
    const FailureCase &c = GetParam();
    std::string args = c.args;
    if (args == "held" || args == "registration")
        SeedOneEditor();
    if (args == "second") {
        InstallerProcess window(InstallerPath());
        ASSERT_TRUE(window.Start());
        ASSERT_TRUE(window.WaitForMainWindow());
        RunResult run = RunSetup("/S");
        EXPECT_EQ(c.code, run.code);
        EXPECT_EQ(0, run.windows);
        window.Key(VK_ESCAPE);
        DWORD code = 0;
        EXPECT_TRUE(window.WaitForExit(10000, &code));
        EXPECT_EQ(Cancelled, code) << "closed without installing";
        return;
    }
    if (args == "held") {
        std::string folder = "C:\\Lvroot\\Editor\\Plug-Ins\\Kestovan\\";
        MakeFolders(folder.substr(0, folder.size() - 1));
        std::vector<unsigned char> older = InWin64Prefix() ? Payload(3001, "LUMIVORTEX(X64).8BF") : Payload(3000, "LUMIVORTEX.8BF");
        older[0x50] ^= 0x20;
        WriteFileBytes(folder + InstalledModules()[0], std::string(older.begin(), older.end()));
        HoldModule(folder + InstalledModules()[0]);
        args = "/S";
    }
    if (args == "registration") {
        WriteFileBytes(VendorProgramFolder(), "a file where the maker's folder belongs");
        args = "/S";
    }
    RunResult run = RunSetup(args);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(c.code, run.code) << c.args;
    EXPECT_EQ(0, run.windows) << c.args;
    if (std::string(c.args) == "registration") {
        EXPECT_EQ(InstalledModules(), ListFiles("C:\\Lvroot\\Editor\\Plug-Ins\\Kestovan")) << "the files stay";
        EXPECT_FALSE(KeyExists(EntryKey));
    }
    if (c.code == InvalidParameter || c.code == NoFolder)
        EXPECT_FALSE(KeyExists(EntryKey));
}

INSTANTIATE_TEST_SUITE_P(Silent, DeployFailures,
    testing::Values(FailureCase{"HeldModule", "held", InUse},
        FailureCase{"ParentMissing", "/S /D=C:\\lvroot\\missing\\deeper", NoFolder},
        FailureCase{"NoFolderFound", "/S", NoFolder},
        FailureCase{"UnknownSwitch", "/S /X", InvalidParameter},
        FailureCase{"UnknownSwitchFirst", "/quiet /S", InvalidParameter},
        FailureCase{"NoFolderAfterD", "/S /D=", InvalidParameter},
        FailureCase{"FolderWithUninstall", "/uninstall /S /D=C:\\lvroot", InvalidParameter},
        FailureCase{"SecondCopy", "second", AlreadyRunning},
        FailureCase{"NoEntryWritten", "registration", NotRegistered}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST_F(Deploy, AnUnknownSwitchInAStartWithAWindowIsNamed)
{
    Started setup("\"" + InstallerPath() + "\" /Quiet");
    ASSERT_TRUE(setup.Running());
    HWND box = WaitForBox("unknown-switch");
    ASSERT_TRUE(box);
    std::string text = MessageBoxText(box);
    EXPECT_NE(std::string::npos, text.find("does not know the switch \"/Quiet\"")) << text;
    EXPECT_NE(std::string::npos, text.find("/uninstall")) << text;
    Answer(box, IDOK);
    EXPECT_EQ(InvalidParameter, setup.Finish());
}

// Apps & Features starts the uninstaller while the setup program's window is open.
TEST_F(Deploy, AnUninstallWhileTheSetupProgramRunsIsToldAndChangesNothing)
{
    std::string folder = SeedOneEditor();
    ASSERT_EQ(Done, RunSetup("/S").code);
    InstallerProcess window(InstallerPath());
    ASSERT_TRUE(window.Start());
    ASSERT_TRUE(window.WaitForMainWindow());
    Started uninstaller("\"" + UninstallerCopy() + "\" /uninstall");
    ASSERT_TRUE(uninstaller.Running());
    HWND box = WaitForBox("uninstall-while-running");
    ASSERT_TRUE(box);
    EXPECT_EQ("Lumivortex Setup is running. Please close it, then remove the plug-in again.", MessageBoxText(box));
    Answer(box, IDOK);
    EXPECT_EQ(AlreadyRunning, uninstaller.Finish());
    EXPECT_EQ(AlreadyRunning, RunProgram(UninstallerCopy(), "/uninstall /S").code);
    EXPECT_EQ(InstalledModules(), ListFiles(folder));
    EXPECT_TRUE(KeyExists(EntryKey));
    window.Key(VK_ESCAPE);
    DWORD code = 0;
    EXPECT_TRUE(window.WaitForExit(10000, &code));
}

// /D= without /S: the window, with that folder listed as if browsed and chosen.
TEST_F(Deploy, AFolderGivenToTheWindowIsChosenAndInstallUsesIt)
{
    std::string entry = SeedOneEditor();
    std::string given = std::string(Root) + "\\Given Folder";
    // The driver starts the installer without arguments; this start needs one.
    Started setup("\"" + InstallerPath() + "\" /D=" + given);
    ASSERT_TRUE(setup.Running());
    HWND window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = MainWindowOf(setup.Pid())) != 0; }, 20000));
    Sleep(400);
    HWND list = GetDlgItem(window, 1033);
    EXPECT_EQ(3, (int)SendMessageW(list, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(1, (int)SendMessageW(list, CB_GETCURSEL, 0, 0));
    WCHAR wide[512] = {};
    SendMessageW(list, CB_GETLBTEXT, 1, (LPARAM)wide);
    char text[1024] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, NULL, NULL);
    EXPECT_EQ(given + "\\", std::string(text));
    SendMessageW(window, WM_COMMAND, IDOK, 0); // INSTALL
    EXPECT_TRUE(WaitFor([&] { return ListFiles(given) == InstalledModules(); }, 10000));
    EXPECT_EQ(given + "\\", ReadText("InstallLocation"));
    SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Done, setup.Finish());
}

// The entry cannot be made: the user is told before the finish screen, and the files stay.
TEST_F(Deploy, AnEntryThatCannotBeMadeIsToldBeforeTheFinishScreen)
{
    std::string folder = SeedOneEditor();
    WriteFileBytes(VendorProgramFolder(), "a file where the maker's folder belongs");
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    p.Click(InstallButton.x, InstallButton.y);
    HWND box = WaitForBox("not-registered");
    ASSERT_TRUE(box);
    std::string text = MessageBoxText(box);
    EXPECT_NE(std::string::npos, text.find("The Lumivortex plug-in is installed, but it cannot be removed through Apps & Features: "
                                           "the uninstaller could not be copied to " + UninstallerCopy() + "."))
        << text;
    EXPECT_NE(std::string::npos, text.find(folder)) << text;
    EXPECT_NE(CountMismatches(p.Grab(), LoadBitmapPixels(art, 220), 535, 299), 0) << "the finish screen came first";
    Answer(box, IDOK);
    EXPECT_TRUE(WaitFor([&] { return CountMismatches(p.Grab(), LoadBitmapPixels(art, 220), 535, 299) == 0; }, 10000));
    EXPECT_EQ(InstalledModules(), ListFiles(folder));
    EXPECT_FALSE(KeyExists(EntryKey));
}

// Updates and the administrator's log.

const DWORD Downgrade = 1638;

// The text of a log file, and whether every line has its time stamp.
std::string LogText(const std::string &path, bool *stamped = nullptr)
{
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    std::string text(bytes.begin(), bytes.end());
    if (stamped) {
        *stamped = !text.empty();
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos || end - at < 25 || text[at + 4] != '-' || text[at + 10] != ' ' ||
                text[at + 19] != '.' || text.compare(at + 23, 2, "  ") != 0)
                *stamped = false;
            at = end == std::string::npos ? text.size() : end + 2;
        }
    }
    return text;
}

// "1.2.0" of the build's "1.2.0.0", as the installer shows a version.
std::string Shown(std::string quad)
{
    if (std::count(quad.begin(), quad.end(), '.') == 3 && quad.compare(quad.size() - 2, 2, ".0") == 0)
        quad.resize(quad.size() - 2);
    return quad;
}

// A stand-in module of another version, of the bitness of the first module this prefix installs.
std::vector<unsigned char> Variant(const char *kind)
{
    return BuildFileBytes((std::string("LV_") + kind + (InWin64Prefix() ? "64" : "32")).c_str());
}

class Updates : public Deploy {
protected:
    // The module this prefix installs first, with other bytes in its place before the install.
    std::string Prepare(const std::vector<unsigned char> &bytes)
    {
        folder = SeedOneEditor();
        MakeFolders(folder.substr(0, folder.size() - 1));
        std::string module = folder + InstalledModules()[0];
        WriteFileBytes(module, std::string(bytes.begin(), bytes.end()));
        return module;
    }
    std::vector<unsigned char> Ours() const
    {
        return InWin64Prefix() ? const_cast<Updates *>(this)->Payload(3001, "LUMIVORTEX(X64).8BF")
                               : const_cast<Updates *>(this)->Payload(3000, "LUMIVORTEX.8BF");
    }
    std::string folder;
};

struct UpdateCase {
    const char *name;
    const char *kind; // "newer", "older", "plain" (no version), "same" (this version, other bytes)
    const char *args;
    DWORD code;
    bool replaced;
    const char *logged; // after the module's path in the log ("%N": the newer version, "%V": ours)
};

const UpdateCase UpdateCases[] = {
    {"NewerKeptAndTheDowngradeCode", "newer", "/S", Downgrade, false,
        " was kept: the version already there (%N) is newer than this setup's (%V)."},
    {"NewerReplacedWithTheSwitch", "newer", "/S /AllowDowngrade", Done, true,
        " was installed, as asked, in place of the newer version %N."},
    {"OlderReplaced", "older", "/S", Done, true, " was installed in place of the older version %O."},
    {"UnversionedReplaced", "plain", "/S", Done, true, " was installed in place of a file without version information."},
    {"SameVersionWithOtherBytesReplaced", "same", "/S", Done, true,
        " was installed in place of a file of the same version (%V) with other contents."},
};

class SilentUpdates : public Updates, public testing::WithParamInterface<UpdateCase> {};

TEST_P(SilentUpdates, KeepANewerModuleAndReplaceAnyOther)
{
    const UpdateCase &c = GetParam();
    std::vector<unsigned char> before;
    if (std::string(c.kind) == "same") {
        before = Ours();
        before[0x50] ^= 0x20; // the DOS stub: the version resource is untouched
    } else {
        before = Variant(c.kind);
    }
    ASSERT_GT(before.size(), 1000u);
    std::string module = Prepare(before);
    std::string log = std::string(Root) + "\\setup.log";
    RunResult run = RunSetup(std::string(c.args) + " /LOG=" + log);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(c.code, run.code);
    EXPECT_EQ(0, run.windows);
    EXPECT_EQ(c.replaced ? Ours() : before, ReadFileBytes(module));
    EXPECT_EQ(InstalledModules(), ListFiles(folder));
    // A kept module is the newer setup's: this one does not record it as its own.
    std::vector<std::string> recorded = RecordedFiles();
    EXPECT_EQ(c.replaced, std::find(recorded.begin(), recorded.end(), module) != recorded.end());

    std::string words = c.logged;
    struct {
        const char *mark;
        std::string version;
    } marks[] = {{"%N", Shown(Env("LV_NEWER_VERSION"))}, {"%O", Shown(Env("LV_OLDER_VERSION"))}, {"%V", Env("LV_VERSION")}};
    for (auto &m : marks)
        for (size_t at; (at = words.find(m.mark)) != std::string::npos;)
            words.replace(at, 2, m.version);
    bool stamped = false;
    std::string text = LogText(log, &stamped);
    EXPECT_TRUE(stamped) << text;
    EXPECT_NE(std::string::npos, text.find(module + words + "\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Exit code " + std::to_string(c.code) + ": ")) << text;
}

INSTANTIATE_TEST_SUITE_P(Versions, SilentUpdates, testing::ValuesIn(UpdateCases),
    [](const testing::TestParamInfo<UpdateCase> &info) { return std::string(info.param.name); });

// The window asks, naming the folder and both versions; No (the default) keeps the newer module
// and installs the rest, Yes replaces it.
TEST_F(Updates, TheWindowAsksAboutANewerModuleNoKeepsItYesReplacesIt)
{
    std::vector<unsigned char> newer = Variant("newer");
    std::string module = Prepare(newer);
    std::string log = std::string(Root) + "\\window.log";
    for (int answer : {IDNO, IDYES}) {
        Started setup("\"" + InstallerPath() + "\" /LOG=" + log);
        ASSERT_TRUE(setup.Running());
        HWND window = 0;
        ASSERT_TRUE(WaitFor([&] { return (window = MainWindowOf(setup.Pid())) != 0; }, 20000));
        Sleep(400);
        PostMessageA(window, WM_COMMAND, IDOK, 0); // INSTALL; the question comes while it installs
        HWND box = WaitForBox(answer == IDNO ? "update-question" : "update-question-yes");
        ASSERT_TRUE(box) << "no question";
        std::string text = MessageBoxText(box);
        EXPECT_NE(std::string::npos, text.find("A newer Lumivortex plug-in (" + Shown(Env("LV_NEWER_VERSION")) +
                                               ") is already in " + folder + ". Replace it with version " +
                                               Env("LV_VERSION") + "?"))
            << text;
        EXPECT_NE(std::string::npos, text.find(InstalledModules()[0])) << text;
        // No is the default button: Enter (and a hasty click on the default) keeps the newer module.
        EXPECT_TRUE(GetWindowLongA(GetDlgItem(box, IDNO), GWL_STYLE) & BS_DEFPUSHBUTTON) << "No is not the default";
        EXPECT_FALSE(GetWindowLongA(GetDlgItem(box, IDYES), GWL_STYLE) & BS_DEFPUSHBUTTON);
        Answer(box, answer);
        // The other files are installed all the same (with their entry), and no report follows.
        bool entry = InWin64Prefix() || answer == IDYES;
        EXPECT_TRUE(WaitFor([&] { return ListFiles(folder) == InstalledModules() && KeyExists(EntryKey) == entry; }, 10000));
        Sleep(1000);
        EXPECT_FALSE(FindMessageBox(0)) << "a message after the question";
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0); // FINISH: the plug-in is in place, ours or the newer one
        EXPECT_EQ(Done, setup.Finish(20000));
        EXPECT_EQ(answer == IDNO ? newer : Ours(), ReadFileBytes(module));
        std::vector<std::string> recorded = RecordedFiles();
        EXPECT_EQ(answer == IDYES, std::find(recorded.begin(), recorded.end(), module) != recorded.end());
        std::string text2 = LogText(log);
        EXPECT_NE(std::string::npos, text2.find("Folder chosen in the window: " + folder)) << text2;
        EXPECT_NE(std::string::npos, text2.find(answer == IDNO ? ": No\r\n" : ": Yes\r\n")) << text2;
        EXPECT_NE(std::string::npos, text2.find(module + (answer == IDNO ? " was kept: " : " was installed, as asked, ")))
            << text2;
    }
}

struct RegistrationCase {
    const char *name;
    const char *entryVersion; // DisplayVersion of the entry already there
    const char *copyKind;     // "newer" or "older": the file version of the uninstaller already there
    bool kept;                // they stay as they are
};

const RegistrationCase RegistrationCases[] = {
    {"NewerEntryAndUninstallerStay", "%N", "newer", true},
    {"ANewerEntryWithAnOlderUninstallerIsRenewed", "%N", "older", false},
    {"AnOlderEntryAndUninstallerAreReplaced", "%O", "older", false},
};

class Registrations : public Updates, public testing::WithParamInterface<RegistrationCase> {};

// An older setup installing into another folder leaves a newer uninstaller and its entry in
// place; the newer uninstaller removes the older files through the record.
TEST_P(Registrations, OfANewerVersionAreNeverTakenBack)
{
    const RegistrationCase &c = GetParam();
    std::string entryVersion = Shown(Env(std::string(c.entryVersion) == "%N" ? "LV_NEWER_VERSION" : "LV_OLDER_VERSION"));
    // What the other version's setup left: its uninstaller (a module of that version stands in), entry and record.
    std::string copy = UninstallerCopy();
    MakeFolders(copy.substr(0, copy.rfind('\\')));
    std::vector<unsigned char> other = BuildFileBytes(std::string(c.copyKind) == "newer" ? "LV_NEWER32" : "LV_OLDER32");
    ASSERT_GT(other.size(), 1000u);
    WriteFileBytes(copy, std::string(other.begin(), other.end()));
    std::string theirs = std::string(Root) + "\\Theirs\\Lumivortex.8bf";
    SetString(HKEY_LOCAL_MACHINE, EntryKey, "DisplayName", "Lumivortex filter plug-in");
    SetString(HKEY_LOCAL_MACHINE, EntryKey, "DisplayVersion", entryVersion);
    SetString(HKEY_LOCAL_MACHINE, EntryKey, "UninstallString", "\"" + copy + "\" /uninstall");
    SetString(HKEY_LOCAL_MACHINE, EntryKey, "InstallLocation", std::string(Root) + "\\Theirs\\");
    SetString(HKEY_LOCAL_MACHINE, RecordKey, theirs.c_str(), "");

    std::string ours = std::string(Root) + "\\Ours\\";
    std::string log = std::string(Root) + "\\setup.log";
    RunResult run = RunSetup("/S /LOG=" + log + " /D=" + ours);
    EXPECT_EQ(Done, run.code);
    EXPECT_EQ(InstalledModules(), ListFiles(ours));
    if (c.kept) {
        EXPECT_EQ(other, ReadFileBytes(copy)) << "the newer uninstaller was replaced";
        EXPECT_EQ(entryVersion, ReadText("DisplayVersion"));
        EXPECT_EQ(std::string(Root) + "\\Theirs\\", ReadText("InstallLocation"));
    } else {
        EXPECT_EQ(ReadFileBytes(InstallerPath()), ReadFileBytes(copy));
        EXPECT_EQ(Env("LV_VERSION"), ReadText("DisplayVersion"));
        EXPECT_EQ(ours, ReadText("InstallLocation"));
    }
    EXPECT_EQ("\"" + copy + "\" /uninstall", ReadText("UninstallString"));
    // Either way the record holds both versions' files.
    std::vector<std::string> recorded = RecordedFiles();
    EXPECT_NE(recorded.end(), std::find(recorded.begin(), recorded.end(), theirs));
    for (const std::string &m : InstalledModules())
        EXPECT_NE(recorded.end(), std::find(recorded.begin(), recorded.end(), ours + m)) << m;
    std::string text = LogText(log);
    EXPECT_EQ(c.kept, text.find("The uninstaller and the entry of the newer version " + entryVersion + " stay as they are") !=
                          std::string::npos)
        << text;
}

INSTANTIATE_TEST_SUITE_P(Versions, Registrations, testing::ValuesIn(RegistrationCases),
    [](const testing::TestParamInfo<RegistrationCase> &info) { return std::string(info.param.name); });

TEST_F(Deploy, ASilentInstallAndUninstallLogWhatTheyFoundChoseAndDid)
{
    std::string folder = SeedOneEditor();
    std::string log = std::string(Root) + "\\Logs Folder\\install.log";
    MakeFolders(std::string(Root) + "\\Logs Folder");
    WriteFileBytes(log, "an earlier log");
    ASSERT_EQ(Done, RunSetup("/S /LOG=" + log).code);
    bool stamped = false;
    std::string text = LogText(log, &stamped);
    EXPECT_TRUE(stamped) << text;
    EXPECT_EQ(std::string::npos, text.find("an earlier log")) << "the file is replaced";
    const std::string expected[] = {
        "Lumivortex Setup " + Env("LV_VERSION") + ", command line: ",
        " /S /LOG=" + log + "\r\n",
        InWin64Prefix() ? ", 64-bit (this 32-bit setup runs under WOW64)" : ", 32-bit\r\n",
        "Folder found: C:\\Lvroot\\Editor\\Plug-Ins\\  (registry: HKEY_CURRENT_USER   software\\adobe\\photoshop\\9.0  pluginpath",
        "Folder chosen (the first one found): " + folder + "\r\n",
        "Folder created: " + folder + "\r\n",
        folder + InstalledModules()[0] + " was installed.\r\n",
        "Recorded for the uninstaller: " + folder + InstalledModules()[0] + "\r\n",
        "\\KestovanLumivortex\\DisplayVersion = " + Env("LV_VERSION") + "\r\n",
        "\\KestovanLumivortex\\QuietUninstallString = \"" + UninstallerCopy() + "\" /uninstall /S\r\n",
        "Exit code 0: done.\r\n",
    };
    for (const std::string &line : expected)
        EXPECT_NE(std::string::npos, text.find(line)) << line << "\n" << text;

    std::string removal = std::string(Root) + "\\uninstall.log";
    RunResult run = RunProgram(UninstallerCopy(), "/uninstall /S /LOG=" + removal);
    EXPECT_EQ(Done, run.code);
    EXPECT_TRUE(UninstallerGone());
    text = LogText(removal, &stamped);
    EXPECT_TRUE(stamped) << text;
    const std::string removed[] = {
        "Uninstalling: files in the record: " + std::to_string(InstalledModules().size()) + "\r\n",
        folder + InstalledModules()[0] + " was removed.\r\n",
        "The entry and its record were removed from the registry.",
        "Exit code 0: done.\r\n",
    };
    for (const std::string &line : removed)
        EXPECT_NE(std::string::npos, text.find(line)) << line << "\n" << text;
}

TEST_F(Deploy, AFailedSilentInstallLogsTheModuleInUseAndItsCode)
{
    std::string folder = SeedOneEditor();
    MakeFolders(folder.substr(0, folder.size() - 1));
    std::vector<unsigned char> older = Variant("older");
    std::string held = folder + InstalledModules()[0];
    WriteFileBytes(held, std::string(older.begin(), older.end()));
    HoldModule(held);
    std::string log = std::string(Root) + "\\failed.log";
    EXPECT_EQ(InUse, RunSetup("/S /LOG=" + log).code);
    std::string text = LogText(log);
    EXPECT_NE(std::string::npos, text.find(held + " is in use")) << text;
    EXPECT_NE(std::string::npos, text.find(" and was not replaced; the file already there was kept.")) << text;
    EXPECT_NE(std::string::npos, text.find("Exit code 32: a module is in use")) << text;
}

// Without a file name the log is a new file in the temp folder; a log that cannot be written
// changes nothing; one whose folder does not exist refuses the switch.
TEST_F(Deploy, TheLogNeverChangesTheOutcomeAndAMissingFolderIsRefused)
{
    std::string folder = SeedOneEditor();
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    std::vector<std::string> before = ListFiles(temp);
    RunResult run = RunSetup("/S /LOG");
    EXPECT_EQ(Done, run.code);
    std::vector<std::string> made;
    for (const std::string &name : ListFiles(temp))
        if (name.compare(0, 17, "Lumivortex-Setup-") == 0 && std::find(before.begin(), before.end(), name) == before.end())
            made.push_back(name);
    ASSERT_EQ(1u, made.size());
    std::string tempLog = std::string(temp) + made[0];
    EXPECT_NE(std::string::npos, made[0].find("-" + std::to_string(run.pid) + ".log")) << made[0];
    EXPECT_NE(std::string::npos, LogText(tempLog).find("Exit code 0: done.")) << LogText(tempLog);
    DeleteFileA(tempLog.c_str());

    RunResult missing = RunSetup("/S /LOG=" + std::string(Root) + "\\no such folder\\setup.log");
    EXPECT_EQ(InvalidParameter, missing.code);
    EXPECT_EQ(0, missing.windows);

    // A folder of the log's name, and a log file another program holds without sharing it.
    MakeFolders(std::string(Root) + "\\a folder.log");
    EXPECT_EQ(Done, RunSetup("/S /LOG=" + std::string(Root) + "\\a folder.log").code);
    std::string held = std::string(Root) + "\\held.log";
    HANDLE h = CreateFileA(held.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    EXPECT_EQ(Done, RunSetup("/S /LOG=" + held).code);
    CloseHandle(h);
    EXPECT_EQ(InstalledModules(), ListFiles(folder));
    EXPECT_TRUE(ReadFileBytes(held).empty());
}

} // namespace
