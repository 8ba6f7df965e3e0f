// Stands in for the web browser in the end-to-end tests: writes the address it
// was given, a line break and the file name of the process that started it into
// the file named by its first argument.
#include <windows.h>
#include <tlhelp32.h>

#include <stdio.h>
#include <string.h>

// The executable name of the process with the given id, or "" when it is gone.
static void ProcessName(DWORD pid, DWORD *parent, char *name, size_t cchName)
{
    name[0] = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == pid) {
            *parent = entry.th32ParentProcessID;
            strncpy(name, entry.szExeFile, cchName - 1);
            name[cchName - 1] = 0;
            break;
        }
    }
    CloseHandle(snapshot);
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    DWORD parent = 0, unused = 0;
    char self[MAX_PATH], starter[MAX_PATH];
    ProcessName(GetCurrentProcessId(), &parent, self, sizeof self);
    ProcessName(parent, &unused, starter, sizeof starter);
    FILE *f = fopen(argv[1], "wb");
    if (!f)
        return 1;
    fprintf(f, "%s\n%s", argv[2], starter);
    fclose(f);
    return 0;
}
