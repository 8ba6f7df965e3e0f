#include "mainwindow/report.h"

#include "core/install.h"
#include "core/report_words.h"
#include "core/state.h"
#include "core/text.h"

// What the user reads of each outcome: after the file name, and what to do about it.
struct OutcomeText {
    const char *says;   // follows the file name
    const char *advice; // the paragraph that ends the message; NULL: none
    int showsError;     // the system's text of the error follows
};

static const OutcomeText OutcomeTexts[] = {
    /* PAYLOAD_INSTALLED */ {" was installed.", NULL, 0},
    /* PAYLOAD_SKIPPED */ {" was left out, as chosen.", NULL, 0},
    /* PAYLOAD_IN_USE */ {"", // completed below
        CLOSE_PROGRAM_ADVICE "press INSTALL again.", 0},
    /* PAYLOAD_FOLDER_DENIED */ {" could not be written: this folder does not accept new files.",
        "Please choose another folder.", 1},
    /* PAYLOAD_NAME_TAKEN */ {" could not be written: a folder of the same name is in the way.",
        "Please move or rename that folder, or choose another folder, then press INSTALL again.", 0},
    /* PAYLOAD_PATH_TOO_LONG */ {" could not be written: its path would be too long.",
        "Please choose a folder with a shorter path.", 0},
    /* PAYLOAD_WRITE_FAILED */ {" could not be written completely.",
        "Please make room on the disk, then press INSTALL again.", 1},
    /* PAYLOAD_REPLACE_FAILED */ {" could not replace the file of the same name; that file was kept.",
        "Please make sure you may change files in this folder, or choose another folder.", 1},
    /* PAYLOAD_UNREADABLE */ {" is missing or damaged in this setup program.",
        "Please download the setup program again.", 0},
};

static const int OutcomeCount = (int)(sizeof OutcomeTexts / sizeof OutcomeTexts[0]);

static void AppendFileLine(char *text, int cchText, const PayloadRecord *record)
{
    const OutcomeText *says = &OutcomeTexts[record->outcome];
    BufAppend(text, cchText, record->fileName);
    BufAppend(text, cchText, says->says);
    if (record->outcome == PAYLOAD_IN_USE) {
        AppendInUse(text, cchText, record->usedBy);
        BufAppend(text, cchText, " and was not replaced; the file already there was kept.");
    }
    if (says->showsError)
        AppendErrorText(text, cchText, record->error);
    BufAppend(text, cchText, "\n");
}

void ComposeInstallReport(char *text, int cchText, const char *folder, const PayloadRecord *records, int count)
{
    BufSet(text, cchText, "Setup could not install every file of the Lumivortex plug-in into this folder:\n\n");
    BufAppend(text, cchText, folder);
    BufAppend(text, cchText, "\n\n");
    for (int i = 0; i < count; i++)
        if (records[i].outcome >= 0 && records[i].outcome < OutcomeCount)
            AppendFileLine(text, cchText, &records[i]);
    // Each advice once, in the order of the outcomes.
    for (int outcome = 0; outcome < OutcomeCount; outcome++) {
        if (!OutcomeTexts[outcome].advice)
            continue;
        for (int i = 0; i < count; i++) {
            if (records[i].outcome == outcome) {
                BufAppend(text, cchText, "\n");
                BufAppend(text, cchText, OutcomeTexts[outcome].advice);
                break;
            }
        }
    }
}

// The last component of folder ("C:\\Editor\\Plug-ins\\Kestovan\\" -> "Kestovan").
static void LastFolderName(const char *folder, char *name, int cchName)
{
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
    switch (problem) {
    case FOLDER_FILE_IN_WAY: {
        char name[PathBufSize];
        LastFolderName(folder, name, sizeof name);
        BufAppend(text, cchText, "A file named \"");
        BufAppend(text, cchText, name);
        BufAppend(text, cchText, "\" is in the way, so the folder cannot be created.\n\n"
            "Please move or rename that file, or choose another folder, then press INSTALL again.");
        break;
    }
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
    if (afterReport) {
        BufSet(text, cchText, "\n\nThe files that were installed cannot be removed through Apps & Features: ");
        BufAppend(text, cchText, why);
        return;
    }
    BufSet(text, cchText, "The Lumivortex plug-in is installed, but it cannot be removed through Apps & Features: ");
    BufAppend(text, cchText, why);
    BufAppend(text, cchText, "\n\nTo remove it later, delete its files from this folder:\n");
    BufAppend(text, cchText, folder);
}
