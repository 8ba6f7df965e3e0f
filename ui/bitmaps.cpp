#include "ui/bitmaps.h"

#include <new>

#include "ui/picture.h"

BitmapCacheTable BitmapCache;

enum { TransparentColor = 0xFFFFFF };

static int FindSharedSlot(UINT id)
{
    // Only slots in use can be shared: a freed slot keeps id 0 and stale
    // handles that were deleted, so an id of 0 must never match one.
    for (int slot = 0; slot < BitmapCacheSlots; slot++)
        if (BitmapCache.count[slot] > 0 && BitmapCache.id[slot] == id)
            return slot;
    return -1;
}

static int FindFreeSlot()
{
    for (int slot = 0; slot < BitmapCacheSlots; slot++)
        if (BitmapCache.count[slot] == 0)
            return slot;
    return -1;
}

// A blank top-down 24-bit layout, made compatible with reference; its pixels are undefined.
static HBITMAP MakeBlankBitmap(int width, int height, HDC reference)
{
    BITMAPINFOHEADER header;
    ZeroMemory(&header, sizeof header);
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // CreateDIBitmap with no DC makes a monochrome bitmap; null stands for the screen here.
    HDC screen = reference ? NULL : GetDC(NULL);
    HBITMAP blank = CreateDIBitmap(reference ? reference : screen, &header, 0, NULL,
                                   (const BITMAPINFO *)&header, DIB_RGB_COLORS);
    if (screen)
        ReleaseDC(NULL, screen);
    return blank;
}

int ShareCachedBitmap(UINT key, JBitmap *bitmap)
{
    int slot = FindSharedSlot(key);
    if (slot < 0)
        return 0;
    bitmap->memDC = BitmapCache.memDC[slot];
    bitmap->bitmap = BitmapCache.bitmap[slot];
    bitmap->width = BitmapCache.width[slot];
    bitmap->height = BitmapCache.height[slot];
    BitmapCache.count[slot]++;
    return 1;
}

void CacheBitmap(UINT key, const JBitmap *bitmap)
{
    int slot = FindFreeSlot();
    if (slot < 0) // with all slots in use the record keeps its handles alone
        return;
    BitmapCache.id[slot] = key;
    BitmapCache.count[slot] = 1;
    BitmapCache.memDC[slot] = bitmap->memDC;
    BitmapCache.bitmap[slot] = bitmap->bitmap;
    BitmapCache.width[slot] = bitmap->width;
    BitmapCache.height[slot] = bitmap->height;
}

int AcquireBitmap(UINT id, JBitmap *bitmap, HINSTANCE module, HDC reference)
{
    if (ShareCachedBitmap(id, bitmap))
        return 0;

    bitmap->bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(id & 0xFFFF));
    bitmap->memDC = CreateCompatibleDC(reference);
    int width = 0, height = 0;
    HBITMAP picture = bitmap->bitmap ? NULL : LoadCompressedPicture(module, id & 0xFFFF, &width, &height);
    if (bitmap->bitmap) {
        SelectObject(bitmap->memDC, bitmap->bitmap);
        BITMAP info;
        ZeroMemory(&info, sizeof info);
        GetObjectA(bitmap->bitmap, sizeof info, &info);
        bitmap->width = info.bmWidth;
        bitmap->height = info.bmHeight;
    } else if (picture) {
        bitmap->bitmap = picture;
        SelectObject(bitmap->memDC, picture);
        bitmap->width = width;
        bitmap->height = height;
    } else {
        bitmap->width = id & 0x3FF;
        bitmap->height = (id >> 16) & 0x3FF;
        bitmap->bitmap = MakeBlankBitmap(bitmap->width, bitmap->height, reference);
        if (bitmap->bitmap)
            SelectObject(bitmap->memDC, bitmap->bitmap);
    }

    CacheBitmap(id, bitmap);
    return 1;
}

HBITMAP MakeDib32(int width, int height, DWORD **pixels)
{
    BITMAPINFO info;
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = 0;
    HBITMAP dib = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    *pixels = (DWORD *)bits;
    return dib;
}

// Where target column (or row) t of a reduction from source to target pixels starts in the
// source, in source pixels times target: tiles of tileSource source pixels become tiles of
// tileTarget, so frames of a strip stay frames.
static long long SourceEdge(int t, int tileSource, int tileTarget)
{
    const int tile = t / tileTarget, offset = t % tileTarget;
    return (long long)tile * tileSource * tileTarget + (long long)offset * tileSource;
}

// Sums of one target pixel's area: weight of opaque source pixels, their weighted colour, all weight.
struct AreaSum {
    float opaque, r, g, b, all;
};

