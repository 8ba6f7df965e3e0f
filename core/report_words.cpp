#include "core/report_words.h"

#include "core/text.h"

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
    if (error == 0)
        return;
    char message[256];
    DWORD cch = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, error, 0, message,
                               sizeof message, NULL);
    while (cch > 0 && (message[cch - 1] == '\r' || message[cch - 1] == '\n' || message[cch - 1] == ' '))
        message[--cch] = 0;
    BufAppend(text, cchText, " ");
    if (cch > 0) {
        BufAppend(text, cchText, message);
    } else {
        char code[32];
        wsprintfA(code, "(Windows error %lu)", error); // 26 characters at most
        BufAppend(text, cchText, code);
    }
}
