/*
 * Draws a bitmap button by composing it in the canvas's back buffer over tiled background and
 * copying the finished area to a window DC. Construction and Place take both images from the
 * canvas; the destructor and the next Place give them back. OnMouse runs a small press state: a
 * down inside draws the pressed look, leaving while pressed reverts it, and a release after a
 * press posts commandId. DrawPressed writes to canvas->windowDC, which DispatchMouse holds while
 * mouse messages are handled.
 */
#include "ui/button.h"

#include <oleacc.h>

#include "core/text.h"

// Only Pressed is tested; Clicked and 0 both act as idle.
enum { Pressed = 1, Clicked = 3 };

JButton::JButton(JCanvas *canvas, const char *hint, RECT position, UINT normalId, UINT pressedId,
                 int commandId, const char *label, const RECT *labelRect)
    : JElement(canvas, hint)
{
    BufSet(this->label, sizeof this->label, label ? label : "");
    SetRectEmpty(&this->labelRect);
    // labelRect's right and bottom are a width and height: position left 10 with labelRect (5, 2,
    // 40, 12) gives left 15 and right 55.
    if (labelRect) {
        this->labelRect.left = position.left + labelRect->left;
        this->labelRect.top = position.top + labelRect->top;
        this->labelRect.right = this->labelRect.left + labelRect->right;
        this->labelRect.bottom = this->labelRect.top + labelRect->bottom;
    }
    // Place releases whatever these hold before acquiring, so they must be NULL on first use.
    normalImage = NULL;
    pressedImage = NULL;
    Place(position, normalId, pressedId);
    pressState = 0;
    transparent = 0;
    this->commandId = commandId;
    accRole = commandId ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_GRAPHIC;
    tabStop = commandId != 0;
}

void JButton::Place(RECT position, UINT normalId, UINT pressedId)
{
    ReleaseElementImage(pressedImage);
    ReleaseElementImage(normalImage);
    rect = position;
    normalImage = AcquireElementImage(canvas, normalId);
    pressedImage = AcquireElementImage(canvas, pressedId);
    imageX = position.left;
    imageY = position.top;
    // With a normal image, its size replaces position's right and bottom.
    if (normalImage) {
        rect.right = imageX + normalImage->width;
        rect.bottom = imageY + normalImage->height;
    }
    pressOffset = 0;
    // At 144 DPI, MulDiv(1, 144, 96) is 1.5 and rounds to 2, so rect grows by 2 each way to cover
    // the shifted pressed face.
    if (normalId == pressedId) { // room for the face moved one pixel (at 96 DPI) down and right
        pressOffset = ScaleToDpi(1, canvas->dpi);
        rect.right += pressOffset;
        rect.bottom += pressOffset;
    }
}

void JButton::AccName(char *name, int cchName)
{
    BufSet(name, cchName, accName[0] ? accName : label);
}

const char *JButton::AccAction()
{
    return commandId ? "Press" : "";
}

void JButton::Bounds(RECT *area)
{
    *area = rect;
}

int JButton::Activate(HWND window)
{
    if (!active || !commandId)
        return 0;
    PostNotify(window, commandId);
    return 1;
}

JButton::~JButton()
{
    ReleaseElementImage(pressedImage);
    ReleaseElementImage(normalImage);
}

int JButton::HitTest(LPARAM lParam) const
{
    // The words are unsigned, so a negative coordinate becomes a large value and fails the test.
    int x = LOWORD(lParam), y = HIWORD(lParam);
    return imageX < x && x < imageX + (rect.right - rect.left) &&
           imageY < y && y < imageY + (rect.bottom - rect.top);
}

int JButton::OnMouse(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        // Moving inside keeps a press alive; only leaving cancels it and restores the normal look.
        if (HitTest(lParam)) {
            UpdateHintLine(this, 1);
            return 0;
        }
        if (pressState == Pressed) {
            DrawPressed(0);
            pressState = 0;
        }
        UpdateHintLine(this, 0);
        return 0;
    case WM_LBUTTONDOWN:
        if (HitTest(lParam)) {
            DrawPressed(1);
            pressState = Pressed;
        }
        return 0;
    case WM_LBUTTONUP: // no capture is taken: wherever the release lands, it completes a press
        if (pressState == Pressed) {
            DrawPressed(0);
            PostNotify(window, commandId);
            pressState = Clicked;
            // Returning 1 keeps later elements from seeing this release.
            return 1;
        }
        // A release with no press resets Clicked to idle.
        pressState = 0;
        return 0;
    default:
        return 0;
    }
}

void JButton::DrawLabel(HDC dc)
{
    // The background is restored first so the new text does not draw over the old.
    TileBitmap(canvas->background, canvas->backDC, labelRect.left, labelRect.top, labelRect.right, labelRect.bottom);
    TextOutA(canvas->backDC, labelRect.left, labelRect.top, label, lstrlenA(label));
    BlitRect(&labelRect, dc, canvas->backDC);
}

void JButton::Draw(HDC dc)
{
    if (!shown) {
        TileBitmap(canvas->background, dc, rect.left, rect.top, rect.right, rect.bottom);
        // A hidden button hides its label too.
        if (label[0])
            TileBitmap(canvas->background, dc, labelRect.left, labelRect.top, labelRect.right, labelRect.bottom);
        return;
    }
    if (normalImage) {
        TileBitmap(canvas->background, canvas->backDC, rect.left, rect.top, rect.right, rect.bottom);
        if (transparent) {
            // Straight onto dc: the caller has painted the background there.
            DrawBitmapTransparentDirect(normalImage, dc, imageX, imageY);
        } else {
            DrawBitmapTransparent(normalImage, canvas->backDC, imageX, imageY, 0, 0);
            BlitRect(&rect, dc, canvas->backDC);
        }
    }
    if (label[0])
        DrawLabel(dc);
}

void JButton::DrawPressed(int pressed)
{
    // Without both looks there is nothing to switch, so the face stays as drawn.
    if (!normalImage || !pressedImage)
        return;
    TileBitmap(canvas->background, canvas->backDC, rect.left, rect.top, rect.right, rect.bottom);
    if (pressed)
        DrawBitmapTransparent(pressedImage, canvas->backDC, imageX, imageY, pressOffset, pressOffset);
    else
        DrawBitmapTransparent(normalImage, canvas->backDC, imageX, imageY, 0, 0);
    // The pressed or normal face reaches the window here, not through a paint cycle.
    BlitRect(&rect, canvas->windowDC, canvas->backDC);
    if (label[0])
        DrawLabel(canvas->windowDC);
}
