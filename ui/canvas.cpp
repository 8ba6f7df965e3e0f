#include "ui/canvas.h"

#include <new>

#include "ui/element.h"

JCanvas MainCanvas;
JPainter *MainPainter;
HFONT NormalFont;
HFONT UnderlinedFont;
HCURSOR HandCursor;
static int HandCursorLoaded; // 1 when HandCursor came from LoadImageA, so it is ours to destroy
int TextLeft = 4;
COLORREF HintColor;

enum {
    NormalFontHeight = 13,
    PaintPauseMs = 50,
    MaxHintChars = 200,
    FirstMouseMessage = 0x200, // WM_MOUSEMOVE
    MouseMessageSpan = 14      // up to 0x20E, WM_MOUSEHWHEEL
};

JPainter *InitPainter(JPainter *painter, JCanvas *canvas, HINSTANCE module)
{
    painter->canvas = canvas;
    canvas->module = module;
    canvas->count = 0;
    canvas->windowDC = NULL;
    canvas->backDC = NULL;
    canvas->background = NULL;
    canvas->focus = NULL;
    canvas->hintOwner = NULL;
    canvas->focusCues = 0;
    canvas->dpi = 96;
    canvas->artDpi = 96;
    painter->backBitmap = NULL;
    return painter;
}

int ScaleToDpi(int value, int dpi)
{
    return MulDiv(value, dpi, 96);
}

void AcquireCanvasBitmap(JCanvas *canvas, UINT id, JBitmap *bitmap, HDC reference)
{
    if (canvas->artDpi <= canvas->dpi) {
        AcquireBitmap(id, bitmap, canvas->module, reference);
        return;
    }
    // Resource ids have 16 bits; the DPI above them, and the top bit, keep reduced pictures apart.
    const UINT key = 0x80000000u | ((UINT)(canvas->dpi & 0x3FFF) << 16) | (id & 0xFFFF);
    if (ShareCachedBitmap(key, bitmap))
        return;
    JBitmap drawn;
    AcquireBitmap(id, &drawn, canvas->module, reference);
    if (ReduceBitmap(&drawn, bitmap, canvas->dpi, canvas->artDpi, reference)) {
        ReleaseBitmap(&drawn);
        CacheBitmap(key, bitmap);
    } else {
        *bitmap = drawn; // unreduced rather than none
    }
}

// The hand cursor for the canvas's scale: at 96 DPI as the system shares it; at any other
// scale the set's cursor at its own size (LoadCursorA would stretch it to the system's size).
static void LoadHandCursor(JCanvas *canvas, WORD cursorId)
{
    if (canvas->dpi == 96) {
        HandCursor = LoadCursorA(canvas->module, MAKEINTRESOURCEA(cursorId));
        HandCursorLoaded = 0;
        return;
    }
    // The set's cursor is 32 pixels at 96 DPI scaled; between sets Windows reduces the larger one.
    const int size = ScaleToDpi(32, canvas->dpi);
    HandCursor = (HCURSOR)LoadImageA(canvas->module, MAKEINTRESOURCEA(cursorId), IMAGE_CURSOR, size, size, LR_DEFAULTCOLOR);
    HandCursorLoaded = HandCursor != NULL;
}

HFONT MakeFont(int height, int underline)
{
    LOGFONTA font;
    ZeroMemory(&font, sizeof font);
    font.lfHeight = height;
    font.lfUnderline = (BYTE)underline;
    lstrcpynA(font.lfFaceName, "Name", LF_FACESIZE);
    return CreateFontIndirectA(&font);
}

void PrepareWindowDC(HDC dc)
{
    if (NormalFont)
        SelectObject(dc, NormalFont);
    SetBkMode(dc, TRANSPARENT);
}

void CreateBackBuffer(JPainter *painter, HWND window)
{
    JCanvas *canvas = painter->canvas;
    // A second attach replaces the buffer; the first one would otherwise be lost.
    if (canvas->backDC) {
        DeleteDC(canvas->backDC);
        canvas->backDC = NULL;
    }
    if (painter->backBitmap) {
        DeleteObject(painter->backBitmap);
        painter->backBitmap = NULL;
    }

    GetWindowRect(window, &painter->bufferRect);
    POINT corner = { painter->bufferRect.right, painter->bufferRect.bottom };
    ScreenToClient(window, &corner);
    painter->bufferRect.left = 0;
    painter->bufferRect.top = 0;
    painter->bufferRect.right = corner.x;
    painter->bufferRect.bottom = corner.y;

    HDC windowDC = GetDC(window);
    BITMAPINFOHEADER header;
    ZeroMemory(&header, sizeof header);
    header.biSize = sizeof header;
    header.biWidth = painter->bufferRect.right;
    header.biHeight = -painter->bufferRect.bottom;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    painter->backBitmap = CreateDIBitmap(windowDC, &header, 0, NULL, (const BITMAPINFO *)&header, DIB_RGB_COLORS);
    canvas->backDC = CreateCompatibleDC(windowDC);
    SelectObject(canvas->backDC, painter->backBitmap);
    if (NormalFont)
        SelectObject(canvas->backDC, NormalFont);
    SetBkMode(canvas->backDC, TRANSPARENT);
    ReleaseDC(window, windowDC);
}

