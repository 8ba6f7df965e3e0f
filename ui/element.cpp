/*
 * Gives every element its defaults and base answers, and holds the helpers that all element
 * classes share. The constructor registers the element with its canvas and sets it shown, active,
 * not a tab stop and static text, and subclasses override the accessibility answers. SetShown and
 * Repaint work through the erased flag, so a hidden element paints its hidden look only once.
 * DrawOnWindow supplies a DC when the canvas holds none.
 */
#include "ui/element.h"

#include <new>

#include <oleacc.h>

#include "core/text.h"

JElement::JElement(JCanvas *canvas, const char *hint)
{
    this->canvas = canvas;
    RegisterElement(canvas, this);
    shown = 1;
    active = 1;
    erased = 0;
    hintShown = 0;
    commandId = 0;
    BufSet(this->hint, sizeof this->hint, hint ? hint : "");
    accName[0] = 0;
    accRole = ROLE_SYSTEM_STATICTEXT;
    tabStop = 0;
    isDefault = 0;
}

int JElement::Reserved1() { return 0; }
int JElement::GetValue() { return 0; }
int JElement::Reserved2() { return 0; }
int JElement::Reserved3() { return 0; }
void JElement::SetValue(int) {}
JElement::~JElement() {}

void JElement::AccName(char *name, int cchName)
{
    BufSet(name, cchName, accName);
}

void JElement::AccValue(char *value, int cchValue)
{
    BufSet(value, cchValue, "");
}

int JElement::AccState()
{
    // INVISIBLE is added before the static-text return, so hidden static text still reports it.
    int state = 0;
    if (!shown)
        state |= STATE_SYSTEM_INVISIBLE;
    // Words to read, as a static control's: never "unavailable", which readers speak as "dimmed".
    if (accRole == ROLE_SYSTEM_STATICTEXT)
        return state | STATE_SYSTEM_READONLY;
    if (!active)
        state |= STATE_SYSTEM_UNAVAILABLE;
    if (tabStop && active)
        state |= STATE_SYSTEM_FOCUSABLE;
    if (canvas && canvas->focus == this)
        state |= STATE_SYSTEM_FOCUSED;
    if (isDefault)
        state |= STATE_SYSTEM_DEFAULT;
    return state;
}

const char *JElement::AccAction()
{
    return "";
}

void JElement::Bounds(RECT *area)
{
    SetRectEmpty(area);
}

int JElement::Activate(HWND)
{
    return 0;
}

void SetShown(JElement *element, int show)
{
    if (show) {
        element->shown = 1;
        element->active = 1;
        element->erased = 0;
    } else {
        element->shown = 0;
        element->active = 0;
    }
    Repaint(element);
}

void DrawOnWindow(JElement *element)
{
    JCanvas *canvas = element->canvas;
    if (canvas->windowDC) {
        element->Draw(canvas->windowDC);
        return;
    }
    // Only a DC taken here goes through PrepareWindowDC and is released; the held one is used as
    // it is and left to whoever set it.
    HDC dc = GetDC(canvas->window);
    PrepareWindowDC(dc);
    element->Draw(dc);
    ReleaseDC(canvas->window, dc);
}

void Repaint(JElement *element)
{
    // Example: SetShown(e, 0) clears shown, Repaint draws the hidden look and sets erased, and
    // later Repaint calls return at once until SetShown(e, 1) clears erased.
    if (element->erased)
        return;
    DrawOnWindow(element);
    if (!element->shown)
        element->erased = 1;
}

RECT MakeRect(short x, short y, short width, short height)
{
    RECT r = { x, y, (LONG)x + width, (LONG)y + height };
    return r;
}

void PostNotify(HWND window, int command)
{
    if (command)
        PostMessageA(window, WM_JNOTIFY, (WPARAM)command, 0);
}

JBitmap *AcquireElementImage(JCanvas *canvas, UINT id)
{
    // Id 0 allocates nothing, and a failed allocation also returns NULL, so callers treat NULL as
    // having no image.
    if (!id)
        return NULL;
    JBitmap *image = new (std::nothrow) JBitmap;
    if (image)
        AcquireCanvasBitmap(canvas, id, image, canvas->windowDC);
    return image;
}

void ReleaseElementImage(JBitmap *image)
{
    if (!image)
        return;
    ReleaseBitmap(image);
    delete image;
}
