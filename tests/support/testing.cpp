/*
 * Gives the test programs file, folder, registry, resource and settings helpers that work both on
 * Windows and under Wine. Paths are Windows paths throughout. Under Wine, UnixPath translates them
 * so that links can be made and removed by host /bin/ln and /bin/rm through RunHostProgram, and
 * Eventually then polls until Windows calls see the change. RemoveTree uses IsLink and RemoveLink
 * so that links inside a tree are removed rather than followed, and MakeFreshFolder runs it before
 * MakeFolders. Registry trees are deleted key by key through DeleteSubTree, and PendingDeletions
 * reads the restart queue back as plain paths.
 */
#include "tests/support/testing.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include <gtest/gtest.h>

bool InWin64Prefix()
{
    // An unset variable counts as not the 64-bit prefix.
    const char *arch = getenv("LV_ARCH");
    return arch && strcmp(arch, "win64") == 0;
}

std::string TestCaseName()
{
    // current_test_info() is null outside a running test, so this may only be called from within
    // one.
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests carry '/' in both suite and test names, as in "Prefix/Suite.Name/0",
    // which would split a path; this gives "Prefix_Suite.Name_0", one folder or key name.
    for (char &c : name)
        if (c == '/')
            c = '_';
    return name;
}

typedef char *(CDECL *UnixFileNameFn)(LPCWSTR);

// The Linux path of a Windows path under Wine ("" elsewhere, or when it has none).
static std::string UnixPath(const std::string &path)
{
    // On native Windows kernel32 has no such export, so the lookup gives null and the function
    // returns "".
    UnixFileNameFn unixName =
        (UnixFileNameFn)(void *)GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name");
    WCHAR wide[1024];
    // The conversion fails, and "" comes back, when the path with its terminator needs more than
    // 1024 wide characters.
    if (!unixName || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, 1024))
        return "";
    char *name = unixName(wide);
    std::string result = name ? name : "";
    // The returned string is freed from the process heap only after it has been copied into
    // result.
    if (name)
        HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Runs a Linux program of the host under Wine (its exit code does not come back) and waits for it.
static void RunHostProgram(const std::string &cmd)
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessA may write into its command line, so the command is copied into a writable,
    // zero-terminated buffer.
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return;
    // The wait ends after 10 s even if the program still runs; callers judge the outcome by
    // polling the file system afterwards.
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

// Polls cond every 20 ms for up to 5 s.
template <class F> static bool Eventually(F cond)
{
    // At most 250 sleeps of 20 ms; the final cond() call decides, so a condition that turns true
    // during the last sleep still counts.
    for (int t = 0; t < 5000 && !cond(); t += 20)
        Sleep(20);
    return cond();
}

