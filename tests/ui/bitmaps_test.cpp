// Bitmap cache and copies: sharing, release, slot reuse, blank bitmaps, tiling and the per-pixel copies;
// loading 8-bit and run-length encoded bitmaps, and the installer's art.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ui/patterns.h"
#include "tests/ui/test_ids.h"
#include "tests/ui/ui_testing.h"
#include "ui/bitmaps.h"

namespace {

// The test program itself holds the bitmap resources loaded below.
HINSTANCE Module() { return GetModuleHandleA(NULL); }

// Builds the id a blank bitmap encodes: height from bit 16 up, width below; BlankId(20, 19) is (19
// << 16) | 20, the id the blank test spells out.
UINT BlankId(int width, int height) { return ((UINT)height << 16) | (UINT)width; }

// Only slots with a positive count match, because a released slot keeps its deleted handles and
// could otherwise be found for a reused handle value.
int SlotOf(HDC memDC)
{
    for (int i = 0; i < BitmapCacheSlots; i++)
        if (BitmapCache.count[i] > 0 && BitmapCache.memDC[i] == memDC)
            return i;
    return -1;
}

int SlotsInUse()
{
    int n = 0;
    for (int i = 0; i < BitmapCacheSlots; i++)
        n += BitmapCache.count[i] > 0;
    return n;
}

// Every test starts and ends with an empty cache, so slot numbers are known.
class BitmapCacheTest : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test, so no test runs against entries left by an earlier one.
    void SetUp() override { ASSERT_EQ(0, SlotsInUse()); }
    void TearDown() override { EXPECT_EQ(0, SlotsInUse()) << "a test left bitmaps in the cache"; }
};

// Pixels of target that differ from expected(x, y); reports the first.
int Mismatches(const MemoryTarget &target, const std::function<COLORREF(int, int)> &expected)
{
    // Counts every differing pixel but reports only the first, so a broken copy gives one message
    // and a total.
    int n = 0;
    for (int y = 0; y < target.height; y++)
        for (int x = 0; x < target.width; x++) {
            COLORREF want = expected(x, y), got = target.Pixel(x, y);
            if (want != got && n++ == 0)
                ADD_FAILURE() << "first mismatch at (" << x << ", " << y << "): want " << std::hex << want
                              << " got " << got;
        }
    return n;
}

// Half-open: right and bottom lie outside, as in a RECT.
bool Inside(int x, int y, int left, int top, int right, int bottom)
{
    return left <= x && x < right && top <= y && y < bottom;
}

} // namespace

// ---- the cache ----

TEST_F(BitmapCacheTest, SameIdSharesOneSlotUntilTheLastRelease)
{
    JBitmap a, b;
    // AcquireBitmap returns 1 for a new load and 0 when it shares a cached slot; both records then
    // carry the same DC and bitmap.
    EXPECT_EQ(1, AcquireBitmap(IDB_PATTERN100, &a, Module(), NULL));
    EXPECT_EQ(0, AcquireBitmap(IDB_PATTERN100, &b, Module(), NULL));
    EXPECT_EQ(a.memDC, b.memDC);
    EXPECT_EQ(a.bitmap, b.bitmap);
    EXPECT_EQ(100, b.width);
    EXPECT_EQ(100, b.height);
    int slot = SlotOf(a.memDC);
    // The cache was empty, so the first load takes slot 0.
    ASSERT_EQ(0, slot);
    EXPECT_EQ((UINT)IDB_PATTERN100, BitmapCache.id[slot]);
    EXPECT_EQ(2, BitmapCache.count[slot]);

    // The first release only lowers the count; the shared DC still draws.
    ReleaseBitmap(&a);
    EXPECT_EQ(1, BitmapCache.count[slot]);
    EXPECT_EQ((DWORD)OBJ_MEMDC, GetObjectType(b.memDC));
    EXPECT_EQ(PatternPixel(7, 9), GetPixel(b.memDC, 7, 9));

    // The last release clears the id and deletes both GDI objects, which GetObjectType then
    // reports as 0.
    ReleaseBitmap(&b);
    EXPECT_EQ(0, BitmapCache.count[slot]);
    EXPECT_EQ(0u, BitmapCache.id[slot]);
    EXPECT_EQ(0u, GetObjectType(b.memDC)) << "memory DC not deleted";
    EXPECT_EQ(0u, GetObjectType(b.bitmap)) << "bitmap not deleted";
}

TEST_F(BitmapCacheTest, NextLoadTakesTheLowestFreeSlot)
{
    JBitmap r[6];
    // Distinct blank sizes give distinct ids, so none of the five loads shares: they fill slots 0
    // to 4 in order.
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(1, AcquireBitmap(BlankId(i + 1, 2), &r[i], Module(), NULL));
        EXPECT_EQ(i, SlotOf(r[i].memDC));
    }
    ReleaseBitmap(&r[2]);
    // With slot 2 freed, a new id goes there rather than to slot 5.
    EXPECT_EQ(1, AcquireBitmap(BlankId(9, 9), &r[5], Module(), NULL));
    EXPECT_EQ(2, SlotOf(r[5].memDC));
    EXPECT_EQ(BlankId(9, 9), BitmapCache.id[2]);
    for (int i : { 0, 1, 3, 4, 5 })
        ReleaseBitmap(&r[i]);
}

