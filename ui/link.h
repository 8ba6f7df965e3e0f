// The link element of the skinned toolkit: underlined text that posts WM_JNOTIFY when pressed.
#pragma once

#include "ui/element.h"

enum {
    LinkCaptionSize = 60,  // bytes of JAncor::caption, terminator included
    LinkAddressSize = 200  // bytes of JAncor::address, terminator included
};

const COLORREF LinkColor = 0x00FF0000;        // blue, not yet visited
const COLORREF VisitedLinkColor = 0x00800080; // purple, after a press

// A hyperlink: underlined caption, hand cursor and hint on hover, WM_JNOTIFY on a left press.
class JAncor : public JElement {
public:
    // Only position's left and top are used; caption is cut to fit.
    JAncor(JCanvas *canvas, const char *hint, RECT position, const char *caption, int commandId);
    int OnMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The caption in UnderlinedFont and the link colour; measures textRect; leaves dc's font as it was
    // and its text colour black. Hidden: restores the background over textRect instead.
    void Draw(HDC dc);

    // Moves the caption's corner to position's left and top; the extent is measured at the next Draw.
    void Place(RECT position);

    // Inside textRect, all four edges included.
    int HitTest(LPARAM lParam) const;
    // A link (a tab stop) named by its caption, its address as value; "Jump" marks it visited
    // and posts its command, as a press does.
    void AccName(char *name, int cchName);
    void AccValue(char *value, int cchValue); // address
    int AccState();                           // linked, traversed once visited
    const char *AccAction();
    void Bounds(RECT *area);                  // textRect
    int Activate(HWND window);

    int visited;    // set by the first left press
    RECT textRect;  // left/top: caption corner; right/bottom: measured extent at the last Draw
    char caption[LinkCaptionSize]; // the link text
    char address[LinkAddressSize]; // where it leads, for assistive technology; empty at construction, set by the owner
};
