// Module versions: the file version in a module's version resource, read as data (never loaded as code).
#pragma once

#include <windows.h>

// The four-part file version of VS_FIXEDFILEINFO: ms = major << 16 | minor, ls = patch << 16 | build.
struct ModuleVersion {
    DWORD ms;
    DWORD ls;
};

// What reading a module's version found.
enum VersionRead {
    VERSION_FOUND,      // *version holds the module's file version
    VERSION_NONE,       // a Windows module without version information
    VERSION_NOT_MODULE, // not a Windows module (or one whose headers do not fit its bytes)
    VERSION_UNREADABLE  // the file could not be read (see GetLastError)
};

enum { VersionTextSize = 24 }; // "65535.65535.65535.65535" and its terminator

// The file version of the module held in the size bytes at data (a payload resource). Returns a VersionRead.
int VersionOfModuleBytes(const BYTE *data, DWORD size, ModuleVersion *version);

// The file version of the module open for reading at file, read through that handle only
// (positioned reads; every offset is checked against the file's size). Returns a VersionRead.
int VersionOfModuleFile(HANDLE file, ModuleVersion *version);

// -1, 0 or 1 as a is older than, the same as, or newer than b (all four parts).
int CompareVersions(const ModuleVersion *a, const ModuleVersion *b);

// "1.2.0" from 1.2.0.0, "1.2.0.5" from 1.2.0.5: three parts, the fourth only when it is not 0.
void FormatVersion(const ModuleVersion *version, char *text, int cchText);

// Reads "1.2", "1.2.0" or "1.2.0.5" (a DisplayVersion, the project version); missing parts are 0.
// Returns 1 when text is one to four numbers of at most 65535 separated by dots, else 0.
int ParseVersionText(const char *text, ModuleVersion *version);
