/*
 * Finds candidate plug-in folders in two ways: by walking vendor keys under software, and by two
 * default-value look-ups that each name a program with its plug-in folder beside it. Each walk
 * reads RegistryView, and so does AddCandidate when it logs and stores, so the view must be set
 * before each search starts.
 */
#include "discovery/scan.h"

#include <windows.h>

#include "core/logline.h"
#include "core/state.h"
#include "core/text.h"
#include "discovery/candidates.h"
#include "discovery/registry.h"
#include "discovery/walk.h"

// A host known by one key's default value: the program it names, with the plug-in folder beside it.
static void AddFolderBesideProgram(HKEY root, const char *parentKey, const char *keyName,
                                   const char *pluginFolder, const char *tag)
{
    // ReadDefaultValueFolder leaves the program's folder in the shared ScratchPath, with its
    // trailing backslash. When the joined plug-in path would not fit, JoinPath leaves ScratchPath
    // unchanged and no candidate is added.
    if (!ReadDefaultValueFolder(root, parentKey, keyName, ScratchPath))
        return;
    if (LogIsOpen()) {
        char key[PathBufSize];
        BufSet(key, sizeof key, root == HKEY_CLASSES_ROOT ? "HKEY_CLASSES_ROOT\\" : "HKEY_LOCAL_MACHINE\\");
        BufAppend(key, sizeof key, parentKey);
        BufAppend(key, sizeof key, "\\");
        BufAppend(key, sizeof key, keyName);
        LogLine("The default value of ", key, " names a program in ", ScratchPath);
    }
    if (JoinPath(ScratchPath, sizeof ScratchPath, pluginFolder))
        AddCandidate(ScratchPath, tag);
}

void ScanHostFolders()
{
    RegistryView = 0;
    WalkVendorKey("software", "kestovan", "");
    if (RunningOnWow64()) {
        RegistryView = 1; // the one search made in the 64-bit view: 64-bit Photoshop
        WalkVendorKey("software", "adobe", "photoshop");
    }
    // This reset to 0 is needed after the 64-bit walk. Without it the later searches would read
    // the 64-bit view, and their candidates would be stored with foundIn64BitView set.
    RegistryView = 0;
    WalkVendorKey("software", "adobe", "photoshop");
    WalkVendorKey("software", "corel", "paint");
    WalkVendorKey("software", "jasc", "paint");
    WalkVendorKey("software", "xara", "xarax");
    AddFolderBesideProgram(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths",
                           "fireworks.exe", "plug-ins", "appath");
    AddFolderBesideProgram(HKEY_CLASSES_ROOT, "PI3.Image", "shell\\open\\command", "plugin", "shell");
}
