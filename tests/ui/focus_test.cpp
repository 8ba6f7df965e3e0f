// Keyboard focus and assistive technology in the toolkit: the focus cue on a real window, and
// what each element class says it is and does (role, name, state, action, location, Activate).
#include <gtest/gtest.h>

#include <oleacc.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "tests/ui/canvas_fixture.h"
#include "tests/ui/patterns.h"
#include "ui/elements.h"
#include "ui/focus.h"

namespace {

class FocusTest : public WindowTest {
public:
    FocusTest() : WindowTest(1) {}

protected:
    JButton *Button(int x, int y, int command = 219)
    {
        return Own(new JButton(&canvas, "", MakeRect(x, y, 0, 0), IDB_FACE, IDB_FACE, command));
    }
    // The window's pixels of r, read through one DC.
    std::vector<COLORREF> Pixels(const RECT &r)
    {
        std::vector<COLORREF> p;
        HDC dc = GetDC(hwnd);
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                p.push_back(GetPixel(dc, x, y));
        ReleaseDC(hwnd, dc);
        return p;
    }
    // Pixels on the one-pixel edges of r that differ from the tiled background.
    int EdgeChanges(const RECT &r)
    {
        int n = 0;
        HDC dc = GetDC(hwnd);
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                if (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1)
                    n += GetPixel(dc, x, y) != TiledBackground(x, y);
        ReleaseDC(hwnd, dc);
        return n;
    }
    std::string Name(JElement *e)
    {
        char text[ElementNameSize];
        e->AccName(text, sizeof text);
        return text;
    }
};

} // namespace

TEST_F(FocusTest, TheCueShowsOnlyOnceCuesAreOnAndIsDottedRoundTheElement)
{
    JButton *a = Button(100, 200);
    FinishStartUp();
    PumpMessages();
    RECT cue;
    FocusCueRect(a, &cue);
    RECT want = {99, 199, 162, 221}; // the button's 61 x 20 and one pixel round it
    EXPECT_TRUE(EqualRect(&cue, &want));
    RECT around = cue;
    InflateRect(&around, 2, 2);
    std::vector<COLORREF> plain = Pixels(around);

    SetFocusElement(&canvas, a); // a mouse user: no cue
    EXPECT_EQ(a, canvas.focus);
    EXPECT_EQ(plain, Pixels(around));

    ShowFocusCues(&canvas, 1); // the user pressed a key
    int dotted = EdgeChanges(cue);
    int perimeter = 2 * (cue.right - cue.left) + 2 * (cue.bottom - cue.top) - 4;
    EXPECT_GT(dotted, perimeter / 3) << "no dots";
    EXPECT_LT(dotted, perimeter) << "a solid line, not dots";
    RECT inside = cue;
    InflateRect(&inside, -1, -1);
    std::vector<COLORREF> withCue = Pixels(around);
    // Only the edges changed: the button itself and what lies around are as they were.
    int i = 0, off = 0;
    for (int y = around.top; y < around.bottom; y++)
        for (int x = around.left; x < around.right; x++, i++) {
            POINT p = {x, y};
            bool edge = PtInRect(&cue, p) && !PtInRect(&inside, p);
            off += !edge && withCue[i] != plain[i];
        }
    EXPECT_EQ(0, off);

    // Drawn again (a later paint cycle, say), it is the same cue, not inverted back.
    HDC dc = GetDC(hwnd);
    DrawFocusCue(&canvas, dc);
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(withCue, Pixels(around));
    InvalidateRect(hwnd, NULL, TRUE);
    UpdateWindow(hwnd);
    EXPECT_EQ(withCue, Pixels(around)) << "the paint cycle draws the cue after the elements";

    ShowFocusCues(&canvas, 0);
    EXPECT_EQ(plain, Pixels(around));
}

