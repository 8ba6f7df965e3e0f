// The message shown when an install could not put every plug-in file in place.
#pragma once

#include "payload/extract.h"

// Writes into text (cchText bytes; cut to fit) the message for an install into folder:
// every file of records with what became of it, then what to do, each advice once.
void ComposeInstallReport(char *text, int cchText, const char *folder, const PayloadRecord *records, int count);

// Writes into text (cchText bytes; cut to fit) the message for an install that could not use
// folder: what is wrong (problem, a FolderProblem, with the system's words for error) and what to do.
void ComposeFolderReport(char *text, int cchText, const char *folder, int problem, DWORD error);

// Writes into text (cchText bytes; cut to fit) that the plug-in installed into folder cannot be
// removed through Apps & Features, and why (RegisterInstall's words). afterReport: the sentence
// that follows an install report in the same message.
void ComposeNotRegisteredNote(char *text, int cchText, const char *folder, const char *why, int afterReport);

// Writes into text (cchText bytes; cut to fit) the question whether the newer module fileName
// (version found) in folder may be replaced by this setup's (version ours).
void ComposeNewerQuestion(char *text, int cchText, const char *folder, const char *fileName, const char *found,
                          const char *ours);
