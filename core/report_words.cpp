/*
 * Turns a payload file's record into the words that follow its name. AppendOutcome appends the
 * phrase in Outcomes for the record's outcome. Depending on the outcome, it then adds what an
 * installed file took the place of (AppendReplaced), the in-use words with the programs holding
 * the file, or both versions for a newer file that was kept. It closes with the system's text of
 * the error where the table asks for it. Both tables are indexed by enumeration values, so their
 * rows must stay in the order of the values named beside them.
 */
#include "core/report_words.h"

#include "core/text.h"
#include "payload/extract.h"

void AppendInUse(char *text, int cchText, const char *usedBy)
{
    BufAppend(text, cchText, IN_USE_WORDS);
    if (usedBy && usedBy[0]) {
        BufAppend(text, cchText, " by ");
        BufAppend(text, cchText, usedBy);
    }
}

void AppendErrorText(char *text, int cchText, DWORD error)
{
    // Zero means no failure to describe: nothing is appended, not even the blank.
    if (error == 0)
        return;
    char message[256];
    DWORD cch = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0, message,
                               sizeof message, NULL);
    // System messages end with a line break and sometimes a blank; trimmed so the sentence can
    // continue on the same line.
    while (cch > 0 && (message[cch - 1] == '\r' || message[cch - 1] == '\n' || message[cch - 1] == ' '))
        message[--cch] = 0;
    BufAppend(text, cchText, " ");
    // When the system has no text for the code, the number is shown instead.
    if (cch > 0) {
        BufAppend(text, cchText, message);
    } else {
        char code[32];
        wsprintfA(code, "(Windows error %lu)", error); // 26 characters at most
        BufAppend(text, cchText, code);
    }
}

// What the user reads of each outcome after the file name.
struct OutcomeWords {
    // Appended right after the file's name; the entries marked "completed below" are finished by
    // AppendOutcome.
    const char *says;
    int showsError; // the system's text of the error follows
};

// Indexed by record->outcome.
static const OutcomeWords Outcomes[] = {
    /* PAYLOAD_INSTALLED */ {" was installed", 0}, // completed below
    /* PAYLOAD_SKIPPED */ {" was left out, as chosen.", 0},
    /* PAYLOAD_IN_USE */ {"", 0},                   // completed below
    /* PAYLOAD_FOLDER_DENIED */ {" could not be written: this folder does not accept new files.", 1},
    /* PAYLOAD_NAME_TAKEN */ {" could not be written: a folder of the same name is in the way.", 0},
    /* PAYLOAD_PATH_TOO_LONG */ {" could not be written: its path would be too long.", 0},
    /* PAYLOAD_WRITE_FAILED */ {" could not be written completely.", 1},
    /* PAYLOAD_REPLACE_FAILED */ {" could not replace the file of the same name; that file was kept.", 1},
    /* PAYLOAD_UNREADABLE */ {" is missing or damaged in this setup program.", 0},
    /* PAYLOAD_KEPT_NEWER */ {" was kept: ", 0},   // completed below
};

// What an installed file took the place of, after " was installed": before and after its version.
static void AppendReplaced(char *text, int cchText, const PayloadRecord *record)
{
    // Each row holds the words before the found version and the words after it; a NULL second
    // entry means no version is printed. Example: EXISTING_OLDER with found 0.9.0 appends " in
    // place of the older version 0.9.0.".
    static const char *const Words[][2] = {
        /* EXISTING_NONE */ {".", NULL},
        /* EXISTING_SAME_BYTES */ {" already: the same file is in place; nothing was written.", NULL},
        /* EXISTING_OLDER */ {" in place of the older version ", "."},
        /* EXISTING_SAME_VERSION */ {" in place of a file of the same version (", ") with other contents."},
        /* EXISTING_NEWER */ {", as asked, in place of the newer version ", "."},
        /* EXISTING_UNVERSIONED */ {" in place of a file without version information.", NULL},
        /* EXISTING_UNREADABLE */ {" in place of a file whose version could not be read.", NULL},
        /* EXISTING_UNCOMPARED */ {" in place of the file of the same name (this setup's module has no version to compare).", NULL},
    };
    // An existing value outside the table falls back to row 0, which only ends the sentence with
    // ".".
    int kind = record->existing >= 0 && record->existing < (int)(sizeof Words / sizeof Words[0]) ? record->existing : 0;
    BufAppend(text, cchText, Words[kind][0]);
    if (Words[kind][1]) {
        char found[VersionTextSize];
        FormatVersion(&record->found, found, sizeof found);
        BufAppend(text, cchText, found);
        BufAppend(text, cchText, Words[kind][1]);
    }
}

void AppendOutcome(char *text, int cchText, const PayloadRecord *record)
{
    int count = (int)(sizeof Outcomes / sizeof Outcomes[0]);
    // An outcome outside the table appends nothing.
    if (record->outcome < 0 || record->outcome >= count)
        return;
    BufAppend(text, cchText, Outcomes[record->outcome].says);
    if (record->outcome == PAYLOAD_INSTALLED)
        AppendReplaced(text, cchText, record);
    // The table's entry is empty here. Example: " is in use by A and B and was not replaced; the
    // file already there was kept."
    if (record->outcome == PAYLOAD_IN_USE) {
        AppendInUse(text, cchText, record->usedBy);
        BufAppend(text, cchText, " and was not replaced; the file already there was kept.");
    }
    // Example: found 2.0.0 and ours 1.5.0 give " was kept: the version already there (2.0.0) is
    // newer than this setup's (1.5.0)."
    if (record->outcome == PAYLOAD_KEPT_NEWER) {
        char found[VersionTextSize], ours[VersionTextSize];
        FormatVersion(&record->found, found, sizeof found);
        FormatVersion(&record->ours, ours, sizeof ours);
        BufAppend(text, cchText, "the version already there (");
        BufAppend(text, cchText, found);
        BufAppend(text, cchText, ") is newer than this setup's (");
        BufAppend(text, cchText, ours);
        BufAppend(text, cchText, ").");
    }
    // Only the rows marked showsError get the system's text, and a zero error adds nothing.
    if (Outcomes[record->outcome].showsError)
        AppendErrorText(text, cchText, record->error);
}
