#include "payload/version.h"

#include <string.h>

#include "core/text.h"

// Where a module's bytes are read from: memory (a payload resource) or one open file.
// The file may have been placed by another user: every offset it gives is checked
// against its size, and every loop over its tables is bounded.
struct ModuleSource {
    const BYTE *data; // the bytes; NULL: read through file
    HANDLE file;
    DWORD size;
    int ioFailed; // a read of the file failed
};

enum {
    MaxSections = 96,           // the most sections a Windows module may have
    FixedInfoEnd = 92,          // VS_VERSIONINFO header, its key and VS_FIXEDFILEINFO up to dwFileVersionLS
    ResourceDataEntrySize = 16, // IMAGE_RESOURCE_DATA_ENTRY
    RtVersion = 16              // RT_VERSION
};

static WORD Le16(const BYTE *p)
{
    return (WORD)(p[0] | p[1] << 8);
}

static DWORD Le32(const BYTE *p)
{
    return (DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | (DWORD)p[3] << 24;
}

// Reads cb bytes at offset; 0 when they do not lie inside the module or cannot be read.
static int ReadAt(ModuleSource *source, unsigned long long offset, void *out, DWORD cb)
{
    if (offset > source->size || cb > source->size - offset)
        return 0;
    if (source->data) {
        memcpy(out, source->data + offset, cb);
        return 1;
    }
    // A positioned read on a synchronous handle: the handle's own position does not matter.
    OVERLAPPED at;
    ZeroMemory(&at, sizeof at);
    at.Offset = (DWORD)offset;
    DWORD got = 0;
    if (!ReadFile(source->file, out, cb, &got, &at) || got != cb) {
        source->ioFailed = 1;
        return 0;
    }
    return 1;
}

// The file offset of rva through the section table (count entries of 40 bytes).
static int RvaToOffset(const BYTE *table, int count, DWORD rva, unsigned long long *offset)
{
    for (int i = 0; i < count; i++) {
        const BYTE *section = table + i * 40;
        DWORD address = Le32(section + 12), rawSize = Le32(section + 16), rawAt = Le32(section + 20);
        if (rva >= address && rva - address < rawSize) {
            *offset = (unsigned long long)rawAt + (rva - address);
            return 1;
        }
    }
    return 0;
}

// In the resource directory at base + dirOffset: the entry with id (any entry when id is 0)
// whose kind (a sub-directory, or data) is subDirectory. *next gets its offset from base.
static int FindResourceEntry(ModuleSource *source, unsigned long long base, DWORD dirOffset, DWORD id,
                             int subDirectory, DWORD *next)
{
    BYTE dir[16];
    if (!ReadAt(source, base + dirOffset, dir, sizeof dir))
        return 0;
    DWORD named = Le16(dir + 12), total = named + Le16(dir + 14);
    // Named entries come first, then ids in rising order: an id is looked for among the ids only.
    for (DWORD i = id ? named : 0; i < total; i++) {
        BYTE entry[8];
        if (!ReadAt(source, base + dirOffset + 16 + 8ull * i, entry, sizeof entry))
            return 0;
        DWORD name = Le32(entry), offset = Le32(entry + 4);
        if (id && name > id)
            return 0;
        if (id && name != id)
            continue;
        if (((offset & 0x80000000) != 0) != (subDirectory != 0))
            return 0;
        *next = offset & 0x7FFFFFFF;
        return 1;
    }
    return 0;
}

// The module's headers: the resource directory's file offset and the section table.
static int FindResourceDirectory(ModuleSource *source, BYTE *table, int *sections, unsigned long long *root,
                                 int *hasResources)
{
    *hasResources = 0;
    BYTE dos[64], head[24], magic[2];
    if (!ReadAt(source, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return 0;
    unsigned long long pe = Le32(dos + 60);
    if (!ReadAt(source, pe, head, sizeof head) || memcmp(head, "PE\0\0", 4) != 0)
        return 0;
    *sections = Le16(head + 6);
    DWORD optionalSize = Le16(head + 20);
    unsigned long long optional = pe + 24;
    if (*sections > MaxSections || !ReadAt(source, optional, magic, sizeof magic))
        return 0;
    // The data directories follow the optional header's fixed part: 96 bytes in PE32, 112 in PE32+.
    DWORD directories = Le16(magic) == 0x10b ? 96 : Le16(magic) == 0x20b ? 112 : 0;
    if (!directories || !ReadAt(source, optional + optionalSize, table, (DWORD)*sections * 40))
        return 0;
    BYTE count[4], resources[8];
    if (optionalSize < directories + 3 * 8 || !ReadAt(source, optional + directories - 4, count, sizeof count) ||
        Le32(count) < 3 || !ReadAt(source, optional + directories + 2 * 8, resources, sizeof resources))
        return 1; // a module without a resource directory
    DWORD rva = Le32(resources);
    *hasResources = rva != 0 && RvaToOffset(table, *sections, rva, root);
    return 1;
}

static int FindVersion(ModuleSource *source, ModuleVersion *version)
{
    BYTE table[MaxSections * 40];
    int sections = 0, hasResources = 0;
    unsigned long long root = 0;
    if (!FindResourceDirectory(source, table, &sections, &root, &hasResources))
        return source->ioFailed ? VERSION_UNREADABLE : VERSION_NOT_MODULE;
    // Type RT_VERSION, its first name, that name's first language: the data entry.
    DWORD names = 0, languages = 0, entry = 0;
    BYTE data[ResourceDataEntrySize], info[FixedInfoEnd];
    unsigned long long at = 0;
    int found = hasResources && FindResourceEntry(source, root, 0, RtVersion, 1, &names) &&
                FindResourceEntry(source, root, names, 0, 1, &languages) &&
                FindResourceEntry(source, root, languages, 0, 0, &entry) &&
                ReadAt(source, root + entry, data, sizeof data) && Le32(data + 4) >= FixedInfoEnd &&
                RvaToOffset(table, sections, Le32(data), &at) && ReadAt(source, at, info, sizeof info);
    if (!found)
        return source->ioFailed ? VERSION_UNREADABLE : VERSION_NONE;
    // VS_VERSIONINFO: wLength, wValueLength, wType, L"VS_VERSION_INFO", padding to 40, VS_FIXEDFILEINFO.
    static const char Key[] = "VS_VERSION_INFO";
    for (int i = 0; i < (int)sizeof Key; i++)
        if (Le16(info + 6 + 2 * i) != (WORD)Key[i])
            return VERSION_NONE;
    if (Le16(info + 2) < 52 || Le32(info + 40) != 0xFEEF04BD)
        return VERSION_NONE;
    version->ms = Le32(info + 48);
    version->ls = Le32(info + 52);
    return VERSION_FOUND;
}

int VersionOfModuleBytes(const BYTE *data, DWORD size, ModuleVersion *version)
{
    ModuleSource source = {data, INVALID_HANDLE_VALUE, data ? size : 0, 0};
    return FindVersion(&source, version);
}

int VersionOfModuleFile(HANDLE file, ModuleVersion *version)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        return VERSION_UNREADABLE;
    // A module is far smaller than 4 GB; a larger file is read as its first 4 GB.
    DWORD cb = size.QuadPart > 0xFFFFFFFFll ? 0xFFFFFFFF : (DWORD)size.QuadPart;
    ModuleSource source = {NULL, file, cb, 0};
    return FindVersion(&source, version);
}

int CompareVersions(const ModuleVersion *a, const ModuleVersion *b)
{
    if (a->ms != b->ms)
        return a->ms < b->ms ? -1 : 1;
    if (a->ls != b->ls)
        return a->ls < b->ls ? -1 : 1;
    return 0;
}

void FormatVersion(const ModuleVersion *version, char *text, int cchText)
{
    WORD parts[4] = {HIWORD(version->ms), LOWORD(version->ms), HIWORD(version->ls), LOWORD(version->ls)};
    int count = parts[3] ? 4 : 3;
    if (cchText > 0)
        text[0] = 0;
    for (int i = 0; i < count; i++) {
        char number[8];
        FormatDecimal(parts[i], 1, number, sizeof number);
        if (i > 0)
            BufAppend(text, cchText, ".");
        BufAppend(text, cchText, number);
    }
}

int ParseVersionText(const char *text, ModuleVersion *version)
{
    DWORD parts[4] = {0, 0, 0, 0};
    int count = 0;
    const char *p = text;
    for (;;) {
        if (count == 4 || *p < '0' || *p > '9')
            return 0;
        DWORD n = 0;
        while (*p >= '0' && *p <= '9') {
            n = n * 10 + (DWORD)(*p++ - '0');
            if (n > 0xFFFF)
                return 0;
        }
        parts[count++] = n;
        if (*p == 0)
            break;
        if (*p++ != '.')
            return 0;
    }
    version->ms = parts[0] << 16 | parts[1];
    version->ls = parts[2] << 16 | parts[3];
    return 1;
}