TEST_F(BitmapCacheTest, FullCacheGivesAUsableUncachedRecord)
{
    std::vector<JBitmap> held(BitmapCacheSlots);
    // Every slot is filled with a distinct blank id so the next new id finds no room.
    for (int i = 0; i < BitmapCacheSlots; i++)
        ASSERT_EQ(1, AcquireBitmap(BlankId(i + 1, 1), &held[i], Module(), NULL));
    // A byte copy of the table, compared below, shows that neither the uncached load nor its
    // release touches any slot.
    BitmapCacheTable before = BitmapCache;

    JBitmap extra;
    EXPECT_EQ(1, AcquireBitmap(IDB_TRANS6X4, &extra, Module(), NULL));
    EXPECT_EQ(0, memcmp(&before, &BitmapCache, sizeof before)) << "cache changed";
    EXPECT_EQ(6, extra.width);
    EXPECT_EQ(TransPixel(1, 1), GetPixel(extra.memDC, 1, 1));

    ReleaseBitmap(&extra);
    EXPECT_EQ(0, memcmp(&before, &BitmapCache, sizeof before)) << "cache changed";
    // Releasing an uncached record leaves its DC alive, so the test deletes the DC and bitmap
    // itself at the end.
    EXPECT_EQ((DWORD)OBJ_MEMDC, GetObjectType(extra.memDC));

    for (JBitmap &b : held)
        ReleaseBitmap(&b);
    DeleteDC(extra.memDC);
    DeleteObject(extra.bitmap);
}

// ---- blank bitmaps ----

struct BlankCase {
    const char *name;
    bool screenReference; // reference DC: the screen's DC, else NULL (which stands for the screen)
};

class BlankBitmapTest : public BitmapCacheTest, public ::testing::WithParamInterface<BlankCase> {};

TEST_P(BlankBitmapTest, MissingResourceGivesABlankBitmapOfTheEncodedSize)
{
    HDC screen = GetDC(NULL);
    // No resource answers this id, so the size encoded in it is used: width 20 from the low bits,
    // height 19 from the high ones.
    const UINT id = (19u << 16) | 20u;
    JBitmap b;
    // Both the screen's DC and NULL must give a bitmap with the screen's bits per pixel.
    EXPECT_EQ(1, AcquireBitmap(id, &b, Module(), GetParam().screenReference ? screen : NULL));
    EXPECT_EQ(20, b.width);
    EXPECT_EQ(19, b.height);
    BITMAP info = {};
    ASSERT_NE(0, GetObjectA(b.bitmap, sizeof info, &info));
    EXPECT_EQ(20, info.bmWidth);
    EXPECT_EQ(19, info.bmHeight);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), info.bmBitsPixel) << "not compatible with the screen";
    int slot = SlotOf(b.memDC);
    ASSERT_GE(slot, 0);
    // The whole 32-bit id, not just its low 16 bits, keys the cache.
    EXPECT_EQ(id, BitmapCache.id[slot]) << "cached under the whole 32-bit id";
    EXPECT_EQ(20, BitmapCache.width[slot]);
    EXPECT_EQ(19, BitmapCache.height[slot]);
    ReleaseBitmap(&b);
    ReleaseDC(NULL, screen);
}

INSTANTIATE_TEST_SUITE_P(References, BlankBitmapTest,
                         ::testing::Values(BlankCase{ "ScreenDC", true }, BlankCase{ "Null", false }),
                         [](const ::testing::TestParamInfo<BlankCase> &i) { return std::string(i.param.name); });

TEST_F(BitmapCacheTest, IdsDifferingAboveBit15AreDifferentEntries)
{
    JBitmap plain, high;
    EXPECT_EQ(1, AcquireBitmap(IDB_PATTERN100, &plain, Module(), NULL));
    // Setting bit 16 makes a second cache entry, with its own DC, for the same resource.
    EXPECT_EQ(1, AcquireBitmap(IDB_PATTERN100 | (1u << 16), &high, Module(), NULL));
    EXPECT_NE(plain.memDC, high.memDC);
    // Both name the same resource through their low 16 bits.
    EXPECT_EQ(100, high.width);
    EXPECT_EQ(PatternPixel(3, 4), GetPixel(high.memDC, 3, 4));
    ReleaseBitmap(&plain);
    ReleaseBitmap(&high);
}

TEST_F(BitmapCacheTest, ZeroSizedBlankKeepsItsEncodedSizeAndTilesNothing)
{
    // BlankId(20, 0) has width 20 and height 0; BlankId(0, 19) has width 0 and height 19.
    for (UINT id : { BlankId(20, 0), BlankId(0, 19) }) {
        JBitmap b;
        EXPECT_EQ(1, AcquireBitmap(id, &b, Module(), NULL));
        EXPECT_EQ((DWORD)OBJ_MEMDC, GetObjectType(b.memDC));
        // The width is read from the low 10 bits of the id, the height from bit 16 up.
        EXPECT_EQ((int)(id & 0x3FF), b.width);
        EXPECT_EQ((int)(id >> 16), b.height);
        // Whatever GDI made of the empty size, tiling it must not divide by zero.
        EXPECT_TRUE(RecordDrawing([&](HDC dc) { TileBitmap(&b, dc, 0, 0, 40, 40); }).empty());
        ReleaseBitmap(&b);
    }
}