TEST_F(FocusTest, MovingTheFocusRestoresTheOldCueFromTheBackground)
{
    JButton *a = Button(100, 200);
    JButton *b = Button(200, 200);
    FinishStartUp();
    PumpMessages();
    RECT cueA, cueB;
    FocusCueRect(a, &cueA);
    FocusCueRect(b, &cueB);
    canvas.focusCues = 1;
    SetFocusElement(&canvas, a);
    EXPECT_GT(EdgeChanges(cueA), 0);
    SetFocusElement(&canvas, b);
    EXPECT_EQ(0, EdgeChanges(cueA));
    EXPECT_GT(EdgeChanges(cueB), 0);
    SetFocusElement(&canvas, NULL);
    EXPECT_EQ(0, EdgeChanges(cueB));
    EXPECT_EQ(NULL, canvas.focus);
    // A hidden element shows no cue.
    SetShown(b, 0);
    SetFocusElement(&canvas, b);
    EXPECT_EQ(0, EdgeChanges(cueB));
}

TEST_F(FocusTest, EachClassSaysWhatItIsAndActsAsAClickDoes)
{
    JButton *button = Button(100, 200, 219);
    JButton *badge = Own(new JButton(&canvas, "hint", MakeRect(300, 200, 0, 0), IDB_BADGE, IDB_BADGE, 0));
    JAncor *link = Own(new JAncor(&canvas, "Visit", MakeRect(400, 20, 0, 0), "example.org", 1029));
    RECT area = {290, 100, 20, 12};
    JSelector *box = Own(new JSelector(&canvas, "", area, IDB_STRIP, PackLabelOffset(20, 0), "Plug-in", 0, -3, 2000,
                                       JSEL_TRANSPARENT, "Plugin"));
    box->value = 2;
    RECT gridArea = {10, 10, 26, 26};
    JSelector *grid = Own(new JSelector(&canvas, "", gridArea, IDB_GRID, PackLabelOffset(0, 0), "", 0, 11, 3000, JSEL_GRID, "Grid"));
    JSelector *named = Own(new JSelector(&canvas, "", RECT(), 0, 0, "", 0, 5, 0, JSEL_VALUE_ONLY, "Value"));
    // A picture of words (a finish screen's text): static text that takes no clicks.
    JButton *words = Own(new JButton(&canvas, "", MakeRect(0, 0, 0, 0), IDB_FACE, IDB_FACE, 0));
    words->accRole = ROLE_SYSTEM_STATICTEXT;
    words->active = 0;
    BufSet(words->accName, ElementNameSize, "Installation complete.");
    BufSet(link->address, LinkAddressSize, "https://example.org/help");
    BufSet(button->accName, ElementNameSize, "INSTALL");
    button->isDefault = 1;
    FinishStartUp();
    PumpMessages();
    TakeNotifications(hwnd);

    struct Case {
        JElement *e;
        long role;
        std::string name, action;
        long state; // FOCUSABLE, CHECKED, DEFAULT, LINKED, READONLY as each class has them
        int tabStop;
    } cases[] = {
        {button, ROLE_SYSTEM_PUSHBUTTON, "INSTALL", "Press", STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_DEFAULT, 1},
        {badge, ROLE_SYSTEM_GRAPHIC, "", "", 0, 0},
        {link, ROLE_SYSTEM_LINK, "example.org", "Jump", STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_LINKED, 1},
        {box, ROLE_SYSTEM_CHECKBUTTON, "Plug-in", "Uncheck", STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_CHECKED, 1},
        {grid, ROLE_SYSTEM_PUSHBUTTON, "Grid", "", 0, 0},
        {named, ROLE_SYSTEM_STATICTEXT, "Value", "", STATE_SYSTEM_READONLY, 0},
        // Text reads as read-only, never as unavailable: a reader would say "dimmed".
        {words, ROLE_SYSTEM_STATICTEXT, "Installation complete.", "", STATE_SYSTEM_READONLY, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.role));
        EXPECT_EQ(c.role, c.e->accRole);
        EXPECT_EQ(c.name, Name(c.e));
        EXPECT_EQ(c.action, c.e->AccAction());
        EXPECT_EQ(c.state, c.e->AccState());
        EXPECT_EQ(c.tabStop, c.e->tabStop);
    }
    char value[LinkAddressSize];
    link->AccValue(value, sizeof value);
    EXPECT_STREQ("https://example.org/help", value);

    // Where each is: the button's rectangle, the link's measured text, the box with its label.
    RECT r;
    button->Bounds(&r);
    EXPECT_TRUE(EqualRect(&r, &button->rect));
    link->Bounds(&r);
    EXPECT_TRUE(EqualRect(&r, &link->textRect));
    EXPECT_GT(r.right, 400);
    box->Bounds(&r);
    EXPECT_EQ(290, r.left);
    EXPECT_EQ(100, r.top);
    EXPECT_GT(r.right, 310 + 20) << "the label belongs to the box";

    // Activate posts what a click posts; the check box steps through its pressed look to the other state.
    EXPECT_EQ(1, button->Activate(hwnd));
    EXPECT_EQ(1, link->Activate(hwnd));
    EXPECT_EQ(1, link->visited);
    EXPECT_EQ(STATE_SYSTEM_TRAVERSED, link->AccState() & STATE_SYSTEM_TRAVERSED);
    EXPECT_EQ(1, box->Activate(hwnd));
    EXPECT_EQ(0, box->value);
    EXPECT_EQ("Check", std::string(box->AccAction()));
    EXPECT_EQ(0, badge->Activate(hwnd)); // no command: nothing to do
    EXPECT_EQ(0, grid->Activate(hwnd));
    EXPECT_EQ(0, named->Activate(hwnd));
    EXPECT_EQ((std::vector<int>{219, 1029, 2000}), TakeNotifications(hwnd));

    // An element that is not active can do nothing, and says so.
    SetShown(button, 0);
    EXPECT_EQ(0, button->Activate(hwnd));
    EXPECT_EQ(STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE,
              button->AccState() & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_FOCUSABLE));
    EXPECT_TRUE(TakeNotifications(hwnd).empty());

    // The focused element says it is focused.
    SetFocusElement(&canvas, link);
    EXPECT_EQ(STATE_SYSTEM_FOCUSED, link->AccState() & STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(0, box->AccState() & STATE_SYSTEM_FOCUSED);
    SetFocusElement(&canvas, NULL);
}

