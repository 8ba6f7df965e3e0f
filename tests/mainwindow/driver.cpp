/*
 * Drives the installer from outside for the end-to-end tests: it starts and ends the process,
 * finds its main window by client size at the prefix scale, moves the mouse and presses keys
 * through SendInput, copies screen pixels into Capture values and compares them with bitmaps, and
 * reads the folder combo box and message boxes across processes with wide messages. Start must
 * come before WaitForMainWindow, which stores window_; MoveTo, Click, Key, Grab and Choose all act
 * on that stored window. HeldModule runs a helper that keeps a file open until it is told to let
 * go through two named events.
 */
#include "tests/mainwindow/driver.h"

#include <stdio.h>
#include <stdlib.h>

int PrefixDpi()
{
    // An unset, zero, negative or non-numeric LV_DPI gives 96.
    const char *dpi = getenv("LV_DPI");
    return dpi && atoi(dpi) > 0 ? atoi(dpi) : 96;
}

int Scaled(int value, int dpi)
{
    // A dpi of 0 means the prefix scale. MulDiv rounds to the nearest value: 475 at 120 DPI is
    // 593.75, which gives 594.
    return MulDiv(value, dpi ? dpi : PrefixDpi(), 96);
}

RECT Scaled(RECT r, int dpi)
{
    // Each edge is rounded on its own, so the scaled width can be one pixel off from the width
    // scaled directly.
    RECT s = {Scaled(r.left, dpi), Scaled(r.top, dpi), Scaled(r.right, dpi), Scaled(r.bottom, dpi)};
    return s;
}

POINT Scaled(POINT p, int dpi)
{
    POINT s = {Scaled(p.x, dpi), Scaled(p.y, dpi)};
    return s;
}

InstallerProcess::~InstallerProcess()
{
    // A still-running installer is ended with exit code 1, then waited on for up to 5 s before its
    // handles are closed.
    if (pi_.hProcess) {
        if (Running())
            TerminateProcess(pi_.hProcess, 1);
        WaitForSingleObject(pi_.hProcess, 5000);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
}

bool InstallerProcess::Start()
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    // The path is quoted so that spaces keep it one argument, and a writable, 0-terminated copy is
    // handed over because CreateProcessA takes a writable command line. The installer runs in C:\.
    std::string cmd = "\"" + exe_ + "\"";
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    return CreateProcessA(exe_.c_str(), line.data(), NULL, NULL, FALSE, 0, NULL, "C:\\", &si, &pi_) != 0;
}

bool InstallerProcess::Running() const
{
    return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

bool InstallerProcess::WaitForExit(int ms, DWORD *exitCode)
{
    // On a timeout or failure, exitCode is left unchanged, which is why callers preset it.
    if (WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0)
        return false;
    GetExitCodeProcess(pi_.hProcess, exitCode);
    return true;
}

namespace {
// Carries the search into FindProc through EnumWindows' LPARAM and carries the result back out.
struct FindArgs {
    DWORD pid;
    const char *title; // null: the main dialog, 600 x 320 at 96 DPI
    HWND skip;         // a window not to find (the main dialog, which has a title too)
    HWND found;
    bool all;          // go on after a find, counting them
    int count;         // windows found
};

BOOL CALLBACK FindProc(HWND w, LPARAM p)
{
    FindArgs *a = (FindArgs *)p;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    // Windows of other processes, the skipped window and hidden windows are passed over.
    if (pid != a->pid || w == a->skip || !IsWindowVisible(w))
        return TRUE;
    char text[256] = "";
    GetWindowTextA(w, text, sizeof text);
    RECT r;
    GetClientRect(w, &r);
    // A title must match exactly. Without a title, only the client size at the prefix scale
    // counts, so a main window that has been rescaled by WM_DPICHANGED is not found again.
    if (a->title ? strcmp(text, a->title) == 0 : (r.right == Scaled(600) && r.bottom == Scaled(320))) {
        a->found = w;
        a->count++;
        // Returning FALSE stops the enumeration at the first match unless all is set.
        return a->all;
    }
    return TRUE;
}
} // namespace

HWND InstallerProcess::FindWindowTitled(const char *title) const
{
    // When a title is given, the main window is excluded, because it also has a title.
    FindArgs a = {pi_.dwProcessId, title, title ? window_ : 0, 0, false, 0};
    EnumWindows(FindProc, (LPARAM)&a);
    return a.found;
}

int InstallerProcess::CountWindowsTitled(const char *title) const
{
    // Counts every match; found ends up as the last match.
    FindArgs a = {pi_.dwProcessId, title, window_, 0, true, 0};
    EnumWindows(FindProc, (LPARAM)&a);
    return a.count;
}

HWND InstallerProcess::WaitForMainWindow(int ms)
{
    // Each try stores its result in window_, so after a timeout window_ is 0.
    WaitFor([&] { return (window_ = FindWindowTitled(nullptr)) != 0; }, ms);
    if (window_)
        Sleep(400); // the first paint cycle starts with a 50 ms pause; let it finish
    return window_;
}

std::vector<std::string> InstallerProcess::ListEntries() const
{
    // Cross-process ANSI CB_GETLBTEXT is broken in Wine; the wide form works.
    std::vector<std::string> entries;
    HWND list = List();
    LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        WCHAR wide[1024] = {};
        // Entries of 1000 characters or more are skipped so that the text and its terminator fit
        // the 1024-character buffer.
        if (SendMessageW(list, CB_GETLBTEXTLEN, i, 0) >= 1000)
            continue;
        SendMessageW(list, CB_GETLBTEXT, i, (LPARAM)wide);
        char text[2048] = "";
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, NULL, NULL);
        entries.push_back(text);
    }
    return entries;
}

