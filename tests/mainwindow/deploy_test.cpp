// End to end: the Apps & Features entry, the uninstaller and the command line of the real
// LumivortexSetup.exe, as an administrator, a package manager and Wine's installed-programs
// client use them. Exit codes are read here, by a Windows program that waits for the process:
// Linux sees only their low 8 bits.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>
#include <wincrypt.h>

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
            Failed = 1603, AlreadyRunning = 1618;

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

// The data of the record value of path, and its type.
std::vector<unsigned char> RecordedValue(const std::string &path, DWORD *type)
{
    std::vector<unsigned char> data(2048);
    DWORD cb = (DWORD)data.size();
    *type = 0;
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RecordKey, 0, KEY_READ | View32, &k) != ERROR_SUCCESS)
        return {};
    LONG r = RegQueryValueExA(k, path.c_str(), NULL, type, data.data(), &cb);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS)
        return {};
    data.resize(cb);
    return data;
}

// Sets the record value of path, as an install of this or an earlier release writes it.
void SetRecordedValue(const std::string &path, DWORD type, const std::vector<unsigned char> &data)
{
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, RecordKey, 0, NULL, 0, KEY_WRITE | View32, NULL, &k, NULL));
    RegSetValueExA(k, path.c_str(), 0, type, data.data(), (DWORD)data.size());
    RegCloseKey(k);
}

const int Sha256Size = 32;

// The SHA-256 of bytes, worked out here on its own (CryptoAPI), not by the program under test.
std::vector<unsigned char> Sha256(const std::vector<unsigned char> &bytes)
{
    std::vector<unsigned char> digest(Sha256Size);
    DWORD cb = Sha256Size;
    HCRYPTPROV provider;
    HCRYPTHASH hash;
    EXPECT_TRUE(CryptAcquireContextA(&provider, NULL, NULL, PROV_RSA_AES, CRYPT_VERIFYCONTEXT));
    EXPECT_TRUE(CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash));
    EXPECT_TRUE(CryptHashData(hash, bytes.data(), (DWORD)bytes.size(), 0));
    EXPECT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, digest.data(), &cb, 0));
    CryptDestroyHash(hash);
    CryptReleaseContext(provider, 0);
    return digest;
}

// A record value's data as the README gives it: REG_BINARY, the size (4 bytes, least significant
// first), the SHA-256 of the bytes written (32 bytes), then the final path and its terminator.
std::vector<unsigned char> RecordedFileData(const std::vector<unsigned char> &bytes, const std::string &finalPath)
{
    DWORD size = (DWORD)bytes.size();
    std::vector<unsigned char> data((const unsigned char *)&size, (const unsigned char *)&size + 4);
    std::vector<unsigned char> digest = Sha256(bytes);
    data.insert(data.end(), digest.begin(), digest.end());
    data.insert(data.end(), finalPath.begin(), finalPath.end());
    data.push_back(0);
    return data;
}

// The same data as the earlier release wrote it: REG_DWORD, the size alone.
std::vector<unsigned char> EarlierRecordData(size_t size)
{
    DWORD dword = (DWORD)size;
    return std::vector<unsigned char>((const unsigned char *)&dword, (const unsigned char *)&dword + 4);
}

std::string WithoutSlash(const std::string &folder)
{
    return folder.substr(0, folder.size() - 1);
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

// A program started from working folder C:\\ with a whole command line (flags: CreateProcess's).
class Started {
public:
    explicit Started(const std::string &cmd, DWORD flags = 0)
    {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back(0);
        if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, flags, NULL, "C:\\", &si, &pi_))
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
    bool Resume() const { return pi_.hThread && ResumeThread(pi_.hThread) != (DWORD)-1; } // one started CREATE_SUSPENDED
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

std::string TempFolder()
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    return temp;
}

