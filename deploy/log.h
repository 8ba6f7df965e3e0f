// The administrator's log of a run (/LOG, /LOG=<file>): one time-stamped line per fact.
// Without the switch nothing is written; a log that cannot be written changes nothing else.
// Every part of the installer writes its lines with LogLine (core/logline.h).
#pragma once

#include <windows.h>

#include "core/logline.h"

// Opens the log: the file at path, made or replaced (never through a link or a hard link of its
// name); or, when path is NULL, a new file of a unique name
// (Lumivortex-Setup-yyyymmdd-hhmmss-<process id>.log) in the temp folder, never an existing file
// or link. Returns 0, or the Windows error (then there is no log).
DWORD LogOpen(const char *path);

// Writes the setup's version and command line, the Windows version (from the kernel, which a
// missing manifest entry cannot hide) and its bitness.
void LogStart();

// Closes the log; later lines are dropped.
void LogClose();
