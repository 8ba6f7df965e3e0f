// Resource ids of the toolkit tests' bitmaps and cursor (made by make_test_bitmaps.py) and of the installer's art.
#pragma once

#define IDB_PATTERN100 101 // 100 x 100, PatternPixel
#define IDB_TRANS6X4 102   // 6 x 4, TransPixel: white where (x + y) % 3 == 0
#define IDB_ODD5X3 103     // 5 x 3, OpaquePixel
#define IDB_EVEN4X2 104    // 4 x 2, OpaquePixel
#define IDB_STRIP 110      // 52 x 13: four 13 x 13 frames, StripPixel, white outer ring
#define IDB_GRID 111       // 104 x 78: 4 x 3 cells of 26 x 26, GridPixel
#define IDB_BACKGROUND 120 // 48 x 36, BackgroundPixel
#define IDB_FACE 130       // 60 x 19, FacePixel, white corners
#define IDB_PRESSED 131    // 60 x 19, PressedPixel, white corners
#define IDB_BADGE 132      // 20 x 19, BadgePixel
#define IDC_TESTHAND 140       // 32 x 32 cursor
#define IDB_RLE8 150       // 301 x 8, PaletteColor(PaletteIndex), BI_RLE8
#define IDB_PAL8 151       // the same pixels, 8-bit BI_RGB
// The installer's own bitmaps, from res/art/ (ids of the installer + 1000).
#define IDB_ART_CHECKBOX 1128
#define IDB_ART_CANCEL 1203
#define IDB_ART_FINISH 1213
#define IDB_ART_INSTALL 1219
#define IDB_ART_FINISH_BUTTON 1220
#define IDB_ART_BACKGROUND 1222
#define IDB_ART_BADGE32 1224
#define IDB_ART_BADGE64 1225
// Compressed pictures (RCDATA): the 150 % set's finish picture (PNG, 900 x 447) and background
// (JPEG, 900 x 480), and a text file, which no decoder takes (0x0C05: a blank would be 5 wide).
#define IDB_ART150_FINISH 3213
#define IDB_ART150_BACKGROUND 3222
#define IDB_NOT_A_PICTURE 0x0C05
