// Program entry: reads the command line, takes the single-instance mutex, then runs the main
// window as a modal dialog, the silent install or the uninstaller; returns their exit code.
#include <windows.h>

#include "core/install.h"
#include "core/state.h"
#include "core/syslib.h"
#include "core/text.h"
#include "deploy/cmdline.h"
#include "deploy/log.h"
#include "deploy/registration.h"
#include "deploy/selfremove.h"
#include "deploy/uninstall.h"
#include "discovery/candidates.h"
#include "discovery/scan.h"
#include "mainwindow/mainwindow.h"
#include "payload/extract.h"
#include "ui/canvas.h"

typedef BOOL(WINAPI *SetDefaultDllDirectoriesFn)(DWORD);

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

// The installer runs elevated from wherever it was saved, often a downloads
// folder: DLLs the system loads for us later (shell, common controls, themes)
// must come from the system folder, never from beside the executable.
static void RestrictDllSearch()
{
    HMODULE kernel = GetModuleHandleA("kernel32");
    SetDefaultDllDirectoriesFn restrict =
        (SetDefaultDllDirectoriesFn)(void *)GetProcAddress(kernel, "SetDefaultDllDirectories");
    if (restrict && restrict(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return;
    SetDllDirectoryA(""); // older systems: at least drop the current directory
}

typedef BOOL(WINAPI *ImmDisableIMEFn)(DWORD);

// Nothing here takes typed text (the folder list is a drop-down list, the folder browser has
// no edit box), so the process needs no input method. Without one, the first focus change
// makes no input-method window and starts no COM for it: about 5 ms less before the window shows.
static void DisableInputMethod()
{
    ImmDisableIMEFn disable = (ImmDisableIMEFn)(void *)SystemProc("imm32.dll", "ImmDisableIME");
    if (disable)
        disable((DWORD)-1); // every thread of the process
}

static JPainter AppPainter; // static, so the painter cannot fail to be allocated

// The window, as always; 0 once the plug-in was installed, EXIT_CANCELLED when closed before.
static int RunWindow()
{
    DisableInputMethod();
    MainPainter = InitPainter(&AppPainter, &MainCanvas, AppInstance);
    if (DialogBoxParamA(AppInstance, "main", NULL, MainDialogProc, 0) != 0) {
        MessageBoxA(NULL, "E", NULL, MB_OK);
        return EXIT_FAILED;
    }
    return InstallDone ? EXIT_DONE : EXIT_CANCELLED;
}

// /S: the folder the window would preselect, or the /D= folder used as a browsed one (its full
// form, made when only its last level is missing), with the window's payload rule. No window, no message.
static int InstallSilently(const CommandLine *cmd)
{
    if (cmd->folderTooLong)
        return EXIT_NO_FOLDER;
    if (cmd->folder[0]) {
        if (!BufSet(ChosenFolder, sizeof ChosenFolder, cmd->folder) ||
            !AddTrailingBackslash(ChosenFolder, sizeof ChosenFolder))
            return EXIT_NO_FOLDER;
        LogLine("Folder given: ", ChosenFolder);
    } else {
        ScanHostFolders();
        if (!FirstListEntry(ChosenFolder, sizeof ChosenFolder)) {
            LogLine("No plug-in folder was found, and none was given (/D=).");
            return EXIT_NO_FOLDER;
        }
        LogLine("Folder chosen (the first one found): ", ChosenFolder);
    }
    int result = InstallIntoFolder(NULL, 0);
    int code = InstallExitCode(result);
    char why[512];
    if (result != INSTALL_FOLDER_UNUSABLE && RegisterInstall(ChosenFolder, why, sizeof why) != 0 && code == EXIT_DONE)
        code = EXIT_NOT_REGISTERED;
    return code;
}

// Puts the full form of the /D= folder into cmd->folder: the record holds full paths, and the
// check is made again on what Windows will use. A folder that is no longer acceptable then
// refuses the line; one too long for the installer's paths is marked as in the parser.
static void TakeFullFolder(CommandLine *cmd)
{
    if (cmd->action == ACTION_REFUSED || !cmd->folder[0])
        return;
    char full[PathBufSize];
    int problem = FullFolderPath(cmd->folder, full, sizeof full);
    if (problem == GIVEN_OK) {
        BufSet(cmd->folder, sizeof cmd->folder, full);
    } else if (problem == GIVEN_TOO_LONG) {
        cmd->folder[0] = 0;
        cmd->folderTooLong = 1;
    } else {
        cmd->action = ACTION_REFUSED;
        cmd->folderProblem = problem;
        BufSet(cmd->refused, sizeof cmd->refused, "/D=");
    }
}

// What is wrong with a /D= folder, after "... cannot install into "<folder>": ".
static const char *FolderProblemText(int problem)
{
    if (problem == GIVEN_DEVICE)
        return "it names a device or a system path, not a folder.";
    if (problem == GIVEN_BAD_CHARACTER)
        return "a folder name cannot hold the characters < > \" | ? *, a control character, or a colon other than "
               "the drive's.";
    return "it is not a full path.";
}

static void ShowRefusal(const CommandLine *cmd)
{
    char text[1024];
    if (cmd->folderProblem == GIVEN_MISSING) {
        BufSet(text, sizeof text, "Lumivortex Setup was given the switch /D= without a folder.\n\n");
    } else if (cmd->folderProblem != GIVEN_OK) {
        BufSet(text, sizeof text, "Lumivortex Setup cannot install into the folder \"");
        BufAppend(text, sizeof text, cmd->folder);
        BufAppend(text, sizeof text, "\" given with /D=: ");
        BufAppend(text, sizeof text, FolderProblemText(cmd->folderProblem));
        BufAppend(text, sizeof text, "\n\n");
    } else {
        BufSet(text, sizeof text, "Lumivortex Setup does not know the switch \"");
        BufAppend(text, sizeof text, cmd->refused);
        BufAppend(text, sizeof text, "\", or cannot use it here.\n\n");
    }
    if (cmd->folderProblem != GIVEN_OK)
        BufAppend(text, sizeof text, "Please give the folder as a full path, such as C:\\Plug-ins or "
                                     "\\\\server\\share\\Plug-ins.\n\n");
    BufAppend(text, sizeof text, "It takes:\n"
                                 "/S: install without asking\n"
                                 "/D=folder: install into this folder (last on the line, without quotes)\n"
                                 "/ALLOWDOWNGRADE: replace a newer plug-in with this version\n"
                                 "/LOG or /LOG=file: write a log (into an existing folder)\n"
                                 UNINSTALL_SWITCH ": remove the plug-in; with /S, without asking");
    MessageBoxA(NULL, text, "Lumivortex Setup", MB_OK | MB_ICONERROR);
}

// 1 when the uninstaller the Apps & Features entry starts is the program of another process that
// has not ended: made by Apps & Features or a package manager before this process took the mutex,
// and not yet at the mutex itself (or it would hold it, or have ended on seeing ours). Windows does
// not let a program's file be opened for writing while it is mapped as a process's image, from
// process creation (even suspended) to its end. Reads the registry and opens one file: no measurable
// start-up cost, and none without an entry. Started from that copy itself, this cannot tell: 0.
static int UninstallerStarting()
{
    char uninstaller[MAX_PATH];
    if (!EntryUninstaller(uninstaller, sizeof uninstaller))
        return 0;
    HANDLE file = CreateFileA(uninstaller, FILE_WRITE_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file); // nothing written
        return 0;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION && !IsRunningProgram(uninstaller);
}

// /LOG, /LOG=<file>: opens the log and writes what this run is. A log file whose folder does not
// exist (or whose name is no path) refuses the switch, as a wrong switch is; a log that cannot be
// written for another reason (a folder of its name, a program holding it) is done without.
static int StartLog(CommandLine *cmd)
{
    if (!cmd->log)
        return cmd->action;
    DWORD error = LogOpen(cmd->logPath[0] ? cmd->logPath : NULL);
    if (cmd->logPath[0] && (error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
                            error == ERROR_INVALID_DRIVE || error == ERROR_BAD_NETPATH || error == ERROR_BAD_PATHNAME)) {
        char word[SwitchTextSize + 8];
        BufSet(word, sizeof word, "/LOG=");
        BufAppend(word, sizeof word, cmd->logPath);
        BufSet(cmd->refused, sizeof cmd->refused, word);
        return cmd->action = ACTION_REFUSED;
    }
    LogStart();
    if (cmd->action == ACTION_REFUSED)
        LogLine("Refused: the switch \"", cmd->refused, "\" is unknown or cannot be used here.");
    return cmd->action;
}

// Logs the exit code with its meaning and closes the log; returns code.
static int Ended(int code)
{
    char number[16];
    FormatDecimal((unsigned long)code, 1, number, sizeof number);
    LogLine("Exit code ", number, ": ", ExitCodeMeaning(code), ".");
    LogClose();
    return code;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR args, int)
{
    RestrictDllSearch();
    CommandLine cmd;
    int action = ParseCommandLine(args, &cmd);
    if (action == ACTION_CLEANUP)
        return RemoveUninstallerAfter(cmd.cleanupPid); // the uninstaller's temporary copy: no mutex, it waits for it
    TakeFullFolder(&cmd);
    action = StartLog(&cmd);
    if (action == ACTION_REFUSED) {
        if (!cmd.silent)
            ShowRefusal(&cmd);
        return Ended(EXIT_INVALID_PARAMETER);
    }
    AllowDowngrade = cmd.allowDowngrade;
    // The mutex name, not its ownership, tells a second copy that one runs; a script
    // must not read the second copy's end as an install.
    HANDLE mutex = CreateMutexA(NULL, TRUE, " ");
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // The window's second copy ends without a word, as it always has; a user who asked
        // Apps & Features to remove the plug-in is told why nothing happens.
        if (action == ACTION_UNINSTALL && !cmd.silent)
            MessageBoxA(NULL, "Lumivortex Setup is running. Please close it, then remove the plug-in again.",
                        "Lumivortex Setup", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
        return Ended(EXIT_ALREADY_RUNNING);
    }
    // An uninstaller started before this install goes first: the install would fail to replace it
    // and it would then remove what was just installed. The mutex goes before the message, so that
    // the uninstaller does not end on finding it.
    if ((action == ACTION_INSTALL || action == ACTION_WINDOW) && UninstallerStarting()) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        if (!cmd.silent)
            MessageBoxA(NULL, "The Lumivortex uninstaller is running. Please wait until it has finished, then start "
                              "Lumivortex Setup again.",
                        "Lumivortex Setup", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
        return Ended(EXIT_ALREADY_RUNNING);
    }
    AppInstance = instance;
    int code;
    if (action == ACTION_INSTALL) {
        code = InstallSilently(&cmd);
    } else if (action == ACTION_UNINSTALL) {
        code = RunUninstall(cmd.silent);
    } else {
        // Listed as a full path, as a browsed folder is, so the record holds full paths too; a
        // folder too long for the list is left out: the window starts as without it.
        BufSet(GivenFolder, sizeof GivenFolder, cmd.folder);
        code = RunWindow();
    }
    ReleaseMutex(mutex);
    return Ended(code);
}