TEST_F(BitmapCacheTest, IdZeroNeverPicksUpAFreedSlotsDeletedHandles)
{
    JBitmap first, zero;
    AcquireBitmap(IDB_ODD5X3, &first, Module(), NULL);
    ReleaseBitmap(&first); // slot 0 is free again: id 0, deleted handles left in it
    // Had id 0 matched the freed slot, the call would return 0 and a record with deleted handles.
    EXPECT_EQ(1, AcquireBitmap(0, &zero, Module(), NULL)) << "shared a free slot";
    EXPECT_EQ((DWORD)OBJ_MEMDC, GetObjectType(zero.memDC));
    // Id 0 encodes a blank of width 0.
    EXPECT_EQ(0, zero.width);
    ReleaseBitmap(&zero);
}

// ---- tiling ----

TEST_F(BitmapCacheTest, TilingInsideOneTileCopiesTheSamePartialTileOncePerColumnToTheLeft)
{
    JBitmap b;
    AcquireBitmap(IDB_PATTERN100, &b, Module(), NULL);
    // For the 100 x 100 bitmap at x 250, y 10 the source offset is 250 mod 100 = 50 and 10 mod 100
    // = 10, and each copy is 280 - 250 = 30 wide and 30 - 10 = 20 high.
    auto blits = OfType(RecordDrawing([&](HDC dc) { TileBitmap(&b, dc, 250, 10, 280, 30); }), EMR_BITBLT);
    // Three identical copies are expected, one for each tile column 0, 1 and 2 up to the one
    // holding x = 250.
    ASSERT_EQ(3u, blits.size());
    for (const EmfRecord &r : blits) {
        EXPECT_EQ(250, r.x);
        EXPECT_EQ(10, r.y);
        EXPECT_EQ(30, r.cx);
        EXPECT_EQ(20, r.cy);
        EXPECT_EQ(50, r.sx);
        EXPECT_EQ(10, r.sy);
    }
    ReleaseBitmap(&b);
}

struct TileCase {
    const char *name;
    RECT rect;
};

class TileTest : public BitmapCacheTest, public ::testing::WithParamInterface<TileCase> {};

// The target's device origin sits at logical (-40, -30), so negative coordinates are visible.
TEST_P(TileTest, EveryPixelOfTheRectangleAtOrRightOfTheOriginHoldsTheTiledBitmap)
{
    const RECT r = GetParam().rect;
    JBitmap b;
    AcquireBitmap(IDB_PATTERN100, &b, Module(), NULL);
    MemoryTarget target(340, 260);
    // Logical (0, 0) now sits at device (40, 30), so a draw at negative coordinates would show;
    // the origin is reset before pixels are read.
    SetViewportOrgEx(target.dc, 40, 30, NULL);
    TileBitmap(&b, target.dc, r.left, r.top, r.right, r.bottom);
    SetViewportOrgEx(target.dc, 0, 0, NULL);
    EXPECT_EQ(0, Mismatches(target, [&](int X, int Y) {
        int x = X - 40, y = Y - 30;
        // Only the part with x and y at least 0 holds the pattern, at x mod 100, y mod 100; the
        // rest of the rectangle, all of AllNegative and all of Empty (left above right) stay
        // Marker.
        if (x >= 0 && y >= 0 && Inside(x, y, r.left, r.top, r.right, r.bottom))
            return PatternPixel(x % 100, y % 100);
        return Marker;
    }));
    ReleaseBitmap(&b);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, TileTest,
    ::testing::Values(TileCase{ "InsideOneTile", { 250, 10, 280, 30 } },
                      TileCase{ "LargerThanTheBitmap", { 0, 0, 250, 130 } },
                      TileCase{ "AcrossTileEdges", { 130, 170, 260, 215 } },
                      TileCase{ "ReachingNegative", { -30, -20, 70, 50 } },
                      TileCase{ "AllNegative", { -35, -25, -10, -10 } },
                      TileCase{ "Empty", { 60, 60, 40, 80 } }),
    [](const ::testing::TestParamInfo<TileCase> &i) { return std::string(i.param.name); });

TEST(TileBitmap, HintLineOfAFullSizeBackgroundEndsWithRowZero)
{
    // Red and green hold x and y, blue their bits above 255, so no two pixels of the 600 x 320
    // picture share a colour.
    auto pixel = [](int x, int y) { return RGB(x & 255, y & 255, 64 + (x >> 8) * 16 + (y >> 8) * 4); };
    JBitmap b = MakeMemoryBitmap(600, 320, pixel);
    auto blits = OfType(RecordDrawing([&](HDC dc) { TileBitmap(&b, dc, 20, 301, 451, 321); }), EMR_BITBLT);
    // The first copy starts at source row 301 and asks for all 20 rows; the second writes source
    // row 0 at y = 320, since 320 mod 320 is 0. Both are 451 - 20 = 431 wide from source column
    // 20.
    ASSERT_EQ(2u, blits.size());
    EXPECT_EQ((std::vector<LONG>{ 20, 301, 431, 20, 20, 301 }),
              (std::vector<LONG>{ blits[0].x, blits[0].y, blits[0].cx, blits[0].cy, blits[0].sx, blits[0].sy }));
    EXPECT_EQ((std::vector<LONG>{ 20, 320, 431, 1, 20, 0 }),
              (std::vector<LONG>{ blits[1].x, blits[1].y, blits[1].cx, blits[1].cy, blits[1].sx, blits[1].sy }));

    MemoryTarget target(600, 330);
    TileBitmap(&b, target.dc, 20, 301, 451, 321);
    EXPECT_EQ(0, Mismatches(target, [&](int x, int y) {
        if (!Inside(x, y, 20, 301, 451, 321))
            return Marker;
        // Target row 320 must end as source row 0, so the second copy wins over the first.
        return pixel(x, y == 320 ? 0 : y);
    }));
    FreeMemoryBitmap(&b);
}

