// Which programs hold a file open: asked of the Restart Manager (Vista and later).
#pragma once

// Writes the names of the programs that use the file at path into names (cchNames bytes),
// as JoinProgramNames joins them. Returns the number of programs found; 0 with names
// empty when none is known (older systems, or the manager cannot tell).
int NameProgramsUsingFile(const char *path, char *names, int cchNames);

// Joins the first two of namedCount names for a sentence, with the count of the rest of
// total: "A", "A and B", "A, B and one other program", "A, B and 3 other programs".
// Empty when namedCount is 0.
void JoinProgramNames(char *names, int cchNames, const char *const *named, int namedCount, int total);
