/*
 * Test support for the installer tests. It wipes the registry keys and folders of the vendor and
 * of several image editors before and after each test, and it can seed one editor's plug-in
 * folder. It can also point the https open command at a recorder and save screenshots into one
 * artifacts folder per prefix. The installer is loaded as a data file once per suite so that its
 * embedded resources can be read. SetUpTestSuite must run before SetUp, which fails each test when
 * that load failed.
 */
#include "tests/mainwindow/machine.h"

#include <exdisp.h>
#include <shlobj.h>
#include <stdlib.h>

#include "tests/support/testing.h"

const char *const Root = "C:\\lvroot";

std::string Env(const char *name)
{
    const char *v = getenv(name);
    // A null result from getenv becomes an empty string, so an unset variable reads the same as an
    // empty one.
    return v ? v : "";
}

std::string InstallerPath()
{
    return WindowsPath(Env("LV_INSTALLER"));
}

std::string VendorProgramFolder()
{
    // Under a 64-bit prefix the vendor folder sits below "Program Files (x86)".
    return InWin64Prefix() ? "C:\\Program Files (x86)\\Kestovan" : "C:\\Program Files\\Kestovan";
}

std::string UninstallerCopy()
{
    return VendorProgramFolder() + "\\Lumivortex\\LumivortexSetup.exe";
}

std::vector<std::string> InstalledModules()
{
    if (InWin64Prefix())
        return {"Lumivortex(X64).8bf", "Lumivortex.8bf"};
    return {"Lumivortex.8bf"};
}

void SetString(HKEY root, const std::string &key, const char *name, const std::string &data, REGSAM view)
{
    HKEY k;
    // ASSERT_EQ returns from SetString on failure, so no value is written and no key is closed.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, key.c_str(), 0, NULL, 0, KEY_WRITE | view, NULL, &k, NULL)) << key;
    // The size counts the terminating NUL, as REG_SZ data needs.
    RegSetValueExA(k, name, 0, REG_SZ, (const BYTE *)data.c_str(), (DWORD)data.size() + 1);
    RegCloseKey(k);
}

void ClearMachine()
{
    const char *vendors[] = {"Software\\Kestovan", "Software\\Adobe", "Software\\Corel", "Software\\Jasc", "Software\\Xara"};
    // The 32-bit and 64-bit registry views are kept apart by redirection, so each key is deleted
    // in both.
    for (REGSAM view : {View32, View64}) {
        for (const char *v : vendors) {
            DeleteRegTree(HKEY_CURRENT_USER, v, view);
            DeleteRegTree(HKEY_LOCAL_MACHINE, v, view);
        }
        DeleteRegTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\fireworks.exe", view);
        DeleteRegTree(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KestovanLumivortex", view);
    }
    DeleteRegTree(HKEY_CLASSES_ROOT, "PI3.Image");
    DeleteFileA("C:\\inst581.txt");
    RemoveTree(VendorProgramFolder());
    DeleteFileA(VendorProgramFolder().c_str()); // a test puts a file of that name in the way
}

static const char HttpsHandler[] = "https\\shell\\open\\command";

RecordedBrowser::RecordedBrowser(const std::string &record)
{
    // The size is in bytes. On success the current default command is kept in saved_ so the
    // destructor can restore it.
    LONG cb = sizeof saved_;
    hadHandler_ = RegQueryValueA(HKEY_CLASSES_ROOT, HttpsHandler, saved_, &cb) == ERROR_SUCCESS;
    SetString(HKEY_CLASSES_ROOT, HttpsHandler, "", "\"" + WindowsPath(Env("LV_RECORDER")) + "\" \"" + record + "\" \"%1\"");
}

RecordedBrowser::~RecordedBrowser()
{
    // The saved command is written back only when one existed before.
    if (hadHandler_)
        SetString(HKEY_CLASSES_ROOT, HttpsHandler, "", saved_);
}

HMODULE SeededMachine::art;
std::string SeededMachine::artifacts;

void SeededMachine::SetUpTestSuite()
{
    // LOAD_LIBRARY_AS_DATAFILE maps the file for resource access without running its code. On
    // failure art is null, and SetUp checks it.
    art = LoadLibraryExA(InstallerPath().c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    // One folder per prefix: win64, win32, and the scaled ones (win64-dpi144).
    artifacts = Env("LV_ARTIFACTS") + "/" + (Env("LV_PREFIX_NAME").empty() ? Env("LV_ARCH") : Env("LV_PREFIX_NAME"));
    CreateDirectoryA(WindowsPath(artifacts).c_str(), NULL);
}

void SeededMachine::SetUp()
{
    ASSERT_TRUE(art) << InstallerPath();
    ClearMachine();
    MakeFreshFolder(Root);
    SetKeyboardCues(false); // as on Windows by default: a mouse user sees no focus cue
}

void SeededMachine::TearDown()
{
    ClearMachine();
    RemoveTree(Root);
    RemoveTree("C:\\Program Files\\Lvtest Editors");
    RemoveTree("C:\\Program Files (x86)\\Lvtest Editors");
}

std::vector<unsigned char> SeededMachine::Payload(int type, const char *name)
{
    // The lookup uses the resource name and numeric type. An absent resource gives an empty
    // vector.
    HRSRC res = FindResourceA(art, name, MAKEINTRESOURCEA(type));
    if (!res)
        return {};
    const unsigned char *p = (const unsigned char *)LockResource(LoadResource(art, res));
    return std::vector<unsigned char>(p, p + SizeofResource(art, res));
}

std::string SeededMachine::SeedOneEditor()
{
    std::string plugins = std::string(Root) + "\\Editor\\Plug-ins";
    MakeFolders(plugins);
    SetString(HKEY_CURRENT_USER, "Software\\Adobe\\Photoshop\\9.0", "PluginPath", plugins);
    // The expected folder is spelled with different case from the created one. Windows ignores
    // case in file names, so both name the same folder.
    return "C:\\Lvroot\\Editor\\Plug-Ins\\Kestovan\\";
}

void SeededMachine::Screenshot(const InstallerProcess &p, const std::string &name)
{
    p.Grab().SaveBmp(WindowsPath(artifacts + "/" + name + ".bmp"));
}

int WhitePixels(const Capture &cap, RECT r)
{
    int n = 0;
    // The right and bottom edges are excluded, so a 10 by 4 rect that is all white gives 40.
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++)
            n += cap.At(x, y) == 0xFFFFFF;
    return n;
}

bool DesktopShellRuns()
{
    bool runs = false;
    // COM must be initialized on this thread, and a failure counts as no shell.
    if (FAILED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED)))
        return false;
    IShellWindows *windows = 0;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellWindows, NULL, CLSCTX_LOCAL_SERVER, IID_IShellWindows, (void **)&windows))) {
        VARIANT location = {}, empty = {};
        location.vt = VT_I4;
        location.lVal = CSIDL_DESKTOP;
        long window = 0;
        IDispatch *desktop = 0;
        // Only S_OK counts as running, so S_FALSE (no desktop window found) gives false.
        runs = windows->FindWindowSW(&location, &empty, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &desktop) == S_OK;
        if (desktop)
            desktop->Release();
        windows->Release();
    }
    // This balances the successful CoInitializeEx above.
    CoUninitialize();
    return runs;
}