int ReduceBitmap(const JBitmap *source, JBitmap *target, int num, int den, HDC reference)
{
    ZeroMemory(target, sizeof *target);
    if (!source->memDC || source->width <= 0 || source->height <= 0 || num <= 0 || num > den)
        return 0;
    const int sw = source->width, sh = source->height;
    // A strip of square frames (a selector's) is reduced frame by frame, so frames stay square.
    const int th = MulDiv(sh, num, den) > 0 ? MulDiv(sh, num, den) : 1;
    const bool strip = sw % sh == 0;
    const int tw = strip ? sw / sh * th : (MulDiv(sw, num, den) > 0 ? MulDiv(sw, num, den) : 1);
    const int tileSW = strip ? sh : sw, tileTW = strip ? th : tw;
    DWORD *in = 0, *out = 0;
    HBITMAP copy = MakeDib32(sw, sh, &in);
    HDC copyDC = copy ? CreateCompatibleDC(reference) : NULL;
    HBITMAP reduced = MakeDib32(tw, th, &out);
    AreaSum *rows = new (std::nothrow) AreaSum[(size_t)tw * sh];
    int done = 0;
    if (copy && copyDC && reduced && rows) {
        HGDIOBJ old = SelectObject(copyDC, copy);
        BitBlt(copyDC, 0, 0, sw, sh, source->memDC, 0, 0, SRCCOPY);
        GdiFlush();
        // Across: each target column takes its share of each source column it overlaps
        // (coordinates in source pixels times the target width, so all is integer until the weights).
        for (int x = 0; x < tw; x++) {
            const long long from = SourceEdge(x, tileSW, tileTW), to = from + tileSW;
            for (int y = 0; y < sh; y++) {
                AreaSum s = {0, 0, 0, 0, 0};
                for (long long c = from / tileTW; c * tileTW < to; c++) {
                    const long long lo = c * tileTW > from ? c * tileTW : from;
                    const long long hi = (c + 1) * tileTW < to ? (c + 1) * tileTW : to;
                    const float w = (float)(hi - lo);
                    const DWORD p = in[(size_t)y * sw + c] & 0xFFFFFF;
                    s.all += w;
                    if (p != TransparentColor) {
                        s.opaque += w;
                        s.r += w * ((p >> 16) & 0xFF);
                        s.g += w * ((p >> 8) & 0xFF);
                        s.b += w * (p & 0xFF);
                    }
                }
                rows[(size_t)y * tw + x] = s;
            }
        }
        // Down, the same; a pixel is opaque when at least half its area is, in the opaque pixels' colour.
        for (int y = 0; y < th; y++) {
            const long long from = (long long)y * sh, to = from + sh; // rows times the target height
            for (int x = 0; x < tw; x++) {
                AreaSum s = {0, 0, 0, 0, 0};
                for (long long r = from / th; r * th < to; r++) {
                    const long long lo = r * th > from ? r * th : from;
                    const long long hi = (r + 1) * th < to ? (r + 1) * th : to;
                    const float w = (float)(hi - lo);
                    const AreaSum &a = rows[(size_t)r * tw + x];
                    s.opaque += w * a.opaque;
                    s.all += w * a.all;
                    s.r += w * a.r;
                    s.g += w * a.g;
                    s.b += w * a.b;
                }
                DWORD p = TransparentColor;
                if (s.opaque * 2 >= s.all && s.opaque > 0) {
                    p = ((DWORD)(s.r / s.opaque + 0.5f) << 16) | ((DWORD)(s.g / s.opaque + 0.5f) << 8) |
                        (DWORD)(s.b / s.opaque + 0.5f);
                    if (p == TransparentColor) // an opaque pixel may not turn transparent
                        p = 0xFEFEFE;
                }
                out[(size_t)y * tw + x] = p;
            }
        }
        GdiFlush();
        SelectObject(copyDC, old);
        target->bitmap = reduced;
        target->memDC = CreateCompatibleDC(reference);
        SelectObject(target->memDC, reduced);
        target->width = tw;
        target->height = th;
        reduced = NULL;
        done = 1;
    }
    delete[] rows;
    if (copyDC)
        DeleteDC(copyDC);
    if (copy)
        DeleteObject(copy);
    if (reduced)
        DeleteObject(reduced);
    return done;
}

void ReleaseBitmap(JBitmap *bitmap)
{
    if (!bitmap)
        return;
    for (int slot = 0; slot < BitmapCacheSlots; slot++) {
        if (BitmapCache.count[slot] == 0 || BitmapCache.memDC[slot] != bitmap->memDC)
            continue;
        if (--BitmapCache.count[slot] == 0) {
            DeleteDC(BitmapCache.memDC[slot]); // deselects the bitmap, so it can be deleted next
            DeleteObject(BitmapCache.bitmap[slot]);
            BitmapCache.id[slot] = 0;
        }
        return;
    }
}

