/*
 * Builds the English message texts the main window shows around an install, each written into a
 * caller's fixed-size buffer. Every function starts with BufSet, so any earlier text in the buffer
 * is replaced, and then adds its parts with BufAppend. The install report lists each payload
 * record with the same outcome words the log uses, then adds each advice paragraph from
 * OutcomeAdvice once. The folder report, the not-registered note and the newer-version question
 * each build one message from their arguments alone.
 */
#include "mainwindow/report.h"

#include "core/install.h"
#include "core/report_words.h"
#include "core/state.h"
#include "core/text.h"

// What to do about each outcome: the paragraph that ends the message; NULL: none.
// The words for each file are the log's too (AppendOutcome).
static const char *const OutcomeAdvice[] = {
    /* PAYLOAD_INSTALLED */ NULL,
    /* PAYLOAD_SKIPPED */ NULL,
    /* PAYLOAD_IN_USE */ CLOSE_PROGRAM_ADVICE "press INSTALL again.",
    /* PAYLOAD_FOLDER_DENIED */ "Please choose another folder.",
    /* PAYLOAD_NAME_TAKEN */ "Please move or rename that folder, or choose another folder, then press INSTALL again.",
    /* PAYLOAD_PATH_TOO_LONG */ "Please choose a folder with a shorter path.",
    /* PAYLOAD_WRITE_FAILED */ "Please make room on the disk, then press INSTALL again.",
    /* PAYLOAD_REPLACE_FAILED */ "Please make sure you may change files in this folder, or choose another folder.",
    /* PAYLOAD_UNREADABLE */ "Please download the setup program again.",
    /* PAYLOAD_KEPT_NEWER */ NULL, // kept as the user chose, or as a silent install must
};

// Ten entries, one per PayloadOutcome in enum order. The table is indexed by outcome value, so an
// entry out of place shifts the advice of every later outcome.
static const int OutcomeCount = (int)(sizeof OutcomeAdvice / sizeof OutcomeAdvice[0]);

// One line per file: the name, the outcome words AppendOutcome adds, and a line break.
static void AppendFileLine(char *text, int cchText, const PayloadRecord *record)
{
    BufAppend(text, cchText, record->fileName);
    AppendOutcome(text, cchText, record);
    BufAppend(text, cchText, "\n");
}

void ComposeInstallReport(char *text, int cchText, const char *folder, const PayloadRecord *records, int count)
{
    BufSet(text, cchText, "Setup could not install every file of the Lumivortex plug-in into this folder:\n\n");
    BufAppend(text, cchText, folder);
    BufAppend(text, cchText, "\n\n");
    // Every record whose outcome indexes OutcomeAdvice is listed, including installed and skipped
    // ones. An out-of-range outcome is left out of both the list and the advice.
    for (int i = 0; i < count; i++)
        if (records[i].outcome >= 0 && records[i].outcome < OutcomeCount)
            AppendFileLine(text, cchText, &records[i]);
    // Each advice once, in the order of the outcomes.
    for (int outcome = 0; outcome < OutcomeCount; outcome++) {
        // Outcomes with NULL advice (installed, skipped, kept newer) add nothing.
        if (!OutcomeAdvice[outcome])
            continue;
        // Example: outcomes IN_USE, WRITE_FAILED, IN_USE list three lines, then the in-use advice
        // once and the disk advice once, each after a blank line. The break stops at the first
        // matching record.
        for (int i = 0; i < count; i++) {
            if (records[i].outcome == outcome) {
                BufAppend(text, cchText, "\n");
                BufAppend(text, cchText, OutcomeAdvice[outcome]);
                break;
            }
        }
    }
}

// The last component of folder ("C:\\Editor\\Plug-ins\\Kestovan\\" -> "Kestovan").
static void LastFolderName(const char *folder, char *name, int cchName)
{
    // The folder is copied so its trailing backslashes can be cut without touching the caller's
    // string. "D:\\A\\\\" becomes "D:\\A", and PathTail gives "A". A folder of only backslashes
    // gives an empty name.
    char path[PathBufSize];
    BufSet(path, sizeof path, folder);
    int end = lstrlenA(path);
    while (end > 0 && path[end - 1] == '\\')
        path[--end] = 0;
    BufSet(name, cchName, PathTail(path));
}

void ComposeFolderReport(char *text, int cchText, const char *folder, int problem, DWORD error)
{
    BufSet(text, cchText, "Setup could not install the Lumivortex plug-in into this folder:\n\n");
    BufAppend(text, cchText, folder);
    BufAppend(text, cchText, "\n\n");
    // Any problem value not matched below falls to the generic "cannot be created" text, with the
    // system's words for error.
    switch (problem) {
    case FOLDER_FILE_IN_WAY: {
        char name[PathBufSize];
        // A file already has the folder's own name, so the message names that last component, not
        // the whole path shown above.
        LastFolderName(folder, name, sizeof name);
        BufAppend(text, cchText, "A file named \"");
        BufAppend(text, cchText, name);
        BufAppend(text, cchText, "\" is in the way, so the folder cannot be created.\n\n"
            "Please move or rename that file, or choose another folder, then press INSTALL again.");
        break;
    }
    // error is not shown here: the sentence states the cause itself.
    case FOLDER_PARENT_MISSING:
        BufAppend(text, cchText, "The folder cannot be created: the folder that should hold it does not exist "
            "(the image editor may have been moved or removed).\n\nPlease choose another folder.");
        break;
    case FOLDER_CANNOT_OPEN:
        BufAppend(text, cchText, "The folder exists but cannot be opened.");
        AppendErrorText(text, cchText, error);
        BufAppend(text, cchText, "\n\nPlease make sure you may use this folder, or choose another folder.");
        break;
    default:
        BufAppend(text, cchText, "The folder cannot be created.");
        AppendErrorText(text, cchText, error);
        BufAppend(text, cchText, "\n\nPlease make sure you may create folders there, or choose another folder.");
        break;
    }
}

void ComposeNotRegisteredNote(char *text, int cchText, const char *folder, const char *why, int afterReport)
{
    // With afterReport set, the text opens with a blank line and leaves out the folder, because it
    // follows an install report that already shows the folder.
    if (afterReport) {
        BufSet(text, cchText, "\n\nThe files that were installed cannot be removed through Apps & Features: ");
        BufAppend(text, cchText, why);
        return;
    }
    // Standalone form: it ends with the folder, the only place this message tells the user where
    // the files are to delete.
    BufSet(text, cchText, "The Lumivortex plug-in is installed, but it cannot be removed through Apps & Features: ");
    BufAppend(text, cchText, why);
    BufAppend(text, cchText, "\n\nTo remove it later, delete its files from this folder:\n");
    BufAppend(text, cchText, folder);
}

void ComposeNewerQuestion(char *text, int cchText, const char *folder, const char *fileName, const char *found,
                          const char *ours)
{
    // found and ours are version texts the caller has already formatted. The closing sentence
    // states that answering No keeps only this one file while the install goes on.
    BufSet(text, cchText, "A newer Lumivortex plug-in (");
    BufAppend(text, cchText, found);
    BufAppend(text, cchText, ") is already in ");
    BufAppend(text, cchText, folder);
    BufAppend(text, cchText, ". Replace it with version ");
    BufAppend(text, cchText, ours);
    BufAppend(text, cchText, "?\n\nFile: ");
    BufAppend(text, cchText, fileName);
    BufAppend(text, cchText, "\nNo keeps the newer file; the other files are installed all the same.");
}