TEST(TileBitmap, DrawsNothingFromAZeroSizedOrDCLessRecord)
{
    JBitmap noWidth = MakeMemoryBitmap(1, 1, [](int, int) { return RGB(1, 2, 3); });
    // Three copies of one record, each with one field made unusable.
    JBitmap noHeight = noWidth, noDC = noWidth;
    noWidth.width = 0;
    noHeight.height = 0;
    noDC.memDC = NULL;
    // The NULL entry checks that a missing record is accepted too; none of the four may record any
    // drawing.
    for (const JBitmap *b : std::vector<const JBitmap *>{ &noWidth, &noHeight, &noDC, NULL })
        EXPECT_TRUE(RecordDrawing([&](HDC dc) { TileBitmap(b, dc, 0, 0, 50, 50); }).empty());
    FreeMemoryBitmap(&noDC);
}

TEST(BlitRect, CopiesTheRectangleToTheSamePlace)
{
    JBitmap source = MakeMemoryBitmap(60, 40, [](int x, int y) { return PatternPixel(x, y); });
    MemoryTarget target(60, 40);
    RECT r = { 10, 5, 35, 30 };
    // Source and target are both 60 x 40; the rectangle lands where it is taken from and the rest
    // keeps Marker.
    BlitRect(&r, target.dc, source.memDC);
    EXPECT_EQ(0, Mismatches(target, [&](int x, int y) {
        return Inside(x, y, 10, 5, 35, 30) ? PatternPixel(x, y) : Marker;
    }));
    FreeMemoryBitmap(&source);
}

// ---- the whole-picture copies ----

struct PictureCase {
    const char *name;
    bool direct; // DrawBitmapTransparentDirect, else DrawBitmapTransparent
};

class PictureTest : public BitmapCacheTest, public ::testing::WithParamInterface<PictureCase> {
protected:
    // Draws b so that its corner lands at (12, 7) of dc.
    void Draw(const JBitmap *b, HDC dc)
    {
        if (GetParam().direct)
            DrawBitmapTransparentDirect(b, dc, 12, 7);
        else
            DrawBitmapTransparent(b, dc, 9, 3, 3, 4);
    }
};

TEST_P(PictureTest, WhitePixelsAreSkipped)
{
    JBitmap b;
    AcquireBitmap(IDB_TRANS6X4, &b, Module(), NULL);
    MemoryTarget target(30, 20);
    Draw(&b, target.dc);
    // The 6 x 4 picture covers (12, 7) to (18, 11); where its pixel is white the target keeps
    // Marker.
    EXPECT_EQ(0, Mismatches(target, [](int x, int y) {
        if (!Inside(x, y, 12, 7, 18, 11))
            return Marker;
        COLORREF c = TransPixel(x - 12, y - 7);
        return c == White ? Marker : c;
    }));
    ReleaseBitmap(&b);
}

TEST_P(PictureTest, AnAllWhitePictureWritesNothing)
{
    JBitmap b = MakeMemoryBitmap(7, 5, [](int, int) { return White; });
    // Not one SetPixelV is recorded, so white pixels cost no write at all.
    EXPECT_TRUE(OfType(RecordDrawing([&](HDC dc) { Draw(&b, dc); }), EMR_SETPIXELV).empty());
    FreeMemoryBitmap(&b);
}

TEST_P(PictureTest, ARecordWithoutDCDrawsABlackBlock)
{
    JBitmap b = { 6, 4, NULL, NULL };
    MemoryTarget target(30, 20);
    Draw(&b, target.dc);
    // Without a DC every pixel of the 6 x 4 area is written black (0).
    EXPECT_EQ(0, Mismatches(target, [](int x, int y) { return Inside(x, y, 12, 7, 18, 11) ? 0 : Marker; }));
}

// Columns in the order the picture's pixels are written; rows top to bottom within each.
std::vector<int> WrittenColumns(const std::vector<EmfRecord> &pixels, int originX, int originY, int height)
{
    std::vector<int> columns;
    for (size_t i = 0; i < pixels.size(); i++) {
        int column = pixels[i].x - originX, row = pixels[i].y - originY;
        // Pixel i must lie in row i mod height; a new column starts every height pixels and must
        // not change within them. For height 2, pixels in columns 2, 2, 1, 1 give {2, 1}.
        if (row != (int)(i % height))
            ADD_FAILURE() << "pixel " << i << " is in row " << row;
        if (i % height == 0)
            columns.push_back(column);
        else if (column != columns.back())
            ADD_FAILURE() << "pixel " << i << " left its column";
    }
    return columns;
}

