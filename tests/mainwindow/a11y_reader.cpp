/*
 * Starts the accessibility client as a separate process, lets it write its '|'-separated records
 * to a temporary file, and parses them back. RunAccClient picks the client from LV_A11Y64 or
 * LV_A11Y32, waits for it and returns the file's text. ReadAccTree parses the tree command's self,
 * child and focus records into an AccTree.
 */
#include "tests/mainwindow/a11y_reader.h"

#include <stdio.h>
#include <stdlib.h>

#include "tests/mainwindow/driver.h"
#include "tests/support/testing.h"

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
    // The process id plus a call counter keeps each run's file apart, e.g. "lv-a11y-1234-3.txt".
    std::string file = std::string(out) + "lv-a11y-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs) + ".txt";
    std::string exe = EnvPath(bits64 ? "LV_A11Y64" : "LV_A11Y32");
    char handle[32];
    // Hexadecimal, since the client reads the handle with strtoull in base 16.
    snprintf(handle, sizeof handle, "%llx", (unsigned long long)(ULONG_PTR)window);
    // args[0] is the command and must exist; it goes unquoted before the handle, and the remaining
    // arguments follow quoted.
    std::string cmd = "\"" + exe + "\" \"" + file + "\" " + args[0] + " " + handle;
    for (size_t i = 1; i < args.size(); i++)
        cmd += " \"" + args[i] + "\"";
    // CreateProcessA may write into the command line, so it gets a writable copy.
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(exe.c_str(), line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return "";
    DWORD code = 99;
    // A client still running after 20 seconds is ended with exit code 98; 99 remains only if the
    // exit code cannot be read.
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
    // Empty fields are kept: "a||b" gives a, "", b, and "" gives one empty part, so f[0] always
    // exists below.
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
            // Location "10,20,30,40" becomes the rectangle 10,20 to 40,60.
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
    // Returns the first child of that name; the pointer lasts as long as children is unchanged.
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
