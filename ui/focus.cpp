#include "ui/focus.h"

#include "ui/element.h"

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

static void EraseFocusCue(JCanvas *canvas, JElement *element, HDC dc)
{
    if (!element || !canvas->background)
        return;
    RECT cue, edges[4];
    if (!CueEdges(element, &cue, edges))
        return;
    RestoreEdges(canvas, dc, edges);
}

// Runs a cue change on the canvas's held window DC, or on a fresh one taken for it.
static HDC CueDC(JCanvas *canvas)
{
    if (canvas->windowDC)
        return canvas->windowDC;
    HDC dc = canvas->window ? GetDC(canvas->window) : NULL;
    if (dc)
        PrepareWindowDC(dc);
    return dc;
}

static void DoneWithCueDC(JCanvas *canvas, HDC dc)
{
    if (dc && dc != canvas->windowDC)
        ReleaseDC(canvas->window, dc);
}

void SetFocusElement(JCanvas *canvas, JElement *element)
{
    if (canvas->focus == element)
        return;
    HDC dc = canvas->focusCues ? CueDC(canvas) : NULL;
    if (dc)
        EraseFocusCue(canvas, canvas->focus, dc);
    canvas->focus = element;
    DrawFocusCue(canvas, dc);
    DoneWithCueDC(canvas, dc);
}

void ShowFocusCues(JCanvas *canvas, int show)
{
    show = show ? 1 : 0;
    if (canvas->focusCues == show)
        return;
    HDC dc = CueDC(canvas);
    if (!show && dc)
        EraseFocusCue(canvas, canvas->focus, dc);
    canvas->focusCues = show;
    DrawFocusCue(canvas, dc);
    DoneWithCueDC(canvas, dc);
}