// The names of the uninstaller's private folders in the temp folder ("Lumivortex-" and 32 hex digits).
std::vector<std::string> PrivateFolders()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((TempFolder() + "Lumivortex-*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = fd.cFileName;
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.size() == 11 + 32 &&
            name.find_first_not_of("0123456789abcdef", 11) == std::string::npos)
            names.push_back(name);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

// Where path is in the list of deletions at the next restart; -1 when it is not there.
int PendingIndex(const std::string &path)
{
    std::vector<std::string> pending = PendingDeletions();
    for (size_t i = 0; i < pending.size(); i++)
        if (_stricmp(pending[i].c_str(), path.c_str()) == 0)
            return (int)i;
    return -1;
}

// The hostile program (tests/mainwindow/temp_swapper) writes this file whenever it is run in the
// place of another program.
const char *const Hijacked = "C:\\lvroot\\hijacked.txt";

std::string SwapperPath()
{
    return WindowsPath(Env("LV_SWAPPER"));
}

std::string TextOf(const std::string &path)
{
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// While it lives, the temp folder of this process and of the programs it starts is folder.
class TempFolderSetTo {
public:
    explicit TempFolderSetTo(const std::string &folder)
    {
        hadTmp_ = GetEnvironmentVariableA("TMP", tmp_, sizeof tmp_) != 0;
        hadTemp_ = GetEnvironmentVariableA("TEMP", temp_, sizeof temp_) != 0;
        SetEnvironmentVariableA("TMP", folder.c_str());
        SetEnvironmentVariableA("TEMP", folder.c_str());
    }
    ~TempFolderSetTo()
    {
        SetEnvironmentVariableA("TMP", hadTmp_ ? tmp_ : NULL);
        SetEnvironmentVariableA("TEMP", hadTemp_ ? temp_ : NULL);
    }

private:
    char tmp_[MAX_PATH] = "", temp_[MAX_PATH] = "";
    bool hadTmp_ = false, hadTemp_ = false;
};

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

    std::vector<std::string> before = PrivateFolders();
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

    // The temporary copy that removed the uninstaller, in a private folder of its own, goes with
    // that folder at the next restart (the copy first); nothing else of it is in the temp folder.
    std::vector<std::string> made;
    std::vector<std::string> after = PrivateFolders();
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(made));
    ASSERT_EQ(1u, made.size()) << "one private folder for the run";
    std::string privateFolder = TempFolder() + made[0];
    std::string tempCopy = privateFolder + "\\LumivortexUninstall.exe";
    EXPECT_EQ(std::vector<std::string>{"LumivortexUninstall.exe"}, ListFiles(privateFolder));
    EXPECT_EQ(ReadFileBytes(InstallerPath()), ReadFileBytes(tempCopy));
    EXPECT_GE(PendingIndex(tempCopy), 0) << tempCopy;
    EXPECT_GT(PendingIndex(privateFolder), PendingIndex(tempCopy)) << privateFolder;
    EXPECT_FALSE(FileExists(TempFolder() + "LumivortexUninstall" + std::to_string(run.pid) + ".exe"))
        << "the old predictable name";
    RunSystemProgram("wineboot.exe -r");
    EXPECT_FALSE(FolderExists(privateFolder)) << privateFolder;
    EXPECT_EQ(std::vector<std::string>{}, PrivateFolders()) << "every private folder was marked for the restart";
    EXPECT_FALSE(FolderExists(VendorProgramFolder()));
}

