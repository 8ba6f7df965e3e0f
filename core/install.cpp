/*
 * Installs the payloads into ChosenFolder. InstallIntoFolder enters or creates the folder,
 * rebuilds the skip list from the unticked names, then InstallPayloadKinds extracts the payload
 * resources of the kinds the folder calls for. When the folder cannot be used, DiagnoseFolder sets
 * InstallFolderProblem and InstallFolderError, which LogFolderProblem turns into a log line.
 */
#include "core/install.h"

#include "core/logline.h"
#include "core/report_words.h"
#include "core/state.h"
#include "core/text.h"
#include "payload/extract.h"

void InstallPayloadKinds()
{
    int kinds[2];
    int count = 0;
    // On WOW64 the folder name picks the kind, "(64" tested first: "C:\Program Files
    // (x86)\Plug-ins\" holds "86)" and gets RT_PAYLOAD32 only; a name with neither marker gets
    // both, 64 first.
    if (!RunningOnWow64()) {
        kinds[count++] = RT_PAYLOAD32;
    } else if (TextContains(ChosenFolder, "(64")) {
        kinds[count++] = RT_PAYLOAD64;
    } else if (TextContains(ChosenFolder, "86)")) {
        kinds[count++] = RT_PAYLOAD32;
    } else {
        kinds[count++] = RT_PAYLOAD64;
        kinds[count++] = RT_PAYLOAD32;
    }
    // Cleared once before all kinds, so the records hold this call's outcomes for both kinds
    // together.
    ClearPayloadRecords();
    for (int i = 0; i < count; i++)
        EnumResourceNamesA(AppInstance, MAKEINTRESOURCEA(kinds[i]), ExtractPayload, kinds[i]);
}

int InstallFolderProblem;
DWORD InstallFolderError;

// Tells why ChosenFolder could be neither entered (enterError) nor created (createError).
static void DiagnoseFolder(DWORD enterError, DWORD createError)
{
    char folder[PathBufSize];
    BufSet(folder, sizeof folder, ChosenFolder);
    int length = lstrlenA(folder);
    // The trailing backslash is dropped so the lookup names the folder itself: "C:\Plug-ins\"
    // becomes "C:\Plug-ins".
    if (length > 0 && folder[length - 1] == '\\')
        folder[length - 1] = 0;
    DWORD attributes = folder[0] ? GetFileAttributesA(folder) : INVALID_FILE_ATTRIBUTES;
    // Order matters: a file in the way, or an existing folder that cannot be entered, is told
    // apart first; only a missing folder looks at createError.
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        InstallFolderProblem = FOLDER_FILE_IN_WAY;
        InstallFolderError = createError;
    } else if (attributes != INVALID_FILE_ATTRIBUTES) {
        InstallFolderProblem = FOLDER_CANNOT_OPEN;
        InstallFolderError = enterError;
    } else if (createError == ERROR_PATH_NOT_FOUND) {
        InstallFolderProblem = FOLDER_PARENT_MISSING;
        InstallFolderError = createError;
    } else {
        InstallFolderProblem = FOLDER_CANNOT_CREATE;
        InstallFolderError = createError;
    }
}

static void LogFolderProblem()
{
    static const char *const Problems[] = {
        "", " cannot be used: a file of its name is in the way.",
        " cannot be created: the folder that should hold it does not exist.",
        " exists but cannot be opened.", " cannot be created."};
    char words[512];
    // The text is picked by InstallFolderProblem's value, so the order of these texts has to
    // follow that of the FOLDER_ constants.
    BufSet(words, sizeof words, Problems[InstallFolderProblem]);
    // A missing parent passes 0 instead of the error, its sentence already saying why.
    AppendErrorText(words, sizeof words, InstallFolderProblem == FOLDER_PARENT_MISSING ? 0 : InstallFolderError);
    LogLine("The folder ", ChosenFolder, words);
}

int InstallIntoFolder(const char *const *untickedNames, int untickedCount)
{
    InstallFolderProblem = FOLDER_USABLE;
    InstallFolderError = 0;
    // CreateDirectoryA makes only the last level: a missing parent ends the action.
    if (!SetCurrentDirectoryA(ChosenFolder)) {
        // Kept for an existing folder that cannot be entered; CreateDirectoryA then fails too and
        // DiagnoseFolder reports this error.
        DWORD enterError = GetLastError();
        if (!CreateDirectoryA(ChosenFolder, NULL)) {
            DiagnoseFolder(enterError, GetLastError());
            LogFolderProblem();
            return INSTALL_FOLDER_UNUSABLE;
        }
        LogLine("Folder created: ", ChosenFolder);
    }
    // Each try skips what is unticked now, not what was unticked at an earlier try.
    ClearSkipList();
    for (int i = 0; i < untickedCount; i++)
        AddToSkipList(untickedNames[i]);
    InstallPayloadKinds();
    // Any failed write, counted or recorded, makes the result INSTALL_INCOMPLETE.
    return PayloadWriteFailures ? INSTALL_INCOMPLETE : INSTALL_OK;
}
