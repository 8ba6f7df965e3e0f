// For the bench-only build startup_timeline_lazy.exe: the program's imports from shell32, ole32
// and shlwapi redirected (--wrap of their import slots, see CMakeLists.txt) to look-ups at first
// use, so that none of those libraries loads before the window shows. It measures what moving
// the folder browser and the help page to run-time look-up saves; LumivortexSetup.exe is not
// built from it.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <stdarg.h>
#include <stdio.h>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace {

FARPROC SystemProc(const char *library, const char *name)
{
    HMODULE m = LoadLibraryExA(library, NULL, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return m ? GetProcAddress(m, name) : NULL;
}

typedef LPITEMIDLIST(WINAPI *BrowseFn)(LPBROWSEINFOA);
typedef BOOL(WINAPI *PathFn)(LPCITEMIDLIST, LPSTR);
typedef HINSTANCE(WINAPI *ExecuteFn)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
typedef void(WINAPI *FreeFn)(LPVOID);

LPITEMIDLIST WINAPI LazyBrowse(LPBROWSEINFOA info)
{
    BrowseFn f = (BrowseFn)(void *)SystemProc("shell32.dll", "SHBrowseForFolderA");
    return f ? f(info) : NULL;
}

BOOL WINAPI LazyPath(LPCITEMIDLIST item, LPSTR path)
{
    PathFn f = (PathFn)(void *)SystemProc("shell32.dll", "SHGetPathFromIDListA");
    return f ? f(item, path) : FALSE;
}

HINSTANCE WINAPI LazyExecute(HWND w, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, INT show)
{
    ExecuteFn f = (ExecuteFn)(void *)SystemProc("shell32.dll", "ShellExecuteA");
    return f ? f(w, verb, file, params, dir, show) : (HINSTANCE)(INT_PTR)SE_ERR_NOASSOC;
}

void WINAPI LazyFree(LPVOID p)
{
    FreeFn f = (FreeFn)(void *)SystemProc("ole32.dll", "CoTaskMemFree");
    if (f)
        f(p);
}

// Stands in for wnsprintfA where the toolkit still uses it: bounded, always terminated.
int __cdecl LazyFormat(char *buffer, int cch, const char *format, ...)
{
    if (cch <= 0)
        return 0;
    va_list args;
    va_start(args, format);
    int n = _vsnprintf(buffer, (size_t)cch - 1, format, args);
    va_end(args);
    buffer[cch - 1] = 0;
    return n < 0 ? cch - 1 : n;
}

} // namespace

// The import slots the program's code reads the addresses from.
extern "C" {
void *WrapBrowse __asm__("___wrap__imp__SHBrowseForFolderA@4") = (void *)LazyBrowse;
void *WrapPath __asm__("___wrap__imp__SHGetPathFromIDListA@8") = (void *)LazyPath;
void *WrapExecute __asm__("___wrap__imp__ShellExecuteA@24") = (void *)LazyExecute;
void *WrapFree __asm__("___wrap__imp__CoTaskMemFree@4") = (void *)LazyFree;
void *WrapFormat __asm__("___wrap__imp__wnsprintfA") = (void *)LazyFormat;
}
