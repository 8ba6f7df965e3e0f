// Reads the installer's window as a screen reader does, through the accessibility client
// (a11y_client, 32- or 64-bit) run in its own process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What an accessibility client in another process read of the installer's window (a11y_client).
struct AccChild {
    long id = 0, role = 0, state = 0;
    std::string name, value, action;
    RECT area = {};                                // client coordinates
};
struct AccTree {
    long role = 0, state = 0, count = -1;
    std::string name, focus;                       // focus: the name of the focused child
    std::vector<AccChild> children;
    const AccChild *Find(const std::string &name) const;
    std::vector<std::string> Names() const;
};

// Runs the accessibility client (the 64-bit one when bits64) on window with the given command and
// arguments; returns what it wrote ("" when it could not run or failed).
std::string RunAccClient(bool bits64, HWND window, const std::vector<std::string> &args, DWORD *exitCode = nullptr);

// The client's tree of window.
AccTree ReadAccTree(bool bits64, HWND window);

// The readers this prefix can run: 32-bit, and in a 64-bit prefix 64-bit too.
std::vector<bool> ReaderBitnesses();
