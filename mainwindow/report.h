// The message shown when an install could not put every plug-in file in place.
#pragma once

#include "payload/extract.h"

// Writes into text (cchText bytes; cut to fit) the message for an install into folder:
// every file of records with what became of it, then what to do, each advice once.
void ComposeInstallReport(char *text, int cchText, const char *folder, const PayloadRecord *records, int count);