void TileBitmap(const JBitmap *bitmap, HDC target, int left, int top, int right, int bottom)
{
    if (!bitmap || !bitmap->memDC)
        return;
    const int W = bitmap->width, H = bitmap->height;
    if (W <= 0 || H <= 0) // a blank bitmap of encoded size 0 has nothing to repeat
        return;
    int r = 0, c = 0;
    do {
        int x = W * c, sx = 0;
        if (x < left) {
            x = left;
            sx = left % W;
        }
        int y = H * r, sy = 0;
        if (y < top) {
            y = top;
            sy = top % H;
        }
        int w = (x + W > right) ? right - x : W;
        int h = (y + H > bottom) ? bottom - y : H;
        // Empty or negative extents would mirror or write outside the rectangle.
        if (w > 0 && h > 0)
            BitBlt(target, x, y, w, h, bitmap->memDC, sx, sy, SRCCOPY);
        c++;
        if (W * c > right) {
            r++;
            c = 0;
        }
    } while (H * r <= bottom);
}

void BlitRect(const RECT *rect, HDC target, HDC source)
{
    BitBlt(target, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
           source, rect->left, rect->top, SRCCOPY);
}

// A source pixel; black for every pixel when the record has no memory DC.
static COLORREF SourcePixel(const JBitmap *b, int x, int y)
{
    return b->memDC ? GetPixel(b->memDC, x, y) : 0;
}

// White is transparent only when there is a real source to read from.
static int IsTransparent(const JBitmap *b, COLORREF color)
{
    return b->memDC && color == TransparentColor;
}

int CentreOutColumn(int width, int i)
{
    return (i % 2 == 0) ? width / 2 + i / 2 : width / 2 - 1 - i / 2;
}

void DrawBitmapTransparent(const JBitmap *b, HDC target, int x, int y, int dx, int dy)
{
    if (!b)
        return;
    for (int i = 0; i < b->width; i++) {
        int column = CentreOutColumn(b->width, i);
        for (int row = 0; row < b->height; row++) {
            COLORREF color = SourcePixel(b, column, row);
            if (!IsTransparent(b, color))
                SetPixelV(target, x + dx + column, y + dy + row, color);
        }
    }
}

void DrawBitmapTransparentDirect(const JBitmap *b, HDC target, int x, int y)
{
    if (!b)
        return;
    for (int i = 0; i < b->width; i++) {
        int column = CentreOutColumn(b->width, i);
        for (int row = 0; row < b->height; row++) {
            COLORREF color = SourcePixel(b, column, row);
            if (!IsTransparent(b, color))
                SetPixel(target, x + column, y + row, color);
        }
    }
}

static void CopyFrameColumns(const JBitmap *b, HDC target, int first, int x, int end, int y, int skipWhite)
{
    if (!b)
        return;
    for (int column = first; column < end; column++)
        for (int row = 0; row < b->height; row++) {
            COLORREF color = SourcePixel(b, column, row);
            if (!(skipWhite && IsTransparent(b, color)))
                SetPixelV(target, x + column - first, y + row, color);
        }
}

void CopyFrame(const JBitmap *b, HDC target, int first, int x, int end, int y)
{
    CopyFrameColumns(b, target, first, x, end, y, 0);
}

void CopyFrameTransparent(const JBitmap *b, HDC target, int first, int x, int end, int y)
{
    CopyFrameColumns(b, target, first, x, end, y, 1);
}

void CopyFrameTransposed(const JBitmap *b, HDC target, int first, int x, int end, int y)
{
    if (!b)
        return;
    for (int k = 0; k < end - first; k++)
        for (int j = 0; j < b->height; j++)
            SetPixelV(target, x + k, y + j, SourcePixel(b, first + j, k));
}

void CopyRegion(const JBitmap *b, HDC target, int left, int top, int right, int bottom, int sx, int sy)
{
    if (!b)
        return;
    for (int i = 0; i < right - left; i++)
        for (int j = 0; j < bottom - top; j++)
            SetPixelV(target, left + i, top + j, SourcePixel(b, sx + i, sy + j));
}

void CopyRegionTransposed(const JBitmap *b, HDC target, int left, int top, int right, int bottom, int sx, int sy)
{
    if (!b)
        return;
    for (int i = 0; i < right - left; i++)
        for (int j = 0; j < bottom - top; j++)
            SetPixelV(target, left + j, top + i, SourcePixel(b, sx + i, sy + j));
}