// The name the uninstaller's temporary copy once had, predictable from its process number, taken
// first by another program: that program is neither run nor written over, and the uninstall completes.
TEST_F(Deploy, AProgramPutAtTheOldPredictableNameOfTheTemporaryCopyNeverRuns)
{
    std::string folder = SeedOneEditor();
    ASSERT_EQ(Done, RunSetup("/S").code);
    std::vector<unsigned char> hostile = ReadFileBytes(SwapperPath());
    ASSERT_FALSE(hostile.empty());
    // Started suspended, so that its process number is known before it runs.
    Started uninstaller("\"" + UninstallerCopy() + "\" /uninstall /S", CREATE_SUSPENDED);
    ASSERT_TRUE(uninstaller.Running());
    std::string planted = TempFolder() + "LumivortexUninstall" + std::to_string(uninstaller.Pid()) + ".exe";
    WriteFileBytes(planted, std::string(hostile.begin(), hostile.end()));
    uninstaller.Resume();
    EXPECT_EQ(Done, uninstaller.Finish(60000));
    EXPECT_TRUE(UninstallerGone());
    EXPECT_FALSE(KeyExists(EntryKey));
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_FALSE(FileExists(Hijacked)) << TextOf(Hijacked);
    EXPECT_EQ(hostile, ReadFileBytes(planted)) << "written over";
    DeleteFileA(planted.c_str());
}

// A program that watches the temp folder and tries every way of putting itself in the place of a
// program that appears there, while the uninstaller runs: it never runs, and the uninstall completes.
TEST_F(Deploy, AProgramSwappingFilesInTheTempFolderNeverGetsItselfRun)
{
    std::string folder = SeedOneEditor();
    ASSERT_EQ(Done, RunSetup("/S").code);
    std::string log = std::string(Root) + "\\swapper.txt";
    std::vector<std::string> before = PrivateFolders(), made;
    {
        Started swapper("\"" + SwapperPath() + "\" /watch " + log);
        ASSERT_TRUE(swapper.Running());
        ASSERT_TRUE(WaitFor([&] { return TextOf(log).find("watching") != std::string::npos; }, 20000))
            << "the swapper did not start";

        RunResult run = RunProgram(UninstallerCopy(), "/uninstall /S");
        EXPECT_EQ(Done, run.code);
        EXPECT_TRUE(UninstallerGone());
        EXPECT_FALSE(KeyExists(EntryKey));
        EXPECT_FALSE(FolderExists(folder));

        // It found the temporary copy (not a test that looked the other way).
        std::vector<std::string> after = PrivateFolders();
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(made));
        EXPECT_EQ(1u, made.size()) << "one private folder for the run";
        std::string tempCopy = made.empty() ? "<no private folder>" : TempFolder() + made[0] + "\\LumivortexUninstall.exe";
        EXPECT_TRUE(WaitFor([&] { return TextOf(log).find("saw " + tempCopy) != std::string::npos; }, 10000)) << TextOf(log);
        EXPECT_FALSE(FileExists(Hijacked)) << TextOf(Hijacked) << "\nswapper's log:\n" << TextOf(log);
    } // the swapper ends
    // What it left in the temp folder: its files at the old name and staged, the folders it moved away.
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((TempFolder() + "*").c_str(), &fd);
    for (BOOL more = h != INVALID_HANDLE_VALUE; more; more = FindNextFileA(h, &fd)) {
        std::string name = fd.cFileName, path = TempFolder() + name;
        if (name.find("-swapped") != std::string::npos)
            RemoveTree(path);
        if (name.compare(0, 19, "LumivortexUninstall") == 0 || name.compare(0, 6, "lvswap") == 0)
            DeleteFileA(path.c_str());
    }
    if (h != INVALID_HANDLE_VALUE)
        FindClose(h);
    for (const std::string &name : made)
        RemoveTree(TempFolder() + name);
}

