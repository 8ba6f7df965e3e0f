// Which programs hold a file open: asked of the Restart Manager (Vista and later).
#pragma once

// Writes the names of the programs that use the file at path into names (cchNames bytes),
// joined by " and " (at most two, then ", and others"). Returns the number of programs
// found; 0 with names empty when none is known (older systems, or the manager cannot tell).
int NameProgramsUsingFile(const char *path, char *names, int cchNames);
