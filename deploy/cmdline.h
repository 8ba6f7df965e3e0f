// The command line for administrators and package managers, and the exit codes of every run.
#pragma once

#include <windows.h>

#include "core/state.h"

// Exit codes, the same for installing and removing. System codes where one says it.
enum ExitCode {
    EXIT_DONE = 0,
    EXIT_NO_FOLDER = ERROR_PATH_NOT_FOUND,           // 3: no plug-in folder found and none given, or it cannot be used
    EXIT_FILE_IN_USE = ERROR_SHARING_VIOLATION,      // 32: a running program holds a plug-in module
    EXIT_INVALID_PARAMETER = ERROR_INVALID_PARAMETER, // 87: an unknown switch, a /D= folder refused, /cleanup= with others,
                                                      //     /LOG= without a value or into a missing folder
    EXIT_DISK_FULL = ERROR_DISK_FULL,                // 112: a file could not be written for want of room
    EXIT_NOT_REGISTERED = ERROR_CANTWRITE,           // 1013: installed, but no Apps & Features entry
    EXIT_CANCELLED = ERROR_INSTALL_USEREXIT,         // 1602: the user closed the window or answered No
    EXIT_FAILED = ERROR_INSTALL_FAILURE,             // 1603: a file could not be written or removed
    EXIT_ALREADY_RUNNING = ERROR_INSTALL_ALREADY_RUNNING, // 1618: another copy of the setup program runs
    EXIT_DOWNGRADE = ERROR_PRODUCT_VERSION           // 1638: a newer module was kept (silent, no /ALLOWDOWNGRADE)
};

enum { SwitchTextSize = 64 };

enum CommandAction {
    ACTION_WINDOW,    // no switch: the window, as always
    ACTION_INSTALL,   // /S: install without a window
    ACTION_UNINSTALL, // /uninstall, quiet with /S
    ACTION_CLEANUP,   // /cleanup=<pid>: the temporary copy that removes the uninstaller after process pid ends
    ACTION_REFUSED    // an unknown switch, a /D= folder it cannot take, /cleanup= with others, /LOG= without a value
                      // (the entry adds a log's missing folder): see CommandLine::refused
};

// What is wrong with a /D= folder (CheckFolderPath).
enum GivenFolderProblem {
    GIVEN_OK,
    GIVEN_MISSING,       // nothing, or a blank, after /D=
    GIVEN_NOT_FULL,      // relative (Plug-ins), drive-relative (C:Plug-ins), without a drive (\Plug-ins), \\server alone
    GIVEN_DEVICE,        // a device or namespace path (\\.\, \\?\, \??\), a device name (NUL, COM1, ...), a pipe share
    GIVEN_BAD_CHARACTER, // < > " | ? * or a control character, or a colon other than the drive's
    GIVEN_TOO_LONG       // FullFolderPath only: longer than the installer's paths hold (not refused: see folderTooLong)
};

struct CommandLine {
    int action;                        // CommandAction
    int silent;                        // /S: no window, no message
    char folder[PathBufSize];          // /D=<folder>, as given (cut to fit when refused); empty when there is none
    int folderTooLong;                 // /D= named a folder longer than the installer's paths hold
    int folderProblem;                 // GivenFolderProblem: why /D= was refused, when it is the switch named
    DWORD cleanupPid;                  // ACTION_CLEANUP: the process to wait for
    char refused[SwitchTextSize];      // ACTION_REFUSED: the switch as typed (cut to fit)
    int log;                           // /LOG or /LOG=<file>: write a log of the run
    char logPath[PathBufSize];         // /LOG=<file>, as given; empty with /LOG (a new file in the temp folder)
    int allowDowngrade;                // /ALLOWDOWNGRADE: a newer module is replaced by this setup's
};

extern char GivenFolder[PathBufSize]; // /D=<folder> of a start with a window: listed and chosen; set by the entry

// Reads the arguments (the command line without the program's name). Switches are
// case-insensitive and separated by blanks; /D= takes the rest of the line, unquoted,
// blanks included (trailing ones dropped), and must name a folder CheckFolderPath accepts;
// /cleanup= is taken only alone. /LOG= takes a quoted file, or the text up to the next blank
// that a switch ("/") follows. Returns cmd->action.
int ParseCommandLine(const char *args, CommandLine *cmd);

// GIVEN_OK when the len characters at folder are a full path the installer may write into: a
// drive path (C:\...) or a UNC path (\\server\share...), rooted with backslashes, that names no
// device and holds no character a folder name cannot; else the GivenFolderProblem.
int CheckFolderPath(const char *folder, int len);

// The full form of an accepted /D= folder (GetFullPathNameA: "." and ".." resolved, "/" made "\")
// into full (cchFull bytes, with room left for a trailing backslash), checked again; GIVEN_OK,
// the GivenFolderProblem of the full form, or GIVEN_TOO_LONG.
int FullFolderPath(const char *folder, char *full, int cchFull);

// The exit code of the latest install (PayloadRecords) that returned result (InstallResult).
int InstallExitCode(int result);

// What an exit code (ExitCode) means, for the log: "done", "a module is in use ...".
const char *ExitCodeMeaning(int code);