bool IsLink(const std::string &path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    // Any reparse point counts, not only a symbolic link.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool MakeLink(const std::string &link, const std::string &target)
{
    std::string unixLink = UnixPath(link), unixTarget = UnixPath(target);
    if (unixLink.empty() || unixTarget.empty()) { // Windows itself
        DWORD a = GetFileAttributesA(target.c_str());
        // A missing target gets a file link, since no directory attribute can be read from it.
        DWORD flags = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
        return CreateSymbolicLinkA(link.c_str(), target.c_str(), flags) != 0;
    }
    // -T makes ln treat the link name as the link itself, so an existing folder of that name gets
    // no link created inside it.
    RunHostProgram("/bin/ln -s -T \"" + unixTarget + "\" \"" + unixLink + "\"");
    // The link only counts once Windows calls see it, which can lag behind the host program.
    return Eventually([&] { return GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

bool RemoveLink(const std::string &link)
{
    std::string unixLink = UnixPath(link);
    if (unixLink.empty()) { // Windows itself: a folder link goes as a folder, a file link as a file
        if (!RemoveDirectoryA(link.c_str()))
            DeleteFileA(link.c_str());
    } else {
        // -f keeps rm quiet when the link is already gone; success is judged by the poll below.
        RunHostProgram("/bin/rm -f \"" + unixLink + "\"");
    }
    // Success means the name no longer resolves at all.
    return Eventually([&] { return GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

void RemoveTree(const std::string &path)
{
    // A link given as the tree itself is removed alone, leaving the folder it points to untouched.
    if (IsLink(path)) {
        RemoveLink(path);
        return;
    }
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string full = path + "\\" + name;
            // Links inside are removed as names and never descended into, so nothing outside the
            // tree is deleted.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                RemoveLink(full);
                continue;
            }
            // Clearing read-only lets DeleteFileA and RemoveDirectoryA succeed on protected
            // entries.
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
                DeleteFileA(full.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    // A missing path also ends here: FindFirstFileA failed and RemoveDirectoryA fails quietly.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(path.c_str());
}

void MakeFolders(const std::string &path)
{
    // Starting at index 3 skips the drive root "C:\". For "C:\a\b" the loop creates "C:\a" at the
    // backslash at index 4 and "C:\a\b" at the end; CreateDirectoryA failing on an existing folder
    // is ignored.
    for (size_t i = 3; i <= path.size(); i++)
        if (i == path.size() || path[i] == '\\')
            CreateDirectoryA(path.substr(0, i).c_str(), NULL);
}

void MakeFreshFolder(const std::string &path)
{
    // Removing first keeps leftovers of an earlier run away from the test.
    RemoveTree(path);
    MakeFolders(path);
}

bool FileExists(const std::string &path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string &path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<unsigned char> ReadFileBytes(const std::string &path)
{
    std::vector<unsigned char> bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    // Reads 64 KiB chunks until fread returns 0, which ends both at end of file and on a read
    // error.
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    return bytes;
}

void WriteFileBytes(const std::string &path, const std::string &bytes)
{
    // "wb" truncates an existing file; a path that cannot be opened is skipped without error.
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::vector<unsigned char> ResourceBytes(int type, const char *name)
{
    HMODULE self = GetModuleHandleA(NULL);
    // name may be a string or a MAKEINTRESOURCEA value; the numeric type is turned into a resource
    // type the same way.
    HRSRC res = FindResourceA(self, name, MAKEINTRESOURCEA(type));
    if (!res)
        return {};
    const unsigned char *p = (const unsigned char *)LockResource(LoadResource(self, res));
    // The bytes are copied out of the module's resource data into the returned vector.
    return std::vector<unsigned char>(p, p + SizeofResource(self, res));
}

std::vector<unsigned char> BuildFileBytes(const char *envName)
{
    const char *unixPath = getenv(envName);
    // An unset variable gives an empty vector, as does an unreadable file.
    if (!unixPath)
        return {};
    // For example "/tmp/out.bin" becomes "Z:\tmp\out.bin".
    std::string path = std::string("Z:") + unixPath; // Wine's drive for the Linux root
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return ReadFileBytes(path);
}

std::vector<std::string> ListFiles(const std::string &folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        // Sub-folders, "." and ".." included, are left out.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    // std::sort compares bytes, so "B.txt" comes before "a.txt".
    std::sort(names.begin(), names.end());
    return names;
}

typedef LONG(WINAPI *DeleteKeyExFn)(HKEY, LPCSTR, REGSAM, DWORD);

// Deletes parent\name and everything below it, opening each key relative to its parent: an absolute
// path grows past what RegOpenKeyExA accepts in deep trees (Wine: 260 characters).
static bool DeleteSubTree(HKEY parent, const char *name, REGSAM view, DeleteKeyExFn deleteEx)
{
    HKEY key;
    if (RegOpenKeyExA(parent, name, 0, KEY_READ | KEY_WRITE | view, &key) != ERROR_SUCCESS)
        return false;
    std::vector<char> child(32768);
    for (;;) {
        // cch is reset each round because RegEnumKeyExA overwrites it with the length of the name
        // it returned.
        DWORD cch = (DWORD)child.size();
        // Index 0 is asked every time because each child deleted below shifts the rest down.
        if (RegEnumKeyExA(key, 0, child.data(), &cch, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        if (!DeleteSubTree(key, child.data(), view, deleteEx))
            break; // a sub-key that stays would be found again at index 0 without end
    }
    RegCloseKey(key);
    // RegDeleteKeyExA honours the view; it exists from Windows XP x64 on and in Wine.
    LONG result = deleteEx ? deleteEx(parent, name, view, 0) : RegDeleteKeyA(parent, name);
    return result == ERROR_SUCCESS;
}

void DeleteRegTree(HKEY root, const std::string &subKey, REGSAM view)
{
    // Looked up at run time; when absent, DeleteSubTree falls back to RegDeleteKeyA, which takes
    // no view.
    DeleteKeyExFn deleteEx =
        (DeleteKeyExFn)(void *)GetProcAddress(GetModuleHandleA("advapi32"), "RegDeleteKeyExA");
    // The result is dropped: a missing key and a failed deletion look the same to the caller.
    DeleteSubTree(root, subKey.c_str(), view, deleteEx);
}

void SetKeyboardCues(bool always)
{
    // The BOOL travels in the pointer argument itself; SPIF_UPDATEINIFILE writes it to the user
    // profile so later programs read it.
    SystemParametersInfoA(SPI_SETKEYBOARDCUES, 0, (PVOID)(INT_PTR)always, SPIF_UPDATEINIFILE);
}

std::vector<std::string> PendingDeletions()
{
    std::vector<std::string> paths;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return paths;
    DWORD cb = 0, type = 0;
    std::vector<char> data;
    // The first query only learns size and type; a value of another type is ignored and yields no
    // paths.
    if (RegQueryValueExA(key, "PendingFileRenameOperations", NULL, &type, NULL, &cb) == ERROR_SUCCESS && type == REG_MULTI_SZ) {
        // Two extra zero bytes supply terminators even if the stored data lacks them, so the
        // string reads below stay inside the buffer.
        data.resize(cb + 2, 0);
        RegQueryValueExA(key, "PendingFileRenameOperations", NULL, &type, (BYTE *)data.data(), &cb);
    }
    RegCloseKey(key);
    // Pairs of strings: the path ("\??\" first), then where it goes; empty for a deletion.
    std::vector<std::string> strings;
    // The data.size() bound keeps this loop empty when nothing was read, whatever cb holds.
    for (size_t i = 0; i < cb && i < data.size();) {
        std::string s(data.data() + i);
        strings.push_back(s);
        i += s.size() + 1;
    }
    for (size_t i = 0; i + 1 < strings.size(); i += 2) {
        // A non-empty destination is a rename, not a deletion; an empty source, such as a trailing
        // terminator read as a string, is skipped too.
        if (!strings[i + 1].empty() || strings[i].empty())
            continue;
        std::string path = strings[i];
        if (path.compare(0, 4, "\\??\\") == 0)
            path = path.substr(4);
        paths.push_back(path);
    }
    return paths;
}
