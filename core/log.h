// The administrator's log of a run (/LOG, /LOG=<file>): one time-stamped line per fact.
// Without the switch nothing is written; a log that cannot be written changes nothing else.
#pragma once

#include <windows.h>

enum { LogLineSize = 1024 }; // bytes of one line, time stamp and line break included; longer lines are cut

// Opens the log: the file at path, made or replaced; or, when path is NULL, a new file of a
// unique name (Lumivortex-Setup-yyyymmdd-hhmmss-<process id>.log) in the temp folder, never an
// existing file or link. Returns 0, or the Windows error (then there is no log).
DWORD LogOpen(const char *path);

// Writes one line: the local time (yyyy-mm-dd hh:mm:ss.mmm), then the pieces that are not NULL.
// Line breaks inside the pieces become blanks. Keeps the caller's last error. Nothing without a log.
void LogLine(const char *a, const char *b = NULL, const char *c = NULL, const char *d = NULL,
             const char *e = NULL, const char *f = NULL);

// LogLine(text, n in decimal, after).
void LogNumber(const char *text, unsigned long n, const char *after = NULL);

// Writes the setup's version and command line, the Windows version (from the kernel, which a
// missing manifest entry cannot hide) and its bitness.
void LogStart();

// 1 while a log is open.
int LogIsOpen();

// Closes the log; later lines are dropped.
void LogClose();