void AttachWindow(HWND window, UINT backgroundId, WORD cursorId, const RECT *hintRect)
{
    if (!MainPainter || !MainPainter->canvas)
        return;
    JPainter *painter = MainPainter;
    JCanvas *canvas = painter->canvas;
    canvas->window = window;
    if (!NormalFont)
        NormalFont = MakeFont(ScaleToDpi(NormalFontHeight, canvas->dpi), 0);
    if (!UnderlinedFont)
        UnderlinedFont = MakeFont(ScaleToDpi(NormalFontHeight, canvas->dpi), 1);
    if (!HandCursor)
        LoadHandCursor(canvas, cursorId);
    if (hintRect)
        canvas->hintRect = *hintRect;
    else
        SetRectEmpty(&canvas->hintRect);

    CreateBackBuffer(painter, window);

    JBitmap *previous = canvas->background;
    JBitmap *background = new (std::nothrow) JBitmap;
    if (background) {
        HDC reference = canvas->windowDC ? canvas->windowDC : GetDC(window);
        AcquireCanvasBitmap(canvas, backgroundId, background, reference);
        if (reference != canvas->windowDC)
            ReleaseDC(window, reference);
    }
    canvas->background = background;
    if (previous) { // a second attach gives the earlier picture back
        ReleaseBitmap(previous);
        delete previous;
    }
}

void ScaleCanvas(HWND window, int dpi, int artDpi, UINT backgroundId, WORD cursorId)
{
    if (!MainPainter || !MainPainter->canvas)
        return;
    JCanvas *canvas = MainPainter->canvas;
    canvas->dpi = dpi;
    canvas->artDpi = artDpi;
    HFONT oldNormal = NormalFont, oldUnderlined = UnderlinedFont;
    HCURSOR oldHand = HandCursorLoaded ? HandCursor : NULL;
    NormalFont = UnderlinedFont = NULL;
    HandCursor = NULL;
    RECT hint = canvas->hintRect; // the owner sets the new one
    AttachWindow(window, backgroundId, cursorId, &hint);
    // The new back buffer replaced the DC that held the old font; window DCs select theirs anew.
    if (oldNormal)
        DeleteObject(oldNormal);
    if (oldUnderlined)
        DeleteObject(oldUnderlined);
    if (oldHand) {
        if (GetCursor() == oldHand)
            SetCursor(HandCursor);
        DestroyCursor(oldHand);
    }
}

HDC BeginCanvasPaint(JPainter *painter)
{
    JCanvas *canvas = painter->canvas;
    Sleep(PaintPauseMs);
    BeginPaint(canvas->window, &painter->paint);
    // The GetDC context is not clipped to the update region: elements always draw whole.
    canvas->windowDC = GetDC(canvas->window);
    PrepareWindowDC(canvas->windowDC);
    return canvas->windowDC;
}

void PaintElements(JPainter *painter)
{
    JCanvas *canvas = painter->canvas;
    const RECT &area = painter->paint.rcPaint;
    if (canvas->background)
        TileBitmap(canvas->background, canvas->windowDC, area.left, area.top, area.right, area.bottom);
    for (int i = 0; i < canvas->count; i++)
        if (canvas->elements[i]->shown)
            canvas->elements[i]->Draw(canvas->windowDC);
    DrawFocusCue(canvas, canvas->windowDC); // the background was tiled over it
}

void DrawCanvasText(const char *text, int y)
{
    if (!MainPainter || !MainPainter->canvas || !MainPainter->canvas->windowDC)
        return;
    TextOutA(MainPainter->canvas->windowDC, TextLeft, y, text, lstrlenA(text));
}

void EndCanvasPaint(JPainter *painter)
{
    JCanvas *canvas = painter->canvas;
    ReleaseDC(canvas->window, canvas->windowDC);
    canvas->windowDC = NULL;
    EndPaint(canvas->window, &painter->paint);
}

