// The words the install report and the uninstaller's report share, so both say a thing alike.
#pragma once

#include <windows.h>

struct PayloadRecord;

// Follows the file's name when a running program holds it.
#define IN_USE_WORDS " is in use"
// Starts the advice for a file in use; the report ends it with how to try again.
#define CLOSE_PROGRAM_ADVICE "Please close the program that uses it (your image editor), then "

// Appends IN_USE_WORDS, and " by " usedBy when the programs are known (usedBy not empty).
void AppendInUse(char *text, int cchText, const char *usedBy);

// Appends " " and the system's text for error, without its line break; nothing for 0.
void AppendErrorText(char *text, int cchText, DWORD error);

// Appends what became of the payload file of record, as the install report and the log say it
// after the file's name: " was installed.", " is in use by ... and was not replaced; ...", with the
// system's words for a failure, and what was in its place (" in place of the older version 0.9.0").
void AppendOutcome(char *text, int cchText, const PayloadRecord *record);