TEST_P(PictureTest, ColumnsGoFromTheCentreOutwards)
{
    // Widths 4 and 5 start at column width / 2 = 2 and alternate left and right: 2, 1, 3, 0, then
    // 4 for the odd width.
    struct { UINT id; int height; std::vector<int> order; } cases[] = {
        { IDB_EVEN4X2, 2, { 2, 1, 3, 0 } },
        { IDB_ODD5X3, 3, { 2, 1, 3, 0, 4 } },
    };
    for (auto &c : cases) {
        JBitmap b;
        AcquireBitmap(c.id, &b, Module(), NULL);
        auto pixels = OfType(RecordDrawing([&](HDC dc) { Draw(&b, dc); }), EMR_SETPIXELV);
        // width times height SETPIXELV records means no pixel was skipped or written twice.
        ASSERT_EQ(c.order.size() * c.height, pixels.size());
        EXPECT_EQ(c.order, WrittenColumns(pixels, 12, 7, c.height));
        for (const EmfRecord &p : pixels)
            EXPECT_EQ(OpaquePixel(p.x - 12, p.y - 7), p.color);
        ReleaseBitmap(&b);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, PictureTest,
                         ::testing::Values(PictureCase{ "Offset", false }, PictureCase{ "Direct", true }),
                         [](const ::testing::TestParamInfo<PictureCase> &i) { return std::string(i.param.name); });

TEST(CentreOutColumn, VisitsEveryColumnOnceEndingAtZeroForEvenAndTheLastForOddWidths)
{
    for (int width : { 1, 2, 3, 4, 5, 6, 7, 52, 599, 600 }) {
        std::vector<int> seen(width, 0);
        for (int i = 0; i < width; i++) {
            int column = CentreOutColumn(width, i);
            ASSERT_TRUE(column >= 0 && column < width) << "width " << width << " i " << i;
            seen[column]++;
        }
        EXPECT_EQ(std::vector<int>(width, 1), seen) << "width " << width;
        // Even widths end at column 0 (4: 2, 1, 3, 0), odd ones at width - 1 (5: 2, 1, 3, 0, 4).
        EXPECT_EQ(width % 2 ? width - 1 : 0, CentreOutColumn(width, width - 1)) << "width " << width;
        EXPECT_EQ(width / 2, CentreOutColumn(width, 0));
    }
}

// ---- frames and regions ----

struct FrameCase {
    const char *name;
    // Called as copy(record, dc, first source column, target x, end column, target y), as the
    // calls below show.
    void (*copy)(const JBitmap *, HDC, int, int, int, int);
    // White source pixels leave the target untouched.
    bool skipsWhite;
    // Source column k becomes target row k.
    bool transposed;
};

class FrameTest : public BitmapCacheTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, CopiesOneFrameOfTheStrip)
{
    const FrameCase &c = GetParam();
    JBitmap b;
    AcquireBitmap(IDB_STRIP, &b, Module(), NULL);
    MemoryTarget target(30, 30);
    // The strip is 52 x 13, four 13-pixel frames; columns 26 to 38 form frame 2, drawn into (5, 7)
    // to (18, 20).
    c.copy(&b, target.dc, 26, 5, 39, 7); // frame 2 to (5, 7)
    EXPECT_EQ(0, Mismatches(target, [&](int x, int y) {
        if (!Inside(x, y, 5, 7, 18, 20))
            return Marker;
        int k = x - 5, j = y - 7;
        // Transposed, target pixel (k, j) comes from source column 26 + j, row k.
        COLORREF s = c.transposed ? StripPixel(26 + j, k) : StripPixel(26 + k, j);
        return (c.skipsWhite && s == White) ? Marker : s;
    }));
    ReleaseBitmap(&b);
}

TEST_P(FrameTest, AnEmptyColumnRangeWritesNothing)
{
    JBitmap b;
    AcquireBitmap(IDB_STRIP, &b, Module(), NULL);
    // An end equal to the start (26) or below it (20) is empty, and nothing at all is recorded.
    for (int end : { 26, 20 })
        EXPECT_TRUE(RecordDrawing([&](HDC dc) { GetParam().copy(&b, dc, 26, 0, end, 0); }).empty());
    ReleaseBitmap(&b);
}

TEST_P(FrameTest, ARecordWithoutDCWritesBlack)
{
    JBitmap b = { 52, 13, NULL, NULL };
    MemoryTarget target(30, 30);
    // Frame 1, columns 13 to 25, goes to (2, 3); the record's height of 13 gives a 13 x 13 black
    // square.
    GetParam().copy(&b, target.dc, 13, 2, 26, 3);
    EXPECT_EQ(0, Mismatches(target, [](int x, int y) { return Inside(x, y, 2, 3, 15, 16) ? 0 : Marker; }));
}

INSTANTIATE_TEST_SUITE_P(Variants, FrameTest,
    ::testing::Values(FrameCase{ "Opaque", CopyFrame, false, false },
                      FrameCase{ "Transparent", CopyFrameTransparent, true, false },
                      FrameCase{ "Transposed", CopyFrameTransposed, false, true }),
    [](const ::testing::TestParamInfo<FrameCase> &i) { return std::string(i.param.name); });

TEST_F(BitmapCacheTest, TransposedFrameNarrowerThanHighReadsHColumnsAndWritesThemAsRows)
{
    JBitmap b;
    AcquireBitmap(IDB_STRIP, &b, Module(), NULL);
    MemoryTarget target(30, 30);
    // The range 13 to 20 is 7 wide, yet 13 source columns, as many as the strip is high, are read;
    // each becomes one target row, giving a 7 x 13 area at (1, 2).
    CopyFrameTransposed(&b, target.dc, 13, 1, 20, 2); // source columns 13..25, rows 0..6
    EXPECT_EQ(0, Mismatches(target, [](int x, int y) {
        return Inside(x, y, 1, 2, 8, 15) ? StripPixel(13 + (y - 2), x - 1) : Marker;
    }));
    ReleaseBitmap(&b);
}

struct RegionCase {
    const char *name;
    bool transposed;
    RECT area; // left, top, right, bottom given to the copy
};

