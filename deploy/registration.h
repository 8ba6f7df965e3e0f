// The Apps & Features entry, the record of installed files and the uninstaller copy.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "core/sha256.h"
#include "payload/extract.h"

// HKLM sub-key of the entry. A 32-bit program writes it into the 32-bit view, which
// Apps & Features reads on 64-bit Windows. Package managers match the key name as the product code.
#define UNINSTALL_KEY_NAME "KestovanLumivortex"
#define UNINSTALL_KEY "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" UNINSTALL_KEY_NAME
// Sub-key of the entry: one value per installed file, named by the full path the install wrote it
// to, holding a RecordedFile.
#define RECORD_KEY UNINSTALL_KEY "\\Files"
#define UNINSTALL_SWITCH "/uninstall"
#define PRODUCT_HELP_PAGE "https://www.kestovan.example/help/install"

enum { UninstallerPathSize = MAX_PATH };

// The data of a record value: REG_BINARY, this structure up to and including finalPath's
// terminator. The earlier release wrote a REG_DWORD of the size alone; the uninstaller then
// compares the file with the payloads it carries.
struct RecordedFile {
    DWORD size;                      // bytes written
    BYTE sha256[Sha256Size];         // the SHA-256 of the bytes written
    char finalPath[PayloadPathSize]; // where the written file's own handle resolved; empty when unknown
};

enum { RecordedFileHeader = offsetof(RecordedFile, finalPath) }; // bytes before finalPath

enum { PATH_UNINSTALLER = 0, PATH_PRODUCT_FOLDER = 1, PATH_VENDOR_FOLDER = 2 };

// Into path (cchPath bytes), by level: the uninstaller copy (program files, then
// Kestovan\Lumivortex\LumivortexSetup.exe), its folder Kestovan\Lumivortex, or the maker's Kestovan.
// Program files is the folder Windows gives this 32-bit program. 0 when unknown or cut.
int UninstallerPath(char *path, int cchPath, int level);

// After an install into folder (PayloadRecords): when at least one file was installed, puts the
// uninstaller copy in place, adds the files to the record and writes the entry. Returns 0 when
// done (or nothing was installed), else the Windows error, with why (cchWhy bytes) saying what
// could not be written, in a sentence the user reads after "... Apps & Features: ".
DWORD RegisterInstall(const char *folder, char *why, int cchWhy);

// 1 when path names the file that is running this process.
int IsRunningProgram(const char *path);

// The uninstaller the entry starts (the quoted path of its UninstallString) into path (cchPath
// bytes); 0 when there is no entry or it names none. Reads the registry only: no start-up cost.
int EntryUninstaller(char *path, int cchPath);
