// Compressed pictures (PNG, JPEG) among a module's resources, decoded by the Windows Imaging
// Component. windowscodecs.dll is loaded from the system folder at the first such picture, so a
// program whose pictures are all bitmaps never loads it.
#pragma once

#include <windows.h>

// A 32-bit DIB section of the RCDATA resource id of module (a PNG or JPEG file), width and height
// written; NULL when module has no such resource or it cannot be decoded.
HBITMAP LoadCompressedPicture(HINSTANCE module, UINT id, int *width, int *height);
