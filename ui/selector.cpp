/*
 * Implements a selector whose value picks a frame of a horizontal image strip or a cell of a grid
 * image, or is only stored. With press frames, set by a negative signedMaximum, odd values are
 * pressed looks: a press steps to the odd value, and the release steps on and posts the
 * notification. A four-value strip used this way is a check box. Grid selectors take their value
 * from the picker, and value-only selectors keep an int and neither draw nor take mouse messages.
 */
#include "ui/selector.h"

#include <oleacc.h>

#include "core/text.h"
#include "ui/picker.h"

DWORD PackLabelOffset(int dx, int dy)
{
    // Each half is biased by 0x8000 to fit a WORD: dx -3 and dy 5 pack to 0x7FFD8005, and Place
    // subtracts 0x8000 from each half to get -3 and 5 back.
    return ((DWORD)(WORD)(dx + 0x8000) << 16) | (WORD)(dy + 0x8000);
}

JSelector::JSelector(JCanvas *canvas, const char *hint, RECT area, UINT imageId, DWORD labelOffset,
                     const char *label, int minimum, int signedMaximum, int commandId, DWORD flags,
                     const char *name)
    : JElement(canvas, hint)
{
    // A value-only selector stops early; its other fields still get defined values.
    SetRectEmpty(&frameRect);
    SetRectEmpty(&areaRect);
    this->minimum = 0;
    maximum = 0;
    pressFrames = 0;
    labelDx = 0;
    labelDy = 0;
    this->label[0] = 0;
    SetRectEmpty(&labelExtent);

    this->flags = flags;
    // image must be NULL before Place, which releases the previous image first.
    image = NULL;
    value = 0;
    BufSet(this->name, sizeof this->name, name ? name : "");
    if (flags & JSEL_VALUE_ONLY)
        return;

    Place(area, imageId, labelOffset);
    this->commandId = commandId;
    this->minimum = minimum;
    // The sign picks the mode: 5 gives values 0..5 without press frames; -3 gives maximum 3 with
    // press frames, which is a check box when not a grid; 0 falls to the press-frame branch with
    // maximum 0.
    if (signedMaximum > 0) {
        pressFrames = 0;
        maximum = signedMaximum;
    } else {
        pressFrames = 1;
        maximum = -signedMaximum;
    }
    value = minimum;
    BufSet(this->label, sizeof this->label, label ? label : "");
    accRole = IsCheckBox() ? ROLE_SYSTEM_CHECKBUTTON : ROLE_SYSTEM_PUSHBUTTON;
    tabStop = !(flags & JSEL_GRID);
}

void JSelector::Place(RECT area, UINT imageId, DWORD labelOffset)
{
    if (flags & JSEL_VALUE_ONLY)
        return;
    ReleaseElementImage(image);
    frameRect = area;
    image = AcquireElementImage(canvas, imageId);
    const int x = area.left, y = area.top;
    areaRect.left = x;
    areaRect.top = y;
    // area's right and bottom are a width and a height, not edges.
    areaRect.right = x + area.right;
    areaRect.bottom = y + area.bottom;
    const int h = image ? image->height : 0;
    if (flags & JSEL_GRID) {
        frameRect.right = x + GridCellSize;
        frameRect.bottom = y + GridCellSize;
    } else {
        // Frames are square, one image height across, or twice as wide with JSEL_WIDE; the grid
        // cell size is fixed.
        frameRect.right = x + h;
        frameRect.bottom = y + h;
    }
    if (flags & JSEL_WIDE)
        frameRect.right = x + 2 * h;
    labelDx = (int)(labelOffset >> 16) - 0x8000;
    labelDy = (int)(labelOffset & 0xFFFF) - 0x8000;
    SetRectEmpty(&labelExtent); // measured again at the next Draw
}

int JSelector::IsCheckBox() const
{
    return pressFrames && maximum == 3 && !(flags & (JSEL_GRID | JSEL_VALUE_ONLY));
}

void JSelector::AccName(char *name, int cchName)
{
    BufSet(name, cchName, accName[0] ? accName : label[0] ? label : this->name);
}

int JSelector::AccState()
{
    // Check box values: 0 unchecked, 1 pressed from unchecked, 2 checked, 3 pressed from checked;
    // a release from 3 steps to 4, which Wrap turns back to minimum.
    return JElement::AccState() | (IsCheckBox() && value >= 2 ? STATE_SYSTEM_CHECKED : 0);
}

const char *JSelector::AccAction()
{
    if (flags & (JSEL_GRID | JSEL_VALUE_ONLY))
        return "";
    if (IsCheckBox())
        return value >= 2 ? "Uncheck" : "Check";
    return "Press";
}

void JSelector::Bounds(RECT *area)
{
    *area = frameRect;
    if (!IsRectEmpty(&labelExtent))
        UnionRect(area, area, &labelExtent);
}

int JSelector::Activate(HWND window)
{
    if (!active || (flags & (JSEL_GRID | JSEL_VALUE_ONLY)))
        return 0;
    // Two steps replay a press and its release, for example 0 to 1 to 2, so the keyboard ends
    // where a click would; the notification is posted once.
    Step(1);
    if (pressFrames) // the press showed the pressed look; the release completes the step
        Step(1);
    PostNotify(window, commandId);
    return 1;
}

JSelector::~JSelector()
{
    ReleaseElementImage(image);
}

int JSelector::GetValue()
{
    return (flags & JSEL_VALUE_ONLY) ? value : value - minimum;
}

