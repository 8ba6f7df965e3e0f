// One line of the run's log, from any part of the installer. The lines go to the writer that the
// log (deploy/log) sets while it is open; without one, nothing is done.
#pragma once

#include <windows.h>

enum { LogLineSize = 1024 }; // bytes of one line, time stamp and line break included; longer lines are cut

// Takes one finished line of text (no time stamp, no line break). Must keep the caller's last error.
typedef void (*LogWriter)(const char *text);

// Sets the writer of the log's lines; NULL: there is no log.
void SetLogWriter(LogWriter writer);

// Writes one line: the pieces that are not NULL, joined. Line breaks and tabs inside the pieces
// become blanks. Keeps the caller's last error. Nothing without a log.
void LogLine(const char *a, const char *b = NULL, const char *c = NULL, const char *d = NULL,
             const char *e = NULL, const char *f = NULL);

// LogLine(text, n in decimal, after).
void LogNumber(const char *text, unsigned long n, const char *after = NULL);

// 1 while a log is open.
int LogIsOpen();
