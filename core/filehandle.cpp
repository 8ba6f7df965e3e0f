/*
 * Works on an open handle rather than a path: the real path it resolves to, its attributes, and
 * marking it for deletion. FinalPathOf asks for the normalized drive-letter form and strips the
 * "\\?\" or "\\?\UNC\" prefix, so callers get a plain drive or UNC path.
 */
#include "core/filehandle.h"

#include <string.h>

#include "core/text.h"

int FinalPathOf(HANDLE f, char *path, int cchPath)
{
    char final[1024];
    DWORD cch = GetFinalPathNameByHandleA(f, final, sizeof final, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (cch == 0)
        return 0;
    // GetFinalPathNameByHandleA returns the size it would need when the buffer is too small, so
    // 1024 or more means the path did not fit.
    if (cch >= sizeof final) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    const char *plain = final;
    char unc[sizeof final];
    if (strncmp(final, "\\\\?\\UNC\\", 8) == 0) { // \\?\UNC\server\share\... -> \\server\share\...
        BufSet(unc, sizeof unc, "\\\\");
        BufAppend(unc, sizeof unc, final + 8);
        plain = unc;
    } else if (strncmp(final, "\\\\?\\", 4) == 0) {
        plain = final + 4;
    }
    if (!BufSet(path, cchPath, plain)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    return 1;
}

DWORD AttributesOf(HANDLE f)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(f, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

DWORD DeleteThroughHandle(HANDLE f)
{
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(f, FileDispositionInfo, &disposition, sizeof disposition) ? 0 : GetLastError();
}
