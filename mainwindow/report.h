// The message shown when an install could not put every plug-in file in place.
#pragma once

#include "payload/extract.h"

// Writes into text (cchText bytes; cut to fit) the message for an install into folder:
// every file of records with what became of it, then what to do, each advice once.
void ComposeInstallReport(char *text, int cchText, const char *folder, const PayloadRecord *records, int count);

// Writes into text (cchText bytes; cut to fit) the message for an install that could not use
// folder: what is wrong (problem, a FolderProblem, with the system's words for error) and what to do.
void ComposeFolderReport(char *text, int cchText, const char *folder, int problem, DWORD error);