TEST_F(FocusTest, TheHintLineSaysWhichHintItShows)
{
    JButton *a = Own(new JButton(&canvas, "Install 32-bit version", MakeRect(100, 200, 0, 0), IDB_BADGE, IDB_BADGE, 0));
    JButton *b = Own(new JButton(&canvas, "Visit@example.org", MakeRect(200, 200, 0, 0), IDB_BADGE, IDB_BADGE, 0));
    FinishStartUp();
    char text[ElementHintSize];
    EXPECT_EQ(0, ShownHint(&canvas, text, sizeof text));
    EXPECT_STREQ("", text);
    Dispatch(WM_MOUSEMOVE, 110, 210);
    EXPECT_EQ(1, ShownHint(&canvas, text, sizeof text));
    EXPECT_STREQ("Install 32-bit version", text);
    Dispatch(WM_MOUSEMOVE, 210, 210); // a clears the line, then b shows its hint up to the '@'
    EXPECT_EQ(1, ShownHint(&canvas, text, sizeof text));
    EXPECT_STREQ("Visit", text);
    char small[4];
    EXPECT_EQ(1, ShownHint(&canvas, small, sizeof small));
    EXPECT_STREQ("Vis", small);
    Dispatch(WM_MOUSEMOVE, 10, 10);
    EXPECT_EQ(0, ShownHint(&canvas, text, sizeof text));
    (void)a;
    (void)b;
}