class RegionTest : public BitmapCacheTest, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(RegionTest, CopiesTheSourceRectangleAtItsCorner)
{
    const RegionCase &c = GetParam();
    const RECT a = c.area;
    // The grid is read from (52, 26); w and h are the width and height of the area given to the
    // copy.
    const int sx = 52, sy = 26, w = a.right - a.left, h = a.bottom - a.top;
    JBitmap b;
    AcquireBitmap(IDB_GRID, &b, Module(), NULL);
    MemoryTarget target(60, 60);
    (c.transposed ? CopyRegionTransposed : CopyRegion)(&b, target.dc, a.left, a.top, a.right, a.bottom, sx, sy);
    EXPECT_EQ(0, Mismatches(target, [&](int x, int y) {
        if (!c.transposed)
            return Inside(x, y, a.left, a.top, a.right, a.bottom) ? GridPixel(sx + x - a.left, sy + y - a.top) : Marker;
        // bottom-top wide, right-left high
        return Inside(x, y, a.left, a.top, a.left + h, a.top + w) ? GridPixel(sx + y - a.top, sy + x - a.left) : Marker;
    }));
    ReleaseBitmap(&b);
}

// Cell is 26 square; Oblong is 20 wide and 8 high, so its transposed copy covers 8 x 20 from (4,
// 6).
INSTANTIATE_TEST_SUITE_P(Variants, RegionTest,
    ::testing::Values(RegionCase{ "Cell", false, { 10, 20, 36, 46 } },
                      RegionCase{ "CellTransposed", true, { 10, 20, 36, 46 } },
                      RegionCase{ "Oblong", false, { 4, 6, 24, 14 } },
                      RegionCase{ "OblongTransposed", true, { 4, 6, 24, 14 } }),
    [](const ::testing::TestParamInfo<RegionCase> &i) { return std::string(i.param.name); });

TEST(CopyRegion, ARecordWithoutDCWritesBlack)
{
    // A 104 x 78 record with no DC: both copies write black.
    JBitmap b = { 104, 78, NULL, NULL };
    MemoryTarget target(40, 40);
    CopyRegion(&b, target.dc, 3, 4, 9, 8, 0, 0);
    CopyRegionTransposed(&b, target.dc, 20, 20, 26, 24, 0, 0);
    EXPECT_EQ(0, Mismatches(target, [](int x, int y) {
        // The transposed area 20, 20, 26, 24 is 6 wide and 4 high, so it is written 4 wide and 6
        // high, from (20, 20) to (24, 26).
        return (Inside(x, y, 3, 4, 9, 8) || Inside(x, y, 20, 20, 24, 26)) ? 0 : Marker;
    }));
}

// ---- palette and run-length encoded bitmaps ----

// The toolkit loads 8-bit bitmaps, plain and BI_RLE8, pixel for pixel; each row of the
// pattern is another case of the encoding (PaletteRowCase), reported by row.
class PaletteBitmapTest : public BitmapCacheTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(PaletteBitmapTest, EveryPixelHasItsPaletteColour)
{
    JBitmap b;
    // Both encodings must give the same 301 x 8 pattern, row y testing PaletteRowCase[y].
    ASSERT_EQ(1, AcquireBitmap(GetParam(), &b, Module(), NULL));
    ASSERT_EQ(301, b.width);
    ASSERT_EQ(8, b.height);
    for (int y = 0; y < b.height; y++) {
        int bad = 0, first = -1;
        for (int x = 0; x < b.width; x++)
            if (GetPixel(b.memDC, x, y) != PaletteColor(PaletteIndex(x, y)) && bad++ == 0)
                first = x;
        // gtest builds the streamed message only when the check fails, so first is never -1 when
        // it is read.
        EXPECT_EQ(0, bad) << "row " << y << " (" << PaletteRowCase[y] << "), first at x = " << first << ": want "
                          << std::hex << PaletteColor(PaletteIndex(first, y)) << " got " << GetPixel(b.memDC, first, y);
    }
    ReleaseBitmap(&b);
}

INSTANTIATE_TEST_SUITE_P(Encodings, PaletteBitmapTest, ::testing::Values(IDB_RLE8, IDB_PAL8),
                         [](const ::testing::TestParamInfo<UINT> &i) {
                             return std::string(i.param == IDB_RLE8 ? "RLE8" : "Plain8");
                         });

// ---- the installer's art ----

