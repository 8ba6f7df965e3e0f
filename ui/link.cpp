/*
 * Draws a link caption and answers mouse, keyboard and accessibility requests for it. textRect is
 * the link's only geometry: Place collapses it to the caption's corner, and each Draw measures the
 * caption and widens it. HitTest and Bounds therefore see the caption's area only once it has been
 * drawn. A left press and Activate both mark the link visited and post commandId, and the next
 * Draw uses the visited colour.
 */
#include "ui/link.h"

#include <oleacc.h>

#include "core/text.h"

JAncor::JAncor(JCanvas *canvas, const char *hint, RECT position, const char *caption, int commandId)
    : JElement(canvas, hint)
{
    Place(position);
    BufSet(this->caption, sizeof this->caption, caption ? caption : "");
    this->commandId = commandId;
    visited = 0;
    address[0] = 0;
    accRole = ROLE_SYSTEM_LINK;
    tabStop = 1;
}

void JAncor::Place(RECT position)
{
    // Until the next Draw, right equals left and bottom equals top, so Bounds reports an empty
    // area and HitTest matches only that one pixel.
    textRect.left = textRect.right = position.left;
    textRect.top = textRect.bottom = position.top;
}

void JAncor::AccName(char *name, int cchName)
{
    BufSet(name, cchName, accName[0] ? accName : caption);
}

void JAncor::AccValue(char *value, int cchValue)
{
    BufSet(value, cchValue, address);
}

int JAncor::AccState()
{
    return JElement::AccState() | STATE_SYSTEM_LINKED | (visited ? STATE_SYSTEM_TRAVERSED : 0);
}

const char *JAncor::AccAction()
{
    return "Jump";
}

void JAncor::Bounds(RECT *area)
{
    *area = textRect;
}

int JAncor::Activate(HWND window)
{
    if (!active)
        return 0;
    visited = 1;
    PostNotify(window, commandId);
    return 1;
}

int JAncor::HitTest(LPARAM lParam) const
{
    int x = LOWORD(lParam), y = HIWORD(lParam);
    return textRect.left <= x && x <= textRect.right && textRect.top <= y && y <= textRect.bottom;
}

int JAncor::OnMouse(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    int inside = HitTest(lParam);
    switch (message) {
    case WM_MOUSEMOVE:
        // Called for moves outside too, so the hint is withdrawn when the pointer leaves.
        UpdateHintLine(this, inside);
        if (!inside)
            return 0;
        SetCursor(HandCursor);
        return 1;
    case WM_LBUTTONDOWN:
        if (!inside)
            return 0;
        visited = 1;
        PostNotify(window, commandId);
        return 1;
    default:
        return 0;
    }
}

void JAncor::Draw(HDC dc)
{
    if (!shown) {
        // The caption covers left..right-1, top..bottom-1 of the measured extent.
        TileBitmap(canvas->background, dc, textRect.left, textRect.top, textRect.right, textRect.bottom);
        return;
    }
    HGDIOBJ oldFont = UnderlinedFont ? SelectObject(dc, UnderlinedFont) : NULL;
    SetTextColor(dc, visited ? VisitedLinkColor : LinkColor);
    int length = lstrlenA(caption);
    TextOutA(dc, textRect.left, textRect.top, caption, length);
    SetTextColor(dc, 0);
    SIZE extent = { 0, 0 };
    // Measured while the underlined font is still selected, so textRect matches what TextOutA
    // drew.
    GetTextExtentPoint32A(dc, caption, length, &extent);
    textRect.right = textRect.left + extent.cx;
    textRect.bottom = textRect.top + extent.cy;
    if (oldFont)
        SelectObject(dc, oldFont);
}
