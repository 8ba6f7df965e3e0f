// The words the install report and the uninstaller's report share, so both say a thing alike.
#pragma once

#include <windows.h>

// Follows the file's name when a running program holds it.
#define IN_USE_WORDS " is in use"
// Starts the advice for a file in use; the report ends it with how to try again.
#define CLOSE_PROGRAM_ADVICE "Please close the program that uses it (your image editor), then "

// Appends IN_USE_WORDS, and " by " usedBy when the programs are known (usedBy not empty).
void AppendInUse(char *text, int cchText, const char *usedBy);

// Appends " " and the system's text for error, without its line break; nothing for 0.
void AppendErrorText(char *text, int cchText, DWORD error);