namespace {

// A BITMAP resource decoded from its bytes: 24-bit, 8-bit, or BI_RLE8 without delta escapes.
struct DecodedBitmap {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels; // top row first
    int whiteEntries = 0;         // palette entries that are pure white
    std::string error;            // why it could not be decoded; empty when it could
    COLORREF At(int x, int y) const { return pixels[y * width + x]; }
};

DecodedBitmap DecodeBitmapResource(UINT id)
{
    DecodedBitmap d;
    // The data is read as starting directly with a BITMAPINFOHEADER, with no file header before
    // it.
    HRSRC res = FindResourceA(Module(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2)); // RT_BITMAP
    if (!res) {
        d.error = "no resource";
        return d;
    }
    const BYTE *p = (const BYTE *)LockResource(LoadResource(Module(), res));
    const BYTE *end = p + SizeofResource(Module(), res);
    BITMAPINFOHEADER h;
    memcpy(&h, p, sizeof h);
    d.width = h.biWidth;
    d.height = h.biHeight;
    // An 8-bit bitmap has biClrUsed entries, or 256 when that is 0; other depths are read with no
    // palette.
    int colors = h.biBitCount == 8 ? (h.biClrUsed ? h.biClrUsed : 256) : 0;
    const RGBQUAD *palette = (const RGBQUAD *)(p + h.biSize);
    for (int i = 0; i < colors; i++)
        d.whiteEntries += RGB(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue) == White;
    // Pixel data follows the header (biSize bytes) and 4 bytes per palette entry.
    const BYTE *bits = p + h.biSize + 4 * colors;
    // A positive height means bottom-up rows; top-down bitmaps and other depths or compressions
    // are refused.
    if (h.biHeight <= 0 || !((h.biBitCount == 24 && h.biCompression == BI_RGB) ||
                             (h.biBitCount == 8 && (h.biCompression == BI_RGB || h.biCompression == BI_RLE8)))) {
        d.error = "layout not read here";
        return d;
    }
    // Pixels the run-length data never reaches keep Marker.
    d.pixels.assign(d.width * d.height, Marker);
    auto entry = [&](int i) { return RGB(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue); };
    if (h.biCompression == BI_RGB) {
        // Rows are padded to 4 bytes: width 301 at 8 bits gives 304, width 5 at 24 bits gives 15,
        // rounded to 16.
        int stride = ((d.width * h.biBitCount / 8) + 3) & ~3;
        if (bits + stride * d.height > end) {
            d.error = "too few bytes";
            return d;
        }
        for (int y = 0; y < d.height; y++) {
            // Stored rows go bottom up, so top row y sits at stored row height - 1 - y.
            const BYTE *row = bits + (d.height - 1 - y) * stride;
            for (int x = 0; x < d.width; x++)
                d.pixels[y * d.width + x] = h.biBitCount == 8 ? entry(row[x])
                                                               : RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        }
        return d;
    }
    // Decoding starts at the bottom row, left edge.
    int x = 0, y = d.height - 1;
    while (bits + 2 <= end) {
        int n = bits[0], v = bits[1];
        bits += 2;
        // For example 03 05 writes three pixels of palette entry 5; 00 03 a b c 00 writes entries
        // a, b and c and skips the pad byte that keeps the next pair on a word boundary.
        if (n > 0 || v >= 3) { // a run of n, or v pixels in absolute mode (padded to a word)
            int count = n > 0 ? n : v;
            if (y < 0 || x + count > d.width || (n == 0 && bits + v > end)) {
                d.error = "a row runs over";
                return d;
            }
            for (int i = 0; i < count; i++)
                d.pixels[y * d.width + x + i] = entry(n > 0 ? v : bits[i]);
            x += count;
            if (n == 0)
                bits += v + (v & 1);
        } else if (v == 0) {
            // 00 00 ends a row: back to the left edge, one row up.
            x = 0;
            y--;
        } else if (v == 1) {
            // 00 01 ends the bitmap, the only successful way out of the loop.
            return d;
        } else {
            // 00 02, a delta move, is not read here.
            d.error = "delta escape";
            return d;
        }
    }
    // Data that runs out before 00 01 is an error.
    d.error = "no end of bitmap";
    return d;
}

} // namespace

struct ArtCase {
    const char *name;
    UINT id;
    bool background; // the one picture without transparent white
};

class ArtTest : public BitmapCacheTest, public ::testing::WithParamInterface<ArtCase> {};

// The toolkit reads every pixel of the art as its file encodes it; white, the transparent
// colour, is at most one palette entry, and none in the background.
TEST_P(ArtTest, LoadsAsItsBytesSay)
{
    DecodedBitmap want = DecodeBitmapResource(GetParam().id);
    // The file must decode here first, or the comparison below means nothing.
    ASSERT_EQ("", want.error);
    JBitmap b;
    ASSERT_EQ(1, AcquireBitmap(GetParam().id, &b, Module(), NULL));
    ASSERT_EQ(want.width, b.width);
    ASSERT_EQ(want.height, b.height);
    int bad = 0;
    for (int y = 0; y < b.height; y++)
        for (int x = 0; x < b.width; x++) {
            COLORREF got = GetPixel(b.memDC, x, y);
            if (got != want.At(x, y) && bad++ == 0)
                ADD_FAILURE() << "first mismatch at (" << x << ", " << y << "): want " << std::hex << want.At(x, y)
                              << " got " << got;
        }
    EXPECT_EQ(0, bad);
    // The background may have no white entry; every other picture at most one.
    EXPECT_LE(want.whiteEntries, GetParam().background ? 0 : 1);
    ReleaseBitmap(&b);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ArtTest,
                         ::testing::Values(ArtCase{ "Background", IDB_ART_BACKGROUND, true },
                                           ArtCase{ "Finish", IDB_ART_FINISH, false },
                                           ArtCase{ "Cancel", IDB_ART_CANCEL, false },
                                           ArtCase{ "Install", IDB_ART_INSTALL, false },
                                           ArtCase{ "FinishButton", IDB_ART_FINISH_BUTTON, false },
                                           ArtCase{ "Badge32", IDB_ART_BADGE32, false },
                                           ArtCase{ "Badge64", IDB_ART_BADGE64, false },
                                           ArtCase{ "Checkbox", IDB_ART_CHECKBOX, false }),
                         [](const ::testing::TestParamInfo<ArtCase> &i) { return std::string(i.param.name); });

struct CompressedCase {
    const char *name;
    UINT id;
    int width, height;
    struct {
        int x, y;
        COLORREF color;
    } pixels[4]; // as the art script says the Windows Imaging Component shows them
};

class CompressedPictureTest : public BitmapCacheTest, public ::testing::WithParamInterface<CompressedCase> {};

