// Helpers shared by the test programs: prefix facts, folders, files, resources.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// True when the test runs in the 64-bit prefix (LV_ARCH=win64, set by the harness).
bool InWin64Prefix();

// The running test's suite and name, usable as a folder or key name.
std::string TestCaseName();

// Removes a folder tree (files and sub-folders); no error when it is missing. A link in it is
// removed itself, never followed.
void RemoveTree(const std::string &path);

// Makes link (a Windows path, not there yet) a symbolic link to the folder or file target, as
// another user could put in place of a folder. Under Wine, where CreateSymbolicLink makes nothing,
// it is a link of the Linux file system (made by /bin/ln), which Windows programs see as a reparse
// point and follow. True when the link is there.
bool MakeLink(const std::string &link, const std::string &target);

// Removes the link itself, never what it leads to. True when it is gone.
bool RemoveLink(const std::string &link);

// True when path is a link (its own attributes have FILE_ATTRIBUTE_REPARSE_POINT).
bool IsLink(const std::string &path);

// Creates a fresh, empty folder, with every missing parent.
void MakeFreshFolder(const std::string &path);

// Creates a folder and its missing parents; keeps what is there.
void MakeFolders(const std::string &path);

bool FileExists(const std::string &path);
bool FolderExists(const std::string &path);

// The whole file, or an empty vector when it cannot be read.
std::vector<unsigned char> ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::string &bytes);

// The bytes of a resource of this test program.
std::vector<unsigned char> ResourceBytes(int type, const char *name);

// The bytes of a file the build made, named by its Linux path in the environment variable envName.
std::vector<unsigned char> BuildFileBytes(const char *envName);

// Names of the files directly inside a folder, sorted.
std::vector<std::string> ListFiles(const std::string &folder);

// Deletes HKCU/HKLM sub-key trees in the given view (0 or KEY_WOW64_64KEY / KEY_WOW64_32KEY).
void DeleteRegTree(HKEY root, const std::string &subKey, REGSAM view = 0);

// Sets the prefix's "always show keyboard cues" setting (SPI_SETKEYBOARDCUES, kept in the
// registry): off is Windows' default, while a fresh Wine prefix has it on. Programs started
// afterwards read it; Wine keeps a running program's first reading.
void SetKeyboardCues(bool always);

// The paths marked for deletion at the next restart (PendingFileRenameOperations), in order.
std::vector<std::string> PendingDeletions();
