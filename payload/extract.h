// Payload extraction: writes the plug-in resources of one kind into ChosenFolder or the registry.
#pragma once

#include <windows.h>

#include "core/sha256.h"
#include "payload/version.h"

#define RT_PAYLOAD32 3000 // resource type of the 32-bit plug-in files
#define RT_PAYLOAD64 3001 // resource type of the 64-bit plug-in files

enum { PayloadNameSize = 400, PayloadPathSize = 512, ProgramNamesSize = 200 };

// What became of one payload file.
enum PayloadOutcome {
    PAYLOAD_INSTALLED,      // the file is in place with the payload's bytes
    PAYLOAD_SKIPPED,        // left out: an unticked selector names it
    PAYLOAD_IN_USE,         // a program holds the existing file open: it was not replaced
    PAYLOAD_FOLDER_DENIED,  // the folder does not accept a new file
    PAYLOAD_NAME_TAKEN,     // a folder of the file's name is in the way
    PAYLOAD_PATH_TOO_LONG,  // folder and file name do not fit one path
    PAYLOAD_WRITE_FAILED,   // the new file could not be written completely (disk full, ...)
    PAYLOAD_REPLACE_FAILED, // the complete new file could not take the old one's place
    PAYLOAD_UNREADABLE,     // the resource cannot be found, is empty or cannot be loaded
    PAYLOAD_KEPT_NEWER      // a newer version of the module is in its place: kept, not replaced by ours
};

// What was in a payload file's place before the install.
enum ExistingFile {
    EXISTING_NONE,         // no file of that name
    EXISTING_SAME_BYTES,   // the very bytes of the payload: nothing was written
    EXISTING_OLDER,        // an older version of the module
    EXISTING_SAME_VERSION, // the same version with other bytes
    EXISTING_NEWER,        // a newer version: kept, unless replacing it was allowed or the user asked for it
    EXISTING_UNVERSIONED,  // a file without version information (not a module, a link, a module without one)
    EXISTING_UNREADABLE,   // a file that could not be opened or read
    EXISTING_UNCOMPARED    // a file of that name, and the payload has no version to compare with
};

struct PayloadRecord {
    char fileName[PayloadNameSize]; // installed file name; the resource name when unreadable
    int outcome;                    // PayloadOutcome
    DWORD error;                    // the Windows error behind a failure; 0 otherwise
    char usedBy[ProgramNamesSize];  // PAYLOAD_IN_USE: the programs that hold the file, when Windows can tell
    int existing;                   // ExistingFile: what was in the file's place
    ModuleVersion found;            // EXISTING_OLDER, _SAME_VERSION, _NEWER: the version that was there
    ModuleVersion ours;             // the version of the payload module, when it has one
    // PAYLOAD_INSTALLED: what the uninstaller checks before it deletes the file.
    DWORD size;                      // bytes written
    int hashed;                      // 1 when sha256 holds the SHA-256 of those bytes (the system could hash them)
    BYTE sha256[Sha256Size];         // the SHA-256 of the bytes written
    char finalPath[PayloadPathSize]; // where the written file's own handle resolved (FinalPathOf); empty when unknown
};

enum { MaxPayloadRecords = 8 };

// What became of each payload file of the latest install, in order; cleared by
// InstallPayloadKinds, filled by ExtractPayload. Files beyond the table are still counted.
extern PayloadRecord PayloadRecords[MaxPayloadRecords];
extern int PayloadRecordCount;   // records in use
extern int PayloadWriteFailures; // payload files of the latest install that were not installed (a kept newer one is not counted)

// /ALLOWDOWNGRADE: a newer module in a payload's place is replaced without asking; set by the entry.
extern int AllowDowngrade;

// Asks whether the newer module fileName (version found) in ChosenFolder may be replaced by ours
// (version ours); returns 1 to replace it. NULL (no window): the newer module is kept.
typedef int (*ReplaceNewerQuestion)(const char *fileName, const char *found, const char *ours);
extern ReplaceNewerQuestion AskToReplaceNewer; // set by the main window

// Clears PayloadRecords, PayloadRecordCount and PayloadWriteFailures.
void ClearPayloadRecords();

// EnumResourceNamesA callback; kind (low 16 bits) is the payload resource type.
// Installs the named payload and records the outcome; always goes on (TRUE) to the next one.
BOOL CALLBACK ExtractPayload(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR kind);

// 1 when the file at path holds exactly the size bytes at data (a file a program has loaded can be read).
int FileHoldsBytes(const char *path, const BYTE *data, DWORD size);

// 1 when the file open for reading at file holds exactly the size bytes at data (positioned reads).
int HandleHoldsBytes(HANDLE file, const BYTE *data, DWORD size);

// Why the existing file at target could not be replaced or deleted (the call failed with error):
// PAYLOAD_IN_USE, PAYLOAD_NAME_TAKEN or PAYLOAD_REPLACE_FAILED.
int ReplaceFailure(const char *target, DWORD error);

// Rewrites a resource name in place into the installed file name ("LUMIVORTEX.8BF" -> "Lumivortex.8bf").
char *PrettifyPayloadName(char *name);

// Creates or opens HKCU\subKey and sets valueName to size bytes of REG_BINARY data.
void WritePresetValue(const char *subKey, const char *valueName, DWORD size, const void *data);
