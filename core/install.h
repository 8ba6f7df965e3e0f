// The install action: makes sure ChosenFolder exists and installs the payload kinds that suit it.
#pragma once

#include <windows.h>

enum InstallResult {
    INSTALL_FOLDER_UNUSABLE = 0, // the folder can be neither entered nor created; nothing was done
    INSTALL_OK = 1,              // every payload that had to be written was written completely
    INSTALL_INCOMPLETE = 2       // the folder was used, but a payload file was not installed (see PayloadRecords)
};

// Why the latest install could not use its folder (INSTALL_FOLDER_UNUSABLE).
enum FolderProblem {
    FOLDER_USABLE = 0,      // the folder was used
    FOLDER_FILE_IN_WAY,     // a file has the folder's name, so the folder cannot be made
    FOLDER_PARENT_MISSING,  // the folder that should hold it does not exist
    FOLDER_CANNOT_OPEN,     // the folder exists but cannot be entered
    FOLDER_CANNOT_CREATE    // the folder cannot be made for another reason (rights, name, ...)
};

extern int InstallFolderProblem;    // FolderProblem of the latest InstallIntoFolder
extern DWORD InstallFolderError;    // the Windows error behind it; 0 when none

// Enters or creates ChosenFolder, makes the SkipList hold exactly the unticked selector
// names and installs the payload kinds, recording each file in PayloadRecords. See InstallResult.
int InstallIntoFolder(const char *const *untickedNames, int untickedCount);

// Enumerates the payload kinds that suit the system and ChosenFolder (64-bit first).
void InstallPayloadKinds();
