/*
 * Builds one log line from up to six pieces and passes it to the writer set by SetLogWriter; while
 * none is set, LogLine does nothing and LogIsOpen returns 0.
 */
#include "core/logline.h"

#include "core/text.h"

static LogWriter Writer; // where lines go; set by the log while it is open (SetLogWriter)

void SetLogWriter(LogWriter writer)
{
    Writer = writer;
}

void LogLine(const char *a, const char *b, const char *c, const char *d, const char *e, const char *f)
{
    if (!Writer)
        return;
    // Saved first, so that joining the pieces and calling the writer leave the caller's last error
    // as it was.
    DWORD lastError = GetLastError();
    char line[LogLineSize];
    line[0] = 0;
    const char *pieces[] = {a, b, c, d, e, f};
    for (const char *piece : pieces)
        if (piece)
            BufAppend(line, sizeof line, piece);
    for (char *p = line; *p; p++)
        if (*p == '\r' || *p == '\n' || *p == '\t')
            *p = ' '; // one fact, one line
    Writer(line);
    SetLastError(lastError);
}

void LogNumber(const char *text, unsigned long n, const char *after)
{
    char number[16];
    FormatDecimal(n, 1, number, sizeof number);
    LogLine(text, number, after);
}

int LogIsOpen()
{
    return Writer != NULL;
}
