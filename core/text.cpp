/*
 * Bounded ASCII text routines for fixed buffers: copying and appending that cut to fit and report
 * a cut, ASCII-only case folding and comparison, the last path component, and decimal formatting
 * with leading zeros.
 */
#include "core/text.h"

#include <string.h>

static char LowerAsciiChar(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c + ('a' - 'A')) : c;
}

int BufSet(char *dst, int cchDst, const char *src)
{
    if (cchDst <= 0)
        return 0;
    int i = 0;
    while (i < cchDst - 1 && src[i]) {
        dst[i] = src[i];
        i++;
    }
    dst[i] = 0;
    // Reports whether src ended here: with cchDst 4 and "abcd", "abc" is stored and src[3] is 'd',
    // so 0 is returned.
    return src[i] == 0;
}

int BufAppend(char *dst, int cchDst, const char *src)
{
    if (cchDst <= 0)
        return 0;
    int used = 0;
    while (used < cchDst && dst[used])
        used++;
    if (used == cchDst) { // not terminated inside the buffer: terminate at its end
        dst[cchDst - 1] = 0;
        return src[0] == 0;
    }
    return BufSet(dst + used, cchDst - used, src);
}

int TextContains(const char *text, const char *part)
{
    return strstr(text, part) != 0;
}

char *LowerAscii(char *s)
{
    for (char *p = s; *p; p++)
        *p = LowerAsciiChar(*p);
    return s;
}

int SameTextAscii(const char *a, const char *b)
{
    while (*a && LowerAsciiChar(*a) == LowerAsciiChar(*b)) {
        a++;
        b++;
    }
    // The final comparison catches texts of different lengths: "ab" against "abc" compares the
    // terminator with 'c'.
    return LowerAsciiChar(*a) == LowerAsciiChar(*b);
}

const char *PathTail(const char *path)
{
    const char *tail = path;
    for (const char *p = path; *p; p++)
        if (*p == '\\' || *p == '/')
            tail = p + 1;
    return tail;
}

void FormatTwoDigits(int n, char *text, int cchText)
{
    // A negative n is written as "00".
    FormatDecimal(n < 0 ? 0 : (unsigned long)n, 2, text, cchText);
}

void FormatDecimal(unsigned long n, int minDigits, char *text, int cchText)
{
    char digits[24];
    int count = 0;
    unsigned long v = n;
    do {
        digits[count++] = (char)('0' + v % 10);
        v /= 10;
    } while (v && count < (int)sizeof digits);
    while (count < minDigits && count < (int)sizeof digits)
        digits[count++] = '0';
    int i = 0;
    // Digits were gathered lowest first and are emitted from the end, so a cut keeps the leading
    // digits: 1234 into 3 bytes gives "12".
    while (i < cchText - 1 && count > 0)
        text[i++] = digits[--count];
    if (cchText > 0)
        text[i] = 0;
}