// The uninstaller's own removal cannot be set going (here its temp folder is missing): the plug-in
// files go, but the entry and the uninstaller stay, the user is told, and the exit code says so.
// Another try completes.
TEST_F(Deploy, AnUninstallerThatCannotPrepareItsOwnRemovalKeepsItsEntryForAnotherTry)
{
    std::string folder = SeedOneEditor();
    ASSERT_EQ(Done, RunSetup("/S").code);
    {
        TempFolderSetTo missing(std::string(Root) + "\\no such temp\\");
        Started uninstaller("\"" + UninstallerCopy() + "\" /uninstall");
        ASSERT_TRUE(uninstaller.Running());
        HWND box = WaitForBox("self-removal-question");
        ASSERT_TRUE(box);
        Answer(box, IDYES);
        HWND report = WaitForBox("self-removal-failed", box);
        ASSERT_TRUE(report) << "no report";
        std::string text = MessageBoxText(report);
        EXPECT_NE(std::string::npos, text.find("The Lumivortex plug-in files were removed, but the uninstaller could not "
                                               "prepare the removal of its own copy:")) << text;
        EXPECT_NE(std::string::npos, text.find("stays in Apps & Features with its uninstaller: please remove it again "
                                               "to finish.")) << text;
        EXPECT_EQ(std::string::npos, text.find("was removed from this computer")) << text;
        Answer(report, IDOK);
        EXPECT_EQ(Failed, uninstaller.Finish());
        EXPECT_EQ(Failed, RunProgram(UninstallerCopy(), "/uninstall /S").code) << "quiet, the same";
    }
    EXPECT_FALSE(FolderExists(folder)) << "the plug-in files went";
    EXPECT_TRUE(KeyExists(EntryKey));
    EXPECT_TRUE(FileExists(UninstallerCopy()));

    EXPECT_EQ(Done, RunProgram(UninstallerCopy(), "/uninstall /S").code);
    EXPECT_FALSE(KeyExists(EntryKey));
    EXPECT_TRUE(UninstallerGone());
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

// The other ways an editor holds a module: open without delete sharing (the uninstaller cannot even
// open it to delete it), or mapped as a data file. Each is "in use", kept and recorded.
TEST_F(Deploy, AModuleOpenOrMappedByARunningProgramIsInUseToo)
{
    std::string folder = SeedOneEditor();
    ASSERT_EQ(Done, RunSetup("/S").code);
    std::string held = folder + InstalledModules()[0];
    std::vector<std::string> recorded = RecordedFiles();
    for (const char *how : {"open", "datafile"}) {
        ASSERT_TRUE(editor.Hold(WindowsPath(Env(InWin64Prefix() ? "LV_HOLDER64" : "LV_HOLDER32")), held, how)) << how;
        EXPECT_EQ(InUse, RunProgram(UninstallerCopy(), "/uninstall /S").code) << how;
        EXPECT_EQ((std::vector<std::string>{InstalledModules()[0]}), ListFiles(folder)) << how;
        EXPECT_EQ((std::vector<std::string>{held}), RecordedFiles()) << how;
        EXPECT_TRUE(KeyExists(EntryKey)) << how;
        EXPECT_EQ(0, editor.LetGo()) << how;
        // Put back what the first run removed, for the next way.
        ASSERT_EQ(Done, RunSetup("/S").code);
        ASSERT_EQ(recorded, RecordedFiles());
    }
    EXPECT_EQ(Done, RunProgram(UninstallerCopy(), "/uninstall /S").code);
    EXPECT_FALSE(FolderExists(folder));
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

    // A relative folder is refused (the working folder, C:\ here, is not used); the given one stays the latest.
    run = RunSetup("/S /D=lvroot\\Relative");
    EXPECT_EQ(InvalidParameter, run.code);
    EXPECT_EQ(0, run.windows);
    EXPECT_FALSE(FolderExists(std::string(Root) + "\\Relative"));
    EXPECT_EQ(given + "\\", ReadText("InstallLocation"));

    // "." and ".." are resolved, "/" made "\", and the full form is recorded.
    EXPECT_EQ(Done, RunSetup("/S /D=" + std::string(Root) + "\\My Plug-ins\\.\\..\\My Plug-ins/Full").code);
    EXPECT_EQ(InstalledModules(), ListFiles(std::string(Root) + "\\My Plug-ins\\Full"));
    EXPECT_EQ(std::string(Root) + "\\My Plug-ins\\Full\\", ReadText("InstallLocation"));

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
    std::string seeded; // a refused line must not install here either
    if (args == "held" || args == "registration" || c.code == InvalidParameter)
        seeded = SeedOneEditor();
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
    if (c.code == InvalidParameter) {
        EXPECT_FALSE(FolderExists(seeded)) << c.args;
        EXPECT_FALSE(FileExists(UninstallerCopy())) << c.args;
        for (const std::string &m : InstalledModules())
            EXPECT_FALSE(FileExists("C:\\" + m)) << c.args << ": written into the root of C:";
    }
}

INSTANTIATE_TEST_SUITE_P(Silent, DeployFailures,
    testing::Values(FailureCase{"HeldModule", "held", InUse},
        FailureCase{"ParentMissing", "/S /D=C:\\lvroot\\missing\\deeper", NoFolder},
        FailureCase{"NoFolderFound", "/S", NoFolder},
        FailureCase{"UnknownSwitch", "/S /X", InvalidParameter},
        FailureCase{"UnknownSwitchFirst", "/quiet /S", InvalidParameter},
        FailureCase{"NoFolderAfterD", "/S /D=", InvalidParameter},
        FailureCase{"NoFolderBeforeS", "/D= /S", InvalidParameter}, // an empty variable in a script: no window
        FailureCase{"RelativeFolder", "/S /D=lvroot", InvalidParameter},
        FailureCase{"DriveRelativeFolder", "/S /D=C:lvroot", InvalidParameter},
        FailureCase{"DevicePath", "/S /D=\\\\.\\C:", InvalidParameter},
        FailureCase{"DevicePathWithSlashes", "/S /D=//./C:/", InvalidParameter},
        FailureCase{"NamespacePath", "/S /D=\\\\?\\C:\\lvroot", InvalidParameter},
        FailureCase{"DeviceName", "/S /D=C:\\lvroot\\con.txt", InvalidParameter},
        FailureCase{"CharacterNoFolderHolds", "/S /D=C:\\lvroot\\a|b", InvalidParameter},
        FailureCase{"CleanupWithOtherSwitches", "/uninstall /S /cleanup=4", InvalidParameter},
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

// A /D= folder that cannot be used, in a start with a window: named, with what is wrong with it.
TEST_F(Deploy, AFolderThatCannotBeUsedInAStartWithAWindowIsNamed)
{
    SeedOneEditor();
    const struct {
        const char *folder;
        const char *why;
    } cases[] = {
        {"lvroot\\Relative", "it is not a full path."},
        {"\\\\.\\C:", "it names a device or a system path, not a folder."},
    };
    for (const auto &c : cases) {
        Started setup("\"" + InstallerPath() + "\" /D=" + c.folder);
        ASSERT_TRUE(setup.Running());
        HWND box = WaitForBox("folder-refused");
        ASSERT_TRUE(box) << c.folder;
        EXPECT_FALSE(MainWindowOf(setup.Pid())) << "the window opened";
        std::string text = MessageBoxText(box);
        EXPECT_NE(std::string::npos, text.find(std::string("cannot install into the folder \"") + c.folder +
                                               "\" given with /D=: " + c.why))
            << text;
        EXPECT_NE(std::string::npos, text.find("full path, such as C:\\Plug-ins or \\\\server\\share\\Plug-ins")) << text;
        Answer(box, IDOK);
        EXPECT_EQ(InvalidParameter, setup.Finish()) << c.folder;
    }
    EXPECT_FALSE(KeyExists(EntryKey));
    EXPECT_FALSE(FolderExists(std::string(Root) + "\\Relative"));
}

// An uninstaller that Apps & Features or a package manager has started but that has not reached
// its single-instance check yet (held suspended here) when an install starts: the install ends
// with 1618 before touching anything, and the uninstaller then completes.
TEST_F(Deploy, AnInstallWhileTheUninstallerIsStartingEndsWithItsCodeAndChangesNothing)
{
    std::string folder = SeedOneEditor();
    ASSERT_EQ(Done, RunSetup("/S").code);
    std::vector<std::string> recorded = RecordedFiles();
    std::string other = std::string(Root) + "\\Other";
    Started uninstaller("\"" + UninstallerCopy() + "\" /uninstall /S", CREATE_SUSPENDED);
    ASSERT_TRUE(uninstaller.Running());

    RunResult run = RunSetup("/S /D=" + other);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(AlreadyRunning, run.code);
    EXPECT_EQ(0, run.windows);
    EXPECT_FALSE(FolderExists(other));
    EXPECT_EQ(recorded, RecordedFiles());
    EXPECT_EQ(folder, ReadText("InstallLocation"));
    EXPECT_EQ(InstalledModules(), ListFiles(folder));

    // The window says so before it shows, and ends the same way.
    {
        Started window("\"" + InstallerPath() + "\"");
        ASSERT_TRUE(window.Running());
        HWND box = WaitForBox("install-while-uninstalling");
        ASSERT_TRUE(box);
        EXPECT_EQ("The Lumivortex uninstaller is running. Please wait until it has finished, then start Lumivortex "
                  "Setup again.",
                  MessageBoxText(box));
        EXPECT_FALSE(MainWindowOf(window.Pid()));
        Answer(box, IDOK);
        EXPECT_EQ(AlreadyRunning, window.Finish());
    }
    EXPECT_EQ(InstalledModules(), ListFiles(folder));

    ASSERT_TRUE(uninstaller.Resume());
    EXPECT_EQ(Done, uninstaller.Finish(30000));
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_FALSE(FolderExists(other));
    EXPECT_FALSE(KeyExists(EntryKey));
    EXPECT_TRUE(UninstallerGone());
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

// Another user swaps the maker's folder for a link to a folder of theirs, which holds files of the
// modules' names and bytes (on Windows an oplock and a junction win this race within the
// uninstall; here the link is in place before it starts). Nothing behind the link is touched, the
// modules are named, and they stay recorded with the entry.
TEST_F(Deploy, AFolderSwappedForALinkBeforeTheUninstallIsNotFollowed)
{
    std::string folder = SeedOneEditor();
    ASSERT_EQ(Done, RunSetup("/S").code);
    std::vector<std::string> recorded = RecordedFiles();
    ASSERT_EQ(InstalledModules().size(), recorded.size());
    std::string victim = std::string(Root) + "\\Victim\\", aside = std::string(Root) + "\\Editor\\Plug-ins\\Moved aside\\";
    MakeFolders(WithoutSlash(victim));
    std::vector<std::vector<unsigned char>> modules;
    for (const std::string &m : InstalledModules()) {
        modules.push_back(ReadFileBytes(folder + m));
        WriteFileBytes(victim + m, std::string(modules.back().begin(), modules.back().end()));
    }
    ASSERT_TRUE(MoveFileA(WithoutSlash(folder).c_str(), WithoutSlash(aside).c_str()));
    ASSERT_TRUE(MakeLink(WithoutSlash(folder), WithoutSlash(victim)));

    Started uninstaller("\"" + UninstallerCopy() + "\" /uninstall");
    ASSERT_TRUE(uninstaller.Running());
    HWND box = WaitForBox("uninstall-link-question");
    ASSERT_TRUE(box);
    Answer(box, IDYES);
    HWND report = WaitForBox("uninstall-link", box);
    ASSERT_TRUE(report);
    std::string text = MessageBoxText(report);
    EXPECT_NE(std::string::npos, text.find("could not be removed completely")) << text;
    for (const std::string &path : recorded)
        EXPECT_NE(std::string::npos, text.find(path + " was not removed: it is now reached through a link")) << text;
    EXPECT_NE(std::string::npos, text.find("Please put the folder back or remove the link, then remove the plug-in again."))
        << text;
    EXPECT_EQ(std::string::npos, text.find("was removed from this computer")) << text;
    Answer(report, IDOK);
    EXPECT_EQ(Failed, uninstaller.Finish());

    EXPECT_TRUE(IsLink(WithoutSlash(folder)));
    for (size_t i = 0; i < modules.size(); i++) {
        EXPECT_EQ(modules[i], ReadFileBytes(victim + InstalledModules()[i])) << "behind the link";
        EXPECT_EQ(modules[i], ReadFileBytes(aside + InstalledModules()[i])) << "the real module, moved aside";
    }
    EXPECT_EQ(recorded, RecordedFiles());
    EXPECT_TRUE(KeyExists(EntryKey));
    EXPECT_TRUE(FileExists(UninstallerCopy()));
}

// A folder named Kestovan that is a link, to a folder that is empty once the modules are gone: the
// link stays, and so does what it leads to. Put there before the install, the modules written
// through it go as usual; swapped in since, they are not known to be gone, and stay recorded.
struct VendorLinkCase {
    const char *name;
    bool beforeInstall;
    DWORD code;
};

class DeployVendorLink : public Deploy, public testing::WithParamInterface<VendorLinkCase> {};

TEST_P(DeployVendorLink, StaysAndSoDoesWhatItLeadsTo)
{
    const VendorLinkCase &c = GetParam();
    std::string folder = SeedOneEditor(), mine = std::string(Root) + "\\My own folder";
    MakeFolders(mine);
    if (c.beforeInstall)
        ASSERT_TRUE(MakeLink(WithoutSlash(folder), mine));
    ASSERT_EQ(Done, RunSetup("/S").code);
    EXPECT_EQ(c.beforeInstall ? InstalledModules() : std::vector<std::string>(), ListFiles(mine));
    if (!c.beforeInstall) {
        ASSERT_TRUE(MoveFileA(WithoutSlash(folder).c_str(), (std::string(Root) + "\\Moved aside").c_str()));
        ASSERT_TRUE(MakeLink(WithoutSlash(folder), mine));
    }

    RunResult run = RunProgram(UninstallerCopy(), "/uninstall /S");
    EXPECT_EQ(c.code, run.code);
    EXPECT_TRUE(IsLink(WithoutSlash(folder)));
    EXPECT_TRUE(FolderExists(mine)) << "the folder the link leads to";
    EXPECT_TRUE(ListFiles(mine).empty());
    EXPECT_EQ(c.code != Done, KeyExists(EntryKey));
}

INSTANTIATE_TEST_SUITE_P(Uninstall, DeployVendorLink,
    testing::Values(VendorLinkCase{"ThereAtTheInstall", true, Done}, VendorLinkCase{"SwappedInSince", false, Failed}),
    [](const testing::TestParamInfo<VendorLinkCase> &info) { return std::string(info.param.name); });

// The editor's plug-in folder is a link to another drive's folder, as it was at the install (a
// relocated folder): the record names the place the files really went, and they go, with the
// maker's folder made there. A record of the earlier release, which says no place, is never taken
// through a link: those files stay, named and recorded.
struct LinkedPluginCase {
    const char *name;
    bool earlierRecord;
    DWORD code;
};

class DeployLinkedPlugins : public Deploy, public testing::WithParamInterface<LinkedPluginCase> {};

TEST_P(DeployLinkedPlugins, AreReachedAsAtTheInstall)
{
    const LinkedPluginCase &c = GetParam();
    std::string plugins = std::string(Root) + "\\Editor\\Plug-ins", real = std::string(Root) + "\\Relocated plug-ins";
    MakeFolders(std::string(Root) + "\\Editor");
    MakeFolders(real);
    ASSERT_TRUE(MakeLink(plugins, real));
    std::string folder = SeedOneEditor(); // its plug-in folder is the link
    ASSERT_EQ(Done, RunSetup("/S").code);
    ASSERT_EQ(InstalledModules(), ListFiles(real + "\\Kestovan"));
    for (const std::string &m : InstalledModules()) {
        DWORD type = 0;
        std::vector<unsigned char> value = RecordedValue(folder + m, &type);
        std::vector<unsigned char> bytes = ReadFileBytes(real + "\\Kestovan\\" + m);
        std::vector<unsigned char> expected = RecordedFileData(bytes, real + "\\Kestovan\\" + m);
        EXPECT_EQ((DWORD)REG_BINARY, type) << m;
        ASSERT_EQ(expected.size(), value.size()) << m;
        // The final path comes from Windows, in the case the folders have on disk.
        EXPECT_EQ(0, memcmp(expected.data(), value.data(), 4 + Sha256Size)) << m;
        const char *final = (const char *)value.data() + 4 + Sha256Size;
        EXPECT_EQ(0, _stricmp((const char *)expected.data() + 4 + Sha256Size, final)) << final;
        if (c.earlierRecord)
            SetRecordedValue(folder + m, REG_DWORD, EarlierRecordData(bytes.size()));
    }

    RunResult run = RunProgram(UninstallerCopy(), "/uninstall /S");
    EXPECT_EQ(c.code, run.code);
    EXPECT_TRUE(IsLink(plugins));
    EXPECT_TRUE(FolderExists(real));
    if (c.code == Done) {
        EXPECT_FALSE(FolderExists(real + "\\Kestovan")) << "the maker's folder, real and emptied";
        EXPECT_FALSE(KeyExists(EntryKey));
    } else {
        EXPECT_EQ(InstalledModules(), ListFiles(real + "\\Kestovan"));
        EXPECT_EQ(InstalledModules().size(), RecordedFiles().size());
        EXPECT_TRUE(KeyExists(EntryKey));
    }
}

INSTANTIATE_TEST_SUITE_P(Uninstall, DeployLinkedPlugins,
    testing::Values(LinkedPluginCase{"Recorded", false, Done}, LinkedPluginCase{"RecordedByTheEarlierRelease", true, Failed}),
    [](const testing::TestParamInfo<LinkedPluginCase> &info) { return std::string(info.param.name); });

// An update leaves the older version's modules in folders it never reached: each record value says
// what was written there, so they go too. Values of the earlier release (the size alone) are
// compared with the modules this setup carries: a match goes, anything else is the user's and stays.
TEST_F(Deploy, AnUpdatesOlderModulesInFoldersItNeverReachedGoByTheirRecordedHash)
{
    std::string folder = SeedOneEditor();
    ASSERT_EQ(Done, RunSetup("/S").code);
    std::string older = std::string(Root) + "\\Older Editor\\Kestovan\\", earlier = std::string(Root) + "\\Earlier\\Kestovan\\";
    MakeFolders(WithoutSlash(older));
    MakeFolders(WithoutSlash(earlier));
    std::vector<unsigned char> olderModule = Payload(3000, "LUMIVORTEX.8BF");
    olderModule[0x50] ^= 0x20; // an older build
    WriteFileBytes(older + "Lumivortex.8bf", std::string(olderModule.begin(), olderModule.end()));
    SetRecordedValue(older + "Lumivortex.8bf", REG_BINARY, RecordedFileData(olderModule, older + "Lumivortex.8bf"));
    std::vector<unsigned char> carried = Payload(3000, "LUMIVORTEX.8BF");
    WriteFileBytes(earlier + "Lumivortex.8bf", std::string(carried.begin(), carried.end()));
    SetRecordedValue(earlier + "Lumivortex.8bf", REG_DWORD, EarlierRecordData(carried.size()));
    WriteFileBytes(earlier + "Own.8bf", "the user's own filter");
    SetRecordedValue(earlier + "Own.8bf", REG_DWORD, EarlierRecordData(21));

    RunResult run = RunProgram(UninstallerCopy(), "/uninstall /S");
    EXPECT_EQ(Done, run.code);
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_FALSE(FolderExists(older)) << "the older module and its emptied folder";
    EXPECT_EQ((std::vector<std::string>{"Own.8bf"}), ListFiles(earlier));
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
