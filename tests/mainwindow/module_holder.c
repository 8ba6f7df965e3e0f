// Stands in for an image editor in the end-to-end tests: loads a plug-in module
// and holds it until told to let go.
//   module_holder MODULE READY_EVENT EXIT_EVENT
// Sets READY_EVENT once the module is loaded, exits when EXIT_EVENT is set.
// Exit codes: 0 done, 1 the module did not load, 2 usage, 3 no such events.
#include <windows.h>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    HMODULE module = LoadLibraryA(argv[1]);
    if (!module)
        return 1;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE done = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
    if (!ready || !done)
        return 3;
    SetEvent(ready);
    WaitForSingleObject(done, 300000);
    FreeLibrary(module);
    return 0;
}