// The larger display-scaling sets store pictures as PNG and JPEG (RCDATA): without a bitmap
// resource of the id, the toolkit decodes them, PNG exactly, JPEG as the art script composes over.
TEST_P(CompressedPictureTest, DecodedWhenNoBitmapHasTheId)
{
    const CompressedCase &c = GetParam();
    JBitmap b;
    ASSERT_EQ(1, AcquireBitmap(c.id, &b, Module(), NULL));
    EXPECT_EQ(c.width, b.width);
    EXPECT_EQ(c.height, b.height);
    // Four sample points stand for the whole picture.
    for (const auto &p : c.pixels)
        EXPECT_EQ(p.color, GetPixel(b.memDC, p.x, p.y)) << "at (" << p.x << ", " << p.y << ")";
    JBitmap shared;
    // A decoded picture is cached and shared like a bitmap resource.
    EXPECT_EQ(0, AcquireBitmap(c.id, &shared, Module(), NULL)) << "a second use shares the slot";
    ReleaseBitmap(&shared);
    ReleaseBitmap(&b);
}

INSTANTIATE_TEST_SUITE_P(Sets, CompressedPictureTest,
    ::testing::Values(
        CompressedCase{"FinishPng", IDB_ART150_FINISH, 900, 447,
                       {{0, 0, RGB(0xff, 0xff, 0xff)}, {100, 420, RGB(0xe3, 0xf4, 0xea)},
                        {450, 380, RGB(0x14, 0x54, 0x30)}, {60, 385, RGB(0x30, 0xa8, 0x5f)}}},
        CompressedCase{"BackgroundJpeg", IDB_ART150_BACKGROUND, 900, 480,
                       {{0, 0, RGB(0x10, 0x1b, 0x3b)}, {300, 200, RGB(0x7d, 0x5e, 0xbc)},
                        {700, 300, RGB(0xe9, 0xed, 0xf6)}, {450, 470, RGB(0x14, 0x18, 0x31)}}}),
    [](const ::testing::TestParamInfo<CompressedCase> &i) { return std::string(i.param.name); });

TEST_F(BitmapCacheTest, BytesNoDecoderTakesGiveTheBlankBitmap)
{
    JBitmap b;
    // No decoder takes these bytes, so the id is read as a blank size: height 3 from the bits set
    // from 16 up, width from the low bits, which the test expects to be 5.
    ASSERT_EQ(1, AcquireBitmap(IDB_NOT_A_PICTURE | (3 << 16), &b, Module(), NULL));
    EXPECT_EQ(5, b.width);
    EXPECT_EQ(3, b.height);
    ReleaseBitmap(&b);
}

// Between two display-scaling sets the larger set's pictures are reduced (ReduceBitmap).
TEST(ReduceBitmap, AveragesEachAreaAndKeepsWhiteWhereMostOfItIsWhite)
{
    // 8 x 4: five columns white (transparent), two red, one blue; to 3/4, each target column
    // takes 4/3 source columns.
    JBitmap source = MakeMemoryBitmap(8, 4, [](int x, int) {
        return x < 5 ? RGB(255, 255, 255) : x < 7 ? RGB(200, 0, 0) : RGB(0, 0, 200);
    });
    JBitmap reduced;
    // 8 x 4 at 3/4 gives 6 x 3. Target column 3 covers source 4 to 5 1/3, one white column and a
    // third of a red one, so a quarter opaque; column 5 covers 6 2/3 to 8, a third of red and all
    // of blue, giving (200 / 4, 0, 200 * 3 / 4) = (50, 0, 150).
    ASSERT_EQ(1, ReduceBitmap(&source, &reduced, 3, 4, NULL));
    EXPECT_EQ(6, reduced.width);
    EXPECT_EQ(3, reduced.height);
    for (int y = 0; y < 3; y++) {
        EXPECT_EQ(RGB(255, 255, 255), GetPixel(reduced.memDC, 2, y)) << "all white stays white";
        EXPECT_EQ(RGB(255, 255, 255), GetPixel(reduced.memDC, 3, y)) << "a quarter opaque stays transparent";
        EXPECT_EQ(RGB(200, 0, 0), GetPixel(reduced.memDC, 4, y));
        EXPECT_EQ(RGB(50, 0, 150), GetPixel(reduced.memDC, 5, y)) << "a quarter red, three quarters blue";
    }
    FreeMemoryBitmap(&reduced);
    FreeMemoryBitmap(&source);
}

TEST(ReduceBitmap, AStripOfSquareFramesStaysOneOfSquareFrames)
{
    // Four 13 x 13 frames, each one colour, to 120/144 (150 % to 125 %): 11 x 11 frames, none
    // taking a column of its neighbour (as a whole-width reduction, 43 columns, would).
    const COLORREF colors[4] = {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90), RGB(100, 110, 120)};
    JBitmap source = MakeMemoryBitmap(52, 13, [&](int x, int) { return colors[x / 13]; });
    JBitmap reduced;
    ASSERT_EQ(1, ReduceBitmap(&source, &reduced, 120, 144, NULL));
    // 13 * 120 / 144 is about 10.8, rounded to 11 per frame; four frames give 44 columns.
    EXPECT_EQ(11, reduced.height);
    ASSERT_EQ(44, reduced.width);
    int bad = 0;
    for (int y = 0; y < 11; y++)
        for (int x = 0; x < 44; x++)
            bad += GetPixel(reduced.memDC, x, y) != colors[x / 11];
    EXPECT_EQ(0, bad);
    FreeMemoryBitmap(&reduced);
    FreeMemoryBitmap(&source);
}