int DispatchMouse(JPainter *painter, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // 16-bit difference: the upper half of the message number is not looked at.
    if ((WORD)(message - FirstMouseMessage) > MouseMessageSpan)
        return 0;
    JCanvas *canvas = painter->canvas;
    if (canvas->count <= 0)
        return 0;
    canvas->windowDC = GetDC(window);
    PrepareWindowDC(canvas->windowDC);
    int consumed = 0;
    for (int i = 0; i < canvas->count && !consumed; i++)
        if (canvas->elements[i]->active)
            consumed = canvas->elements[i]->OnMouse(window, message, wParam, lParam) != 0;
    ReleaseDC(window, canvas->windowDC);
    canvas->windowDC = NULL;
    return consumed;
}

int RegisterElement(JCanvas *canvas, JElement *element)
{
    if (canvas->count < 0 || canvas->count >= MaxElements)
        return 0;
    canvas->elements[canvas->count++] = element;
    return 1;
}

// Length of the hint's shown part: up to the first '@', at most MaxHintChars.
static int HintLength(const char *hint)
{
    int n = 0;
    while (n < MaxHintChars && hint[n] && hint[n] != '@')
        n++;
    return n;
}

void UpdateHintLine(JElement *element, int state)
{
    if (state == element->hintShown || !element->hint[0])
        return;
    JCanvas *canvas = element->canvas;
    const RECT &line = canvas->hintRect;
    TileBitmap(canvas->background, canvas->backDC, line.left, line.top, line.right, line.bottom);
    SetTextColor(canvas->backDC, HintColor);
    if (state == 1)
        TextOutA(canvas->backDC, line.left, line.top, element->hint, HintLength(element->hint));
    if (canvas->windowDC)
        BlitRect(&line, canvas->windowDC, canvas->backDC);
    element->hintShown = state;
    canvas->hintOwner = state == 1 ? element : NULL; // a cleared line shows no one's hint

}

int ShownHint(JCanvas *canvas, char *text, int cchText)
{
    if (cchText <= 0)
        return 0;
    text[0] = 0;
    if (!canvas->hintOwner)
        return 0;
    int n = HintLength(canvas->hintOwner->hint);
    if (n > cchText - 1)
        n = cchText - 1;
    CopyMemory(text, canvas->hintOwner->hint, n);
    text[n] = 0;
    return n > 0;
}

void PutText(const char *text, HDC dc, int x, int y)
{
    TextOutA(dc, x, y, text, lstrlenA(text));
}

void FocusCueRect(JElement *element, RECT *cue)
{
    element->Bounds(cue);
    if (!IsRectEmpty(cue))
        InflateRect(cue, 1, 1);
}

// The cue's rectangle around element and its four one-pixel edges, where the dots go;
// 0 when the element covers no area yet.
static int CueEdges(JElement *element, RECT *cue, RECT edges[4])
{
    FocusCueRect(element, cue);
    if (IsRectEmpty(cue))
        return 0;
    const RECT &r = *cue;
    SetRect(&edges[0], r.left, r.top, r.right, r.top + 1);
    SetRect(&edges[1], r.left, r.bottom - 1, r.right, r.bottom);
    SetRect(&edges[2], r.left, r.top, r.left + 1, r.bottom);
    SetRect(&edges[3], r.right - 1, r.top, r.right, r.bottom);
    return 1;
}

static void RestoreEdges(JCanvas *canvas, HDC target, const RECT edges[4])
{
    for (int i = 0; i < 4; i++)
        TileBitmap(canvas->background, target, edges[i].left, edges[i].top, edges[i].right, edges[i].bottom);
}

void DrawFocusCue(JCanvas *canvas, HDC dc)
{
    JElement *element = canvas->focus;
    if (!dc || !element || !element->shown || !canvas->focusCues || !canvas->background)
        return;
    RECT cue, edges[4];
    if (!CueEdges(element, &cue, edges))
        return;
    // DrawFocusRect inverts what is there: give it the background every time.
    RestoreEdges(canvas, canvas->backDC, edges);
    DrawFocusRect(canvas->backDC, &cue);
    for (int i = 0; i < 4; i++)
        BlitRect(&edges[i], dc, canvas->backDC);
}

void EraseFocusCue(JCanvas *canvas, JElement *element, HDC dc)
{
    if (!element || !canvas->background)
        return;
    RECT cue, edges[4];
    if (!CueEdges(element, &cue, edges))
        return;
    RestoreEdges(canvas, dc, edges);
}
