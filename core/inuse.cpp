/*
 * Asks the Restart Manager which programs hold a file open and turns the answer into a short
 * sentence. NameProgramsUsingFile resolves the four Rm functions at run time, converts the path to
 * UTF-16, opens a session, registers that one file and hands the session to ListPrograms; the
 * session is ended whatever the listing gives. ListPrograms asks again with a larger array when
 * the list grows between calls, names at most MaxNamedPrograms entries through ProgramName, and
 * JoinProgramNames adds the count of the rest. Every failure returns 0, leaving names empty.
 */
#include "core/inuse.h"

#include <windows.h>
#include <restartmanager.h>

#include "core/syslib.h"
#include "core/text.h"

// Pointer types for the Restart Manager calls, which are looked up by name; when any is missing,
// NameProgramsUsingFile returns 0.
typedef DWORD(WINAPI *RmStartSessionFn)(DWORD *, DWORD, WCHAR[]);
typedef DWORD(WINAPI *RmRegisterResourcesFn)(DWORD, UINT, LPCWSTR[], UINT, RM_UNIQUE_PROCESS[], UINT, LPCWSTR[]);
typedef DWORD(WINAPI *RmGetListFn)(DWORD, UINT *, UINT *, RM_PROCESS_INFO[], LPDWORD);
typedef DWORD(WINAPI *RmEndSessionFn)(DWORD);

// MaxNamedPrograms caps the names spelled out; ListAttempts bounds the retries while the list
// keeps growing.
enum { MaxNamedPrograms = 2, ListAttempts = 3 };

static void ProgramName(const WCHAR *wideName, char *name, int cchName)
{
    // A failed conversion or an empty application name falls back to a generic word, so the
    // sentence never has a gap.
    if (!WideCharToMultiByte(CP_ACP, 0, wideName, -1, name, cchName, NULL, NULL) || !name[0])
        BufSet(name, cchName, "a program");
}

void JoinProgramNames(char *names, int cchNames, const char *const *named, int namedCount, int total)
{
    BufSet(names, cchNames, "");
    // Example: namedCount 2 and total 5 give shown 2 and others 3, so "A, B and 3 other programs";
    // with total 2, others is 0 and the result is "A and B".
    int shown = namedCount < MaxNamedPrograms ? namedCount : MaxNamedPrograms;
    int others = total - shown;
    for (int i = 0; i < shown; i++) {
        // A comma while more names or a count follow, " and " before the last shown name.
        if (i > 0)
            BufAppend(names, cchNames, others > 0 ? ", " : " and ");
        BufAppend(names, cchNames, named[i]);
    }
    // No count without a named program, since the sentence would have no subject, nor when total
    // is not above shown.
    if (shown == 0 || others <= 0)
        return;
    if (others == 1) {
        BufAppend(names, cchNames, " and one other program");
        return;
    }
    char count[16];
    wsprintfA(count, "%d", others); // 11 characters at most
    BufAppend(names, cchNames, " and ");
    BufAppend(names, cchNames, count);
    BufAppend(names, cchNames, " other programs");
}

// Asks the session for the programs holding its file. The list may grow between
// two calls: ERROR_MORE_DATA is answered with a larger list, a few times.
static int ListPrograms(RmGetListFn getList, DWORD session, char *names, int cchNames)
{
    // Starts with room for 4 entries.
    UINT room = 4;
    for (int attempt = 0; attempt < ListAttempts; attempt++) {
        RM_PROCESS_INFO *programs = (RM_PROCESS_INFO *)HeapAlloc(GetProcessHeap(), 0, room * sizeof(RM_PROCESS_INFO));
        if (!programs)
            return 0;
        // count goes in as the array's capacity and comes back as the number of entries filled;
        // needed receives the full number.
        UINT needed = 0, count = room;
        DWORD reasons = 0;
        DWORD result = getList(session, &needed, &count, programs, &reasons);
        if (result == ERROR_SUCCESS) {
            char first[MaxNamedPrograms][CCH_RM_MAX_APP_NAME + 1];
            const char *named[MaxNamedPrograms];
            int namedCount = 0;
            // Only the first two entries are named; the others are only counted.
            for (; namedCount < (int)count && namedCount < MaxNamedPrograms; namedCount++) {
                ProgramName(programs[namedCount].strAppName, first[namedCount], sizeof first[namedCount]);
                named[namedCount] = first[namedCount];
            }
            JoinProgramNames(names, cchNames, named, namedCount, (int)count);
            HeapFree(GetProcessHeap(), 0, programs);
            return (int)count;
        }
        HeapFree(GetProcessHeap(), 0, programs);
        // Any other error, or a needed no larger than room, gives up. Example: ERROR_MORE_DATA
        // with needed 6 and room 4 retries with room 8.
        if (result != ERROR_MORE_DATA || needed <= room)
            return 0;
        room = needed + 2; // a little room for programs that start meanwhile
    }
    // Every attempt met a longer list.
    return 0;
}

int NameProgramsUsingFile(const char *path, char *names, int cchNames)
{
    if (cchNames > 0)
        names[0] = 0;
    RmStartSessionFn startSession = (RmStartSessionFn)(void *)SystemProc("rstrtmgr.dll", "RmStartSession");
    RmRegisterResourcesFn registerResources =
        (RmRegisterResourcesFn)(void *)SystemProc("rstrtmgr.dll", "RmRegisterResources");
    RmGetListFn getList = (RmGetListFn)(void *)SystemProc("rstrtmgr.dll", "RmGetList");
    RmEndSessionFn endSession = (RmEndSessionFn)(void *)SystemProc("rstrtmgr.dll", "RmEndSession");
    if (!startSession || !registerResources || !getList || !endSession)
        return 0;

    WCHAR widePath[MAX_PATH * 2];
    // A path that cannot be converted gives 0 with names empty.
    if (!MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH * 2))
        return 0;
    DWORD session;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {0};
    if (startSession(&session, 0, key) != ERROR_SUCCESS)
        return 0;
    int found = 0;
    LPCWSTR files[1] = {widePath};
    // One file and no processes or services are registered, so the list holds only the programs
    // using that file.
    if (registerResources(session, 1, files, 0, NULL, 0, NULL) == ERROR_SUCCESS)
        found = ListPrograms(getList, session, names, cchNames);
    // Ended whether or not registration and listing succeeded.
    endSession(session);
    return found;
}
