#include "ui/focus.h"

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
