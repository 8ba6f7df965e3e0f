// Functions of Windows system DLLs that only some actions need, looked up at first use.
#pragma once

#include <windows.h>

// The address of proc in the system DLL dll (loaded from the system folder only,
// never from beside the executable); NULL when the DLL or the function is missing.
// A DLL loaded here stays loaded until the process ends.
FARPROC SystemProc(const char *dll, const char *proc);
