// Stands in for an image editor in the end-to-end tests: holds a plug-in module
// until told to let go.
//   module_holder MODULE READY_EVENT EXIT_EVENT [HOW]
// HOW: "load" (the default) loads the module as an editor runs it; "open" keeps it
// open for reading with read and write sharing but no delete sharing (as a C
// runtime's fopen does); "datafile" maps it as a data file (as a resource reader does).
// Sets READY_EVENT once it holds the module, exits when EXIT_EVENT is set.
// Exit codes: 0 done, 1 the module could not be held, 2 usage, 3 no such events.
#include <windows.h>
#include <string.h>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const char *how = argc > 4 ? argv[4] : "load";
    HMODULE module = 0;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (strcmp(how, "open") == 0)
        file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    else if (strcmp(how, "datafile") == 0)
        module = LoadLibraryExA(argv[1], NULL, LOAD_LIBRARY_AS_DATAFILE);
    else
        module = LoadLibraryA(argv[1]);
    if (!module && file == INVALID_HANDLE_VALUE)
        return 1;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE done = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
    if (!ready || !done)
        return 3;
    SetEvent(ready);
    WaitForSingleObject(done, 300000);
    if (module)
        FreeLibrary(module);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return 0;
}
