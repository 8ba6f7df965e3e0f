/*
 * Finds a function of a system DLL, using a module already loaded in the process or else loading
 * the DLL from the system folder only. Where the search flag is refused with
 * ERROR_INVALID_PARAMETER, the DLL is loaded by a full path built from GetSystemDirectoryA.
 */
#include "core/syslib.h"

#include "core/text.h"

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

static HMODULE LoadSystemDll(const char *dll)
{
    HMODULE module = LoadLibraryExA(dll, NULL, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module || GetLastError() != ERROR_INVALID_PARAMETER)
        return module;
    // Systems without the search flag refuse it: name the system folder ourselves.
    char path[MAX_PATH];
    UINT cch = GetSystemDirectoryA(path, sizeof path);
    // A result at or above the buffer size means the buffer was too small, since the result then
    // counts the bytes needed.
    if (cch == 0 || cch >= sizeof path)
        return NULL;
    if (!BufAppend(path, sizeof path, "\\") || !BufAppend(path, sizeof path, dll))
        return NULL;
    return LoadLibraryA(path);
}

FARPROC SystemProc(const char *dll, const char *proc)
{
    HMODULE module = GetModuleHandleA(dll);
    if (!module)
        module = LoadSystemDll(dll);
    return module ? GetProcAddress(module, proc) : NULL;
}
