#include "tests/mainwindow/driver.h"

#include <stdio.h>
#include <stdlib.h>

#include "tests/support/testing.h"

InstallerProcess::~InstallerProcess()
{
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
    if (WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0)
        return false;
    GetExitCodeProcess(pi_.hProcess, exitCode);
    return true;
}

namespace {
struct FindArgs {
    DWORD pid;
    const char *title; // null: the 600 x 320 main dialog
    HWND skip;         // a window not to find (the main dialog, which has a title too)
    HWND found;
};

BOOL CALLBACK FindProc(HWND w, LPARAM p)
{
    FindArgs *a = (FindArgs *)p;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != a->pid || w == a->skip || !IsWindowVisible(w))
        return TRUE;
    char text[256] = "";
    GetWindowTextA(w, text, sizeof text);
    RECT r;
    GetClientRect(w, &r);
    if (a->title ? strcmp(text, a->title) == 0 : (r.right == 600 && r.bottom == 320)) {
        a->found = w;
        return FALSE;
    }
    return TRUE;
}
} // namespace

HWND InstallerProcess::FindWindowTitled(const char *title) const
{
    FindArgs a = {pi_.dwProcessId, title, title ? window_ : 0, 0};
    EnumWindows(FindProc, (LPARAM)&a);
    return a.found;
}

HWND InstallerProcess::WaitForMainWindow(int ms)
{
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
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = 0;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, width, height, screen, left, top, SRCCOPY);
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
    int row = width * 3 + (4 - width * 3 % 4) % 4;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + row * height;
    ih.biSize = sizeof ih;
    ih.biWidth = width;
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    std::vector<unsigned char> line(row, 0);
    for (int y = height - 1; y >= 0; y--) {
        for (int x = 0; x < width; x++) {
            DWORD p = At(x, y);
            line[x * 3] = (unsigned char)(p & 0xFF);
            line[x * 3 + 1] = (unsigned char)((p >> 8) & 0xFF);
            line[x * 3 + 2] = (unsigned char)((p >> 16) & 0xFF);
        }
        fwrite(line.data(), 1, row, f);
    }
    fclose(f);
    return true;
}

Capture LoadBitmapPixels(HMODULE module, int id)
{
    Capture cap;
    HBITMAP bmp = LoadBitmapA(module, MAKEINTRESOURCEA(id));
    if (!bmp)
        return cap;
    BITMAP info;
    GetObjectA(bmp, sizeof info, &info);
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
    DeleteObject(bmp);
    return cap;
}

int CountMismatches(const Capture &cap, const Capture &element, int x, int y)
{
    int bad = 0;
    for (int j = 0; j < element.height; j++)
        for (int i = 0; i < element.width; i++) {
            DWORD want = element.At(i, j);
            if (want == 0xFFFFFF || x + i >= cap.width || y + j >= cap.height)
                continue; // white is transparent
            if (cap.At(x + i, y + j) != want)
                bad++;
        }
    return bad;
}

std::string WindowsPath(const std::string &unixPath)
{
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
    SendMouse(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
    SendMouse(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    Sleep(150);
}

void InstallerProcess::Key(WORD vk) const
{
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
    PostMessageW(window_, WM_COMMAND, MAKEWPARAM(1033, CBN_SELCHANGE), (LPARAM)List());
    Sleep(300);
}

std::string MessageBoxText(HWND box)
{
    // The box's text is its static control 0xFFFF; read it wide across processes.
    WCHAR wide[4096] = {};
    SendMessageW(GetDlgItem(box, 0xFFFF), WM_GETTEXT, sizeof wide / sizeof wide[0], (LPARAM)wide);
    char text[8192] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, NULL, NULL);
    return text;
}

static std::string EnvPath(const char *name)
{
    const char *v = getenv(name);
    return WindowsPath(v ? v : "");
}

std::string RunAccClient(bool bits64, HWND window, const std::vector<std::string> &args, DWORD *exitCode)
{
    static int runs;
    char out[MAX_PATH];
    GetTempPathA(sizeof out, out);
    std::string file = std::string(out) + "lv-a11y-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs) + ".txt";
    std::string exe = EnvPath(bits64 ? "LV_A11Y64" : "LV_A11Y32");
    char handle[32];
    snprintf(handle, sizeof handle, "%llx", (unsigned long long)(ULONG_PTR)window);
    std::string cmd = "\"" + exe + "\" \"" + file + "\" " + args[0] + " " + handle;
    for (size_t i = 1; i < args.size(); i++)
        cmd += " \"" + args[i] + "\"";
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(exe.c_str(), line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return "";
    DWORD code = 99;
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 98);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (exitCode)
        *exitCode = code;
    std::vector<unsigned char> bytes = ReadFileBytes(file);
    DeleteFileA(file.c_str());
    return std::string(bytes.begin(), bytes.end());
}

static std::vector<std::string> Split(const std::string &text, char by)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(by, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

AccTree ReadAccTree(bool bits64, HWND window)
{
    AccTree tree;
    for (const std::string &line : Split(RunAccClient(bits64, window, {"tree"}), '\n')) {
        std::vector<std::string> f = Split(line, '|');
        if (f[0] == "self" && f.size() >= 5) {
            tree.role = atol(f[1].c_str());
            tree.name = f[2];
            tree.state = strtol(f[3].c_str(), NULL, 16);
            tree.count = atol(f[4].c_str());
        } else if (f[0] == "child" && f.size() >= 8) {
            AccChild c;
            c.id = atol(f[1].c_str());
            c.role = atol(f[2].c_str());
            c.name = f[3];
            c.value = f[4];
            c.state = strtol(f[5].c_str(), NULL, 16);
            long x = 0, y = 0, w = 0, h = 0;
            sscanf(f[6].c_str(), "%ld,%ld,%ld,%ld", &x, &y, &w, &h);
            SetRect(&c.area, x, y, x + w, y + h);
            c.action = f[7];
            tree.children.push_back(c);
        } else if (f[0] == "focus" && f.size() >= 2) {
            tree.focus = f[1];
        }
    }
    return tree;
}

const AccChild *AccTree::Find(const std::string &childName) const
{
    for (const AccChild &c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

std::vector<std::string> AccTree::Names() const
{
    std::vector<std::string> names;
    for (const AccChild &c : children)
        names.push_back(c.name);
    return names;
}

std::vector<bool> ReaderBitnesses()
{
    if (InWin64Prefix())
        return {false, true};
    return {false};
}
