// The uninstaller: removes the plug-in files it installed, then its record, entry and own copy.
#pragma once

#include <windows.h>

// Removes every recorded file that is still where the install put it, with the bytes it wrote
// (checked and deleted through one handle; a file reached through a link since is kept, named and
// recorded; one whose bytes changed is kept and named), the maker's sub-folders left empty, and,
// once no recorded file remains, the record, the entry and the uninstaller copy (selfremove.h);
// when the uninstaller's own removal cannot be set going, the entry and the uninstaller stay.
// Unless quiet, asks first and says what it did. Returns the exit code (ExitCode): 0,
// EXIT_CANCELLED, EXIT_FILE_IN_USE or EXIT_FAILED.
int RunUninstall(int quiet);
