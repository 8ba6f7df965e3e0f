#include "core/inuse.h"

#include <windows.h>
#include <restartmanager.h>

#include "core/syslib.h"
#include "core/text.h"

typedef DWORD(WINAPI *RmStartSessionFn)(DWORD *, DWORD, WCHAR[]);
typedef DWORD(WINAPI *RmRegisterResourcesFn)(DWORD, UINT, LPCWSTR[], UINT, RM_UNIQUE_PROCESS[], UINT, LPCWSTR[]);
typedef DWORD(WINAPI *RmGetListFn)(DWORD, UINT *, UINT *, RM_PROCESS_INFO[], LPDWORD);
typedef DWORD(WINAPI *RmEndSessionFn)(DWORD);

enum { MaxListedPrograms = 4 };

static void AppendProgramName(char *names, int cchNames, const WCHAR *wideName, int index)
{
    char name[CCH_RM_MAX_APP_NAME + 1];
    if (!WideCharToMultiByte(CP_ACP, 0, wideName, -1, name, sizeof name, NULL, NULL) || !name[0])
        BufSet(name, sizeof name, "a program");
    if (index > 0)
        BufAppend(names, cchNames, " and ");
    BufAppend(names, cchNames, name);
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
    if (!MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH * 2))
        return 0;
    DWORD session;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {0};
    if (startSession(&session, 0, key) != ERROR_SUCCESS)
        return 0;
    int found = 0;
    LPCWSTR files[1] = {widePath};
    RM_PROCESS_INFO programs[MaxListedPrograms];
    UINT needed = 0, count = MaxListedPrograms;
    DWORD reasons = 0;
    if (registerResources(session, 1, files, 0, NULL, 0, NULL) == ERROR_SUCCESS &&
        getList(session, &needed, &count, programs, &reasons) == ERROR_SUCCESS) {
        for (UINT i = 0; i < count && i < 2; i++)
            AppendProgramName(names, cchNames, programs[i].strAppName, (int)i);
        if (count > 2)
            BufAppend(names, cchNames, ", and others");
        found = (int)count;
    }
    endSession(session);
    return found;
}