void JSelector::SetValue(int v)
{
    if (flags & JSEL_VALUE_ONLY) {
        value = v;
        return;
    }
    // Example with minimum 1 and maximum 5: SetValue(7) stores 8, which is clamped to 5, and
    // GetValue then returns 4.
    value = v + minimum;
    if (value < minimum)
        value = minimum;
    if (value > maximum)
        value = maximum;
}

int JSelector::HitTest(LPARAM lParam) const
{
    int x = LOWORD(lParam), y = HIWORD(lParam);
    return frameRect.left <= x && x <= frameRect.right && frameRect.top <= y && y <= frameRect.bottom;
}

void JSelector::Wrap()
{
    // Values above maximum wrap to minimum and values below 0 wrap to maximum: a right press at 0
    // gives -1, which becomes maximum.
    if (value > maximum)
        value = minimum;
    if (value < 0)
        value = maximum;
}

void JSelector::Redraw()
{
    DrawOnWindow(this);
}

void JSelector::Step(int delta)
{
    value += delta;
    Wrap();
    Redraw();
}

void JSelector::Draw(HDC dc)
{
    if (flags & JSEL_VALUE_ONLY)
        return;
    if (!shown) {
        TileBitmap(canvas->background, dc, areaRect.left, areaRect.top, areaRect.right, areaRect.bottom);
        return;
    }
    // A value whose frame lies outside the image (negative values included) draws nothing.
    if (!image || value < 0)
        return;
    if (flags & JSEL_GRID) {
        const int sx = GridCellSize * (value % PickerColumns), sy = GridCellSize * (value / PickerColumns);
        if (sx + GridCellSize > image->width || sy + GridCellSize > image->height)
            return;
        if (flags & JSEL_TRANSPOSED)
            CopyRegionTransposed(image, canvas->backDC, frameRect.left, frameRect.top, frameRect.right, frameRect.bottom, sx, sy);
        else
            CopyRegion(image, canvas->backDC, frameRect.left, frameRect.top, frameRect.right, frameRect.bottom, sx, sy);
        BlitRect(&frameRect, dc, canvas->backDC);
        return;
    }
    const int frameWidth = (flags & JSEL_WIDE) ? 2 * image->height : image->height;
    // Example: image height 16 with JSEL_WIDE gives 32-pixel frames; value 2 reads columns 64 to
    // 96 and needs an image at least 96 wide.
    const int start = value * frameWidth, end = start + frameWidth;
    if (end > image->width)
        return;
    // Each frame is composed in the canvas's backDC and copied to dc with one BlitRect; under a
    // transparent frame the background is tiled first so the previous frame does not show through.
    if (flags & JSEL_TRANSPOSED) {
        CopyFrameTransposed(image, canvas->backDC, start, frameRect.left, end, frameRect.top);
    } else if (flags & JSEL_TRANSPARENT) {
        if (canvas->background)
            TileBitmap(canvas->background, canvas->backDC, frameRect.left, frameRect.top, frameRect.right, frameRect.bottom);
        CopyFrameTransparent(image, canvas->backDC, start, frameRect.left, end, frameRect.top);
    } else {
        CopyFrame(image, canvas->backDC, start, frameRect.left, end, frameRect.top);
    }
    BlitRect(&frameRect, dc, canvas->backDC);
    if (label[0]) {
        // labelDy is subtracted, so a positive offset moves the label up; labelExtent is measured
        // again on each Draw with dc's current font.
        const int x = frameRect.left + labelDx, y = frameRect.top - labelDy;
        PutText(label, dc, x, y);
        SIZE extent = { 0, 0 };
        GetTextExtentPoint32A(dc, label, lstrlenA(label), &extent);
        SetRect(&labelExtent, x, y, x + extent.cx, y + extent.cy);
    }
}

int JSelector::OnMouse(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    if (flags & JSEL_VALUE_ONLY)
        return 0;
    // Runs for every message outside the frame, not only moves, so a press dragged off the
    // selector is undone without a notification.
    if (!HitTest(lParam)) {
        if (message == WM_MOUSEMOVE)
            UpdateHintLine(this, 0);
        if (pressFrames && value % 2 != 0) { // leaving while pressed: back to the unpressed look, no step
            value--;
            Redraw();
        }
        return 0;
    }
    if (message == WM_MOUSEMOVE) {
        UpdateHintLine(this, 1);
        return 0;
    }
    if (flags & JSEL_GRID) {
        if (message == WM_RBUTTONDOWN) {
            // A right press posts commandId + 1, or nothing when commandId is 0, and leaves the
            // value unchanged.
            PostNotify(window, commandId ? commandId + 1 : 0);
            return 0;
        }
        if (message != WM_LBUTTONDOWN)
            return 0;
        // The picker's modal loop may run a paint cycle of the window, which takes the canvas's
        // held DC and clears it; the dispatch that handed it to us still owns it, so put it back.
        HDC held = canvas->windowDC;
        DWORD click = GridPicker(this, window);
        canvas->windowDC = held;
        if (!click)
            return 0;
        value = PickerCell(click);
        if (value > maximum)
            value = maximum;
        Wrap();
        Redraw();
        PostNotify(window, commandId);
        return 1;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // Example on a check box at 0: a right press gives -1, wrapped to 3, the pressed checked
        // look; the right release steps to 2, checked, and notifies.
        Step(message == WM_LBUTTONDOWN ? 1 : -1);
        if (!pressFrames) // press frames complete the step, and notify, on the release
            PostNotify(window, commandId);
        return 1;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (!pressFrames || value % 2 == 0)
            return 0;
        Step(message == WM_LBUTTONUP ? 1 : -1);
        PostNotify(window, commandId);
        return 1;
    default:
        return 0;
    }
}