int InstallerProcess::ListSelection() const
{
    return (int)SendMessageW(List(), CB_GETCURSEL, 0, 0);
}

static Capture GrabScreen(int left, int top, int width, int height)
{
    Capture cap;
    cap.width = width;
    cap.height = height;
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height makes a top-down DIB, so the first row in bits is the top row of the
    // grabbed area.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = 0;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, width, height, screen, left, top, SRCCOPY);
    // Makes sure the batched BitBlt has finished before bits is read.
    GdiFlush();
    cap.pixels.assign((DWORD *)bits, (DWORD *)bits + width * height);
    for (DWORD &p : cap.pixels)
        p &= 0xFFFFFF;
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
    return cap;
}

Capture InstallerProcess::Grab() const
{
    RECT r;
    GetClientRect(window_, &r);
    POINT origin = {0, 0};
    ClientToScreen(window_, &origin);
    // Copies whatever the screen shows at the client area, so any window lying over it is captured
    // too.
    return GrabScreen(origin.x, origin.y, r.right, r.bottom);
}

Capture GrabWindow(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    return GrabScreen(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool Capture::SaveBmp(const std::string &path) const
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes plus 1.
    int row = width * 3 + (4 - width * 3 % 4) % 4;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + row * height;
    ih.biSize = sizeof ih;
    ih.biWidth = width;
    // A positive height means bottom-up rows, which is why the loop writes from the last row to
    // the first.
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    std::vector<unsigned char> line(row, 0);
    for (int y = height - 1; y >= 0; y--) {
        for (int x = 0; x < width; x++) {
            DWORD p = At(x, y);
            // BMP stores each pixel as blue, green, red.
            line[x * 3] = (unsigned char)(p & 0xFF);
            line[x * 3 + 1] = (unsigned char)((p >> 8) & 0xFF);
            line[x * 3 + 2] = (unsigned char)((p >> 16) & 0xFF);
        }
        fwrite(line.data(), 1, row, f);
    }
    fclose(f);
    return true;
}

Capture BitmapPixels(HBITMAP bmp)
{
    Capture cap;
    BITMAP info;
    // A null handle or a non-bitmap gives an empty Capture of width 0, which callers check with
    // width > 0.
    if (!bmp || !GetObjectA(bmp, sizeof info, &info))
        return cap;
    cap.width = info.bmWidth;
    cap.height = info.bmHeight;
    cap.pixels.resize(cap.width * cap.height);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = cap.width;
    bi.bmiHeader.biHeight = -cap.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    HDC dc = GetDC(NULL);
    GetDIBits(dc, bmp, 0, cap.height, cap.pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(NULL, dc);
    for (DWORD &p : cap.pixels)
        p &= 0xFFFFFF;
    return cap;
}

Capture LoadBitmapPixels(HMODULE module, int id)
{
    HBITMAP bmp = LoadBitmapA(module, MAKEINTRESOURCEA(id));
    Capture cap = BitmapPixels(bmp);
    if (bmp)
        DeleteObject(bmp);
    return cap;
}

int CountMismatches(const Capture &cap, const Capture &element, int x, int y)
{
    int bad = 0;
    for (int j = 0; j < element.height; j++)
        for (int i = 0; i < element.width; i++) {
            DWORD want = element.At(i, j);
            // Off-canvas element pixels are skipped rather than counted, so an element running
            // past cap's edge is checked only where the two overlap.
            if (want == 0xFFFFFF || x + i >= cap.width || y + j >= cap.height)
                continue; // white is transparent
            if (cap.At(x + i, y + j) != want)
                bad++;
        }
    return bad;
}

std::string WindowsPath(const std::string &unixPath)
{
    // Unix paths are reached through Wine's Z: drive: /tmp/a.bmp becomes Z:\tmp\a.bmp.
    std::string p = "Z:" + unixPath;
    for (char &c : p)
        if (c == '/')
            c = '\\';
    return p;
}

static void SendMouse(DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
    // A short pause after each event gives the installer time to handle it before the next one.
    Sleep(30);
}

void InstallerProcess::MoveTo(int x, int y) const
{
    POINT p = {x, y};
    ClientToScreen(window_, &p);
    SetCursorPos(p.x, p.y);
    SendMouse(MOUSEEVENTF_MOVE); // a zero move makes sure the window sees the position
    Sleep(80);
}

void InstallerProcess::Click(int x, int y, bool right) const
{
    MoveTo(x, y);
    // Down and up go out as separate inputs, each followed by its own pause.
    SendMouse(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
    SendMouse(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    Sleep(150);
}

void InstallerProcess::Key(WORD vk) const
{
    // The keys go to the foreground window, so the installer is brought forward first.
    SetForegroundWindow(window_);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof in[0]);
    Sleep(200);
}

void InstallerProcess::KeyWith(WORD modifier, WORD vk) const
{
    SetForegroundWindow(window_);
    INPUT in[4] = {};
    for (INPUT &i : in)
        i.type = INPUT_KEYBOARD;
    // The order is modifier down, key down, key up, modifier up.
    in[0].ki.wVk = in[3].ki.wVk = modifier;
    in[1].ki.wVk = in[2].ki.wVk = vk;
    in[2].ki.dwFlags = in[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, in, sizeof in[0]);
    Sleep(200);
}

void InstallerProcess::Choose(int index) const
{
    // As the list does when the user picks an entry: select, then notify the dialog.
    SendMessageW(List(), CB_SETCURSEL, index, 0);
    // The notification is posted, not sent, so this call returns before the dialog handles it; the
    // pause gives the dialog time to react.
    PostMessageW(window_, WM_COMMAND, MAKEWPARAM(1033, CBN_SELCHANGE), (LPARAM)List());
    Sleep(300);
}

std::string MessageBoxText(HWND box)
{
    // The box's text is its static control 0xFFFF; read it wide across processes.
    WCHAR wide[4096] = {};
    // The buffer size is given in WCHARs, not bytes.
    SendMessageW(GetDlgItem(box, 0xFFFF), WM_GETTEXT, sizeof wide / sizeof wide[0], (LPARAM)wide);
    char text[8192] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, NULL, NULL);
    return text;
}

bool HeldModule::Hold(const std::string &holder, const std::string &path, const char *how)
{
    LetGo();
    ready_ = CreateEventA(NULL, TRUE, FALSE, "lv-e2e-holder-ready");
    letGo_ = CreateEventA(NULL, TRUE, FALSE, "lv-e2e-holder-exit");
    // CreateEventA returns an existing event of the same name with its old state, so both events
    // are reset before the helper starts.
    ResetEvent(ready_);
    ResetEvent(letGo_);
    std::string cmd = "\"" + holder + "\" \"" + path + "\" lv-e2e-holder-ready lv-e2e-holder-exit " + how;
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(holder.c_str(), line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi_))
        return false;
    // Succeeds only when the helper signals ready within 10 s.
    return WaitForSingleObject(ready_, 10000) == WAIT_OBJECT_0;
}

int HeldModule::LetGo()
{
    // Returns -1 when there is no helper, when it does not exit within 10 s, or when its exit code
    // cannot be read.
    int code = -1;
    if (pi_.hProcess) {
        SetEvent(letGo_);
        DWORD exit = 1;
        if (WaitForSingleObject(pi_.hProcess, 10000) == WAIT_OBJECT_0 && GetExitCodeProcess(pi_.hProcess, &exit))
            code = (int)exit;
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
        // Clearing pi_ makes a second LetGo, and the LetGo at the start of Hold, do nothing to the
        // old process.
        pi_ = PROCESS_INFORMATION();
    }
    if (ready_)
        CloseHandle(ready_);
    if (letGo_)
        CloseHandle(letGo_);
    ready_ = letGo_ = 0;
    return code;
}
