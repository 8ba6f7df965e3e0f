// The machine the end-to-end tests seed, use and clear: the installer under test, its
// art and payloads, the editors' registry keys, and what an install registers.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/mainwindow/driver.h"

extern const char *const Root; // C:\lvroot: the tests' folders, made fresh for each test

const REGSAM View32 = KEY_WOW64_32KEY; // the view a 32-bit program sees, and Apps & Features reads for one
const REGSAM View64 = KEY_WOW64_64KEY; // the 64-bit view (the only view on 32-bit Windows)

// The environment variable name, or "".
std::string Env(const char *name);

// The Windows path of the installer under test.
std::string InstallerPath();

// The maker's folder under the program files folder a 32-bit program is given.
std::string VendorProgramFolder();

// Where an install puts the uninstaller copy.
std::string UninstallerCopy();

// The module files an install puts into a plain folder in this prefix, in listing order.
std::vector<std::string> InstalledModules();

// Sets a REG_SZ value, creating the key.
void SetString(HKEY root, const std::string &key, const char *name, const std::string &data, REGSAM view = View32);

// Removes every key the installer's scan reads (both views), the diagnostic log, and what an
// install registers: the Apps & Features entry and the uninstaller copy.
void ClearMachine();

// Pure white pixels of cap inside r.
int WhitePixels(const Capture &cap, RECT r);

// True when the desktop shell lists its desktop window, as on a logged-on Windows desktop.
bool DesktopShellRuns();

// While it lives, the prefix's https handler records each address it is given in the file
// record ("address\nparent program name"), instead of opening a browser.
class RecordedBrowser {
public:
    explicit RecordedBrowser(const std::string &record);
    ~RecordedBrowser();

private:
    char saved_[1024] = "";
    bool hadHandler_ = false;
};

// A fresh machine for each test, the installer's own resources at hand, and artifacts saved
// under artifacts/<arch>/.
class SeededMachine : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    // The bytes of a payload resource of the installer.
    std::vector<unsigned char> Payload(int type, const char *name);
    // A single Photoshop with its plug-in folder, found through HKCU; returns its list entry.
    std::string SeedOneEditor();
    // Saves the window as a test artifact.
    void Screenshot(const InstallerProcess &p, const std::string &name);

    static HMODULE art;
    static std::string artifacts;
};
