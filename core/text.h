// Bounded text helpers for the fixed ANSI buffers used throughout the installer.
#pragma once

// Copies src into dst (cchDst bytes, terminator included); cuts it to fit.
// Returns 1 when the whole of src fitted, 0 when it was cut (or cchDst is 0).
int BufSet(char *dst, int cchDst, const char *src);

// Appends src to the text in dst (cchDst bytes in all); cuts it to fit.
// Returns 1 when the whole of src fitted, 0 when it was cut.
int BufAppend(char *dst, int cchDst, const char *src);

// 1 when text contains part (case-sensitive), else 0.
int TextContains(const char *text, const char *part);

// Lower-cases the ASCII letters A-Z of s in place; returns s.
char *LowerAscii(char *s);

// 1 when a and b are the same text but for the case of ASCII letters A-Z. Not lstrcmpiA, which
// calls distinct names equal (Praest, Præst) and would let one path pass for another.
int SameTextAscii(const char *a, const char *b);

// The last component of path: what follows its last backslash or slash (path itself when there is none).
const char *PathTail(const char *path);

// Writes n (0 or more) in decimal with at least two digits ("%0.2i": 7 -> "07") into
// text (cchText bytes, terminator included); cuts it to fit.
void FormatTwoDigits(int n, char *text, int cchText);

// Writes n in decimal with at least minDigits digits (leading zeros) into text (cchText bytes,
// terminator included); cuts it to fit.
void FormatDecimal(unsigned long n, int minDigits, char *text, int cchText);
