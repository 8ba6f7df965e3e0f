// End to end at the display scale of the prefix (LogPixels 96 to 288): the real installer laid out
// and drawn for that scale, its pixels compared with the art script's composition of the same set
// of pictures (make-art.py --compose), clicks and keys at the scaled places, and what screen
// readers read there. WM_DPICHANGED, which Wine never sends (one monitor), is sent by hand.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <string>
#include <vector>

#include "tests/mainwindow/a11y_reader.h"
#include "tests/mainwindow/driver.h"
#include "tests/mainwindow/machine.h"
#include "tests/support/testing.h"

namespace {

// Positions and sizes in real pixels, in this process as in the installer's (which is aware).
const BOOL DpiAware = SetProcessDPIAware();

// Client positions at 96 DPI (the layout of the 100 % screens); Scaled() gives them at a scale.
const POINT InstallButton = {475 + 30, 299 + 9};
const POINT FinishButton = {535 + 30, 299 + 9};
const POINT CheckBox = {290 + 6, 100 + 6};
const POINT Badge32 = {480, 236};
const POINT Link = {458 + 4, 20 + 5};
const POINT Away = {100, 150}; // over the vortex, where nothing reacts
const RECT HintLine = {20, 301, 451, 320};
const RECT InstallArea = {475, 299, 535, 318};
const RECT LinkBox = {440, 10, 600, 44};
// Where Windows draws text over the pictures, with room for any font: the link, the check box's
// label, the prompt and the folder list. The art script's composition has no text.
const RECT TextAreas[] = {LinkBox, {306, 96, 470, 120}, {16, 234, 420, 256}, {12, 256, 588, 292}};

// The art sets: their DPI and the offset of their resource ids (res/installer.rc).
const int SetDpis[] = {96, 120, 144, 192, 288};
const int SetOffsets[] = {0, 1000, 2000, 3000, 4000};

// The set the installer draws dpi from: the smallest at or above it (reduced when above).
int SetFor(int dpi)
{
    int i = 0;
    while (i < 4 && SetDpis[i] < dpi)
        i++;
    return i;
}

// True when dpi has a set of its own, which the art script's compositions show.
bool HasSet(int dpi)
{
    return SetDpis[SetFor(dpi)] == dpi;
}

// The picture id (its 100 % id) as drawn at dpi: the set's picture, reduced between sets.
Capture PictureAt(HMODULE art, int id, int dpi)
{
    const int set = SetFor(dpi);
    Capture picture = LoadBitmapPixels(art, id + SetOffsets[set]);
    if (HasSet(dpi))
        return picture;
    Capture size; // only the size is known here: pixels are the toolkit's reduction
    size.width = picture.width % picture.height == 0 ? picture.width / picture.height * MulDiv(picture.height, dpi, SetDpis[set])
                                                     : MulDiv(picture.width, dpi, SetDpis[set]);
    size.height = MulDiv(picture.height, dpi, SetDpis[set]);
    return size;
}

// A 24-bit BMP file written by the art script, as 0x00RRGGBB pixels; empty when unreadable.
Capture ReadBmp(const std::string &path)
{
    HBITMAP bmp = (HBITMAP)LoadImageA(NULL, WindowsPath(path).c_str(), IMAGE_BITMAP, 0, 0,
                                      LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    Capture cap = BitmapPixels(bmp);
    if (bmp)
        DeleteObject(bmp);
    return cap;
}

// The art script's screen (choose, choose32, finish, background) for dpi.
Capture Reference(const char *screen, int dpi)
{
    return ReadBmp(Env("LV_ART_REFERENCE") + "/" + screen + "-" + std::to_string(dpi) + ".bmp");
}

bool InAny(const std::vector<RECT> &areas, int x, int y)
{
    POINT p = {x, y};
    for (const RECT &r : areas)
        if (PtInRect(&r, p))
            return true;
    return false;
}

// Pixels of cap that differ from want outside the areas; -1 when the sizes differ.
int Differences(const Capture &cap, const Capture &want, const std::vector<RECT> &skip)
{
    if (cap.width != want.width || cap.height != want.height)
        return -1;
    int n = 0;
    for (int y = 0; y < cap.height; y++)
        for (int x = 0; x < cap.width; x++)
            if (cap.At(x, y) != want.At(x, y) && !InAny(skip, x, y))
                n++;
    return n;
}

// Pixels of cap inside r that differ from want.
int DifferencesIn(const Capture &cap, const Capture &want, const RECT &r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++)
            n += cap.At(x, y) != want.At(x, y);
    return n;
}

std::vector<RECT> TextAreasAt(int dpi)
{
    std::vector<RECT> areas;
    for (const RECT &r : TextAreas)
        areas.push_back(Scaled(r, dpi));
    return areas;
}

std::string RectText(const RECT &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The reader's child of the given role and name; NULL when there is none.
const AccChild *Child(const AccTree &tree, long role, const std::string &name)
{
    for (const AccChild &c : tree.children)
        if (c.role == role && c.name == name)
            return &c;
    return nullptr;
}

// True when every module an install puts into folder is there.
bool Installed(const std::string &folder)
{
    for (const std::string &module : InstalledModules())
        if (!FileExists(folder + module))
            return false;
    return true;
}

class Scaling : public SeededMachine {
protected:
    int dpi = PrefixDpi();
    const char *ChoosingScreen() const { return InWin64Prefix() ? "choose" : "choose32"; }
    void SaveAs(const Capture &cap, const std::string &name)
    {
        cap.SaveBmp(WindowsPath(artifacts + "/" + name + ".bmp"));
    }
    // The screen at dpi equals the art script's outside the text; saves it as name, and the
    // reference beside it when they differ.
    void ExpectScreen(const InstallerProcess &p, const char *screen, int at, const std::string &name,
                      const std::vector<RECT> &skip)
    {
        Capture want = Reference(screen, at);
        ASSERT_GT(want.width, 0) << "no reference " << screen << " for " << at << " DPI";
        Capture cap;
        bool same = WaitFor([&] { cap = p.Grab(); return Differences(cap, want, skip) == 0; }, 8000);
        SaveAs(cap, name);
        if (!same)
            SaveAs(want, name + "-expected");
        EXPECT_TRUE(same) << Differences(cap, want, skip) << " pixels differ from the art script's " << screen
                          << " at " << at << " DPI: see " << name << ".bmp";
    }
};

TEST_F(Scaling, TheWindowIsLaidOutAndDrawnFromTheSetForItsScale)
{
    std::string folder = std::string(Root) + "\\Editor\\Plug-ins\\Kestovan\\";
    SeedOneEditor();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow()) << "no window of " << Scaled(600) << " x " << Scaled(320);
    RECT client;
    GetClientRect(p.Window(), &client);
    EXPECT_EQ(Scaled(600), client.right);
    EXPECT_EQ(Scaled(320), client.bottom);
    p.MoveTo(Scaled(Away).x, Scaled(Away).y);
    Sleep(300);
    if (HasSet(dpi))
        ExpectScreen(p, ChoosingScreen(), dpi, "scaled-choosing", TextAreasAt(dpi));
    else
        SaveAs(p.Grab(), "scaled-choosing"); // between sets: the reduction is the toolkit tests' matter

    p.Click(Scaled(InstallButton).x, Scaled(InstallButton).y);
    p.MoveTo(Scaled(Away).x, Scaled(Away).y);
    if (HasSet(dpi)) {
        ExpectScreen(p, "finish", dpi, "scaled-finish", {Scaled(LinkBox)});
    } else {
        EXPECT_TRUE(WaitFor([&] { return Installed(folder); }, 10000));
        Sleep(1500); // the finish picture is drawn pixel by pixel
        SaveAs(p.Grab(), "scaled-finish");
    }
    EXPECT_TRUE(Installed(folder)) << "the finish screen came without an install";

    p.Click(Scaled(FinishButton).x, Scaled(FinishButton).y);
    DWORD code = 1;
    EXPECT_TRUE(p.WaitForExit(10000, &code));
    EXPECT_EQ(0u, code);
}

TEST_F(Scaling, TheCheckBoxABadgeAndTheLinkAnswerAtTheirScaledPlaces)
{
    std::string record = std::string(Root) + "\\opened.txt";
    RecordedBrowser browser(record);
    SeedOneEditor();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    const RECT hintLine = Scaled(HintLine);

    p.MoveTo(Scaled(Away).x, Scaled(Away).y);
    Sleep(300);
    int before = WhitePixels(p.Grab(), hintLine);
    p.MoveTo(Scaled(Badge32.x + 10), Scaled(Badge32.y + 9)); // the middle of the 32 badge
    EXPECT_TRUE(WaitFor([&] { return WhitePixels(p.Grab(), hintLine) > before + 50; }, 3000)) << "no hint";
    SaveAs(p.Grab(), "scaled-hint");
    p.MoveTo(Scaled(Away).x, Scaled(Away).y);
    EXPECT_TRUE(WaitFor([&] { return WhitePixels(p.Grab(), hintLine) == before; }, 3000));

    // Unticked, INSTALL leaves the background; ticked again, it is back.
    Capture choosing = p.Grab();
    Capture background = Reference("background", dpi);
    const RECT install = Scaled(InstallArea);
    p.Click(Scaled(CheckBox).x, Scaled(CheckBox).y);
    if (HasSet(dpi))
        EXPECT_TRUE(WaitFor([&] { return DifferencesIn(p.Grab(), background, install) == 0; }, 3000)) << "INSTALL still shows";
    else
        EXPECT_TRUE(WaitFor([&] { return DifferencesIn(p.Grab(), choosing, install) > 500; }, 3000)) << "INSTALL still shows";
    Sleep(GetDoubleClickTime() + 100); // a second click, not a double click
    p.Click(Scaled(CheckBox).x, Scaled(CheckBox).y);
    EXPECT_TRUE(WaitFor([&] { return DifferencesIn(p.Grab(), choosing, install) == 0; }, 3000)) << "INSTALL did not come back";
    SaveAs(p.Grab(), "scaled-ticked-again");

    // Who starts the browser (the desktop shell, else ShellExecute) is the 100 % tests' matter; in
    // the copied 32-bit prefix Wine's shell window list does not answer, so only the page counts here.
    p.Click(Scaled(Link).x, Scaled(Link).y);
    ASSERT_TRUE(WaitFor([&] { return FileExists(record); }, 20000)) << "the link opened nothing";
    Sleep(200);
    std::vector<unsigned char> bytes = ReadFileBytes(record);
    std::string opened(bytes.begin(), bytes.end());
    EXPECT_EQ("https://www.kestovan.example/help/install", opened.substr(0, opened.find('\n')));
}

TEST_F(Scaling, ReadersFindEachPartWhereItIsDrawn)
{
    SeedOneEditor();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    p.MoveTo(Scaled(Away).x, Scaled(Away).y);
    Sleep(300);
    Capture cap = p.Grab();
    AccTree tree = ReadAccTree(false, p.Window());
    ASSERT_FALSE(tree.children.empty());
    const int pressed = Scaled(1); // a button's area has room for its face moved down and right

    // Picture elements: the reader's area is where the set's picture is drawn.
    struct Drawn {
        long role;
        const char *name;
        POINT at; // at 96 DPI
        int id;   // the picture at 100 %
    };
    std::vector<Drawn> drawn = {{ROLE_SYSTEM_PUSHBUTTON, "INSTALL", {475, 299}, 219},
                                {ROLE_SYSTEM_PUSHBUTTON, "CANCEL", {537, 299}, 203},
                                {ROLE_SYSTEM_GRAPHIC, "The 32-bit plug-in will be installed", {480, 236}, 224}};
    if (InWin64Prefix())
        drawn.push_back({ROLE_SYSTEM_GRAPHIC, "The 64-bit plug-in will be installed", {510, 236}, 225});
    for (const Drawn &d : drawn) {
        SCOPED_TRACE(d.name);
        const AccChild *c = Child(tree, d.role, d.name);
        ASSERT_TRUE(c);
        Capture picture = PictureAt(art, d.id, dpi);
        ASSERT_GT(picture.width, 0);
        POINT at = Scaled(d.at);
        RECT want = {at.x, at.y, at.x + picture.width + pressed, at.y + picture.height + pressed};
        EXPECT_EQ(RectText(want), RectText(c->area));
        if (HasSet(dpi))
            EXPECT_EQ(0, CountMismatches(cap, picture, at.x, at.y)) << "not drawn where the reader says";
    }

    // The check box: its ticked frame at the corner of what the reader reads, the label right of it.
    const AccChild *box = Child(tree, ROLE_SYSTEM_CHECKBUTTON, "Lumivortex plug-in");
    ASSERT_TRUE(box);
    Capture strip = PictureAt(art, 128, dpi);
    ASSERT_GT(strip.height, 0);
    EXPECT_EQ(Scaled(290), box->area.left);
    EXPECT_EQ(Scaled(100), box->area.top);
    EXPECT_GE(box->area.bottom, Scaled(100) + strip.height);
    EXPECT_GT(box->area.right, Scaled(310) + Scaled(60)) << "the label is not within the area";
    if (HasSet(dpi)) {
        Capture ticked;
        ticked.width = ticked.height = strip.height;
        for (int y = 0; y < strip.height; y++)
            for (int x = 0; x < strip.height; x++)
                ticked.pixels.push_back(strip.At(2 * strip.height + x, y));
        EXPECT_EQ(0, CountMismatches(cap, ticked, Scaled(290), Scaled(100)));
    }

    // Text: the link, the prompt and the folder list start where the layout puts them, at the scale.
    const AccChild *link = Child(tree, ROLE_SYSTEM_LINK, "www.kestovan.example");
    ASSERT_TRUE(link);
    EXPECT_EQ(Scaled(458), link->area.left);
    EXPECT_EQ(Scaled(20), link->area.top);
    RECT linkBox = Scaled(LinkBox), inside;
    EXPECT_TRUE(IntersectRect(&inside, &link->area, &linkBox) && EqualRect(&inside, &link->area)) << RectText(link->area);
    const AccChild *prompt = Child(tree, ROLE_SYSTEM_STATICTEXT, "Select folder where setup will install files:");
    ASSERT_TRUE(prompt);
    EXPECT_EQ(Scaled(20), prompt->area.left);
    EXPECT_EQ(Scaled(238), prompt->area.top);
    const AccChild *list = Child(tree, ROLE_SYSTEM_COMBOBOX, "Select folder where setup will install files");
    ASSERT_TRUE(list);
    RECT shown;
    GetWindowRect(p.List(), &shown);
    MapWindowPoints(NULL, p.Window(), (POINT *)&shown, 2);
    EXPECT_EQ(RectText(shown), RectText(list->area));
    EXPECT_EQ(Scaled(16), list->area.left);
    EXPECT_EQ(Scaled(260), list->area.top);
    EXPECT_EQ(Scaled(581), list->area.right);
}

TEST_F(Scaling, TheTabRingAndTheFocusCueWorkAtTheScale)
{
    std::string folder = std::string(Root) + "\\Editor\\Plug-ins\\Kestovan\\";
    SeedOneEditor();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    p.MoveTo(Scaled(Away).x, Scaled(Away).y);
    Sleep(300);
    Capture choosing = p.Grab(); // before any key: no cue
    std::vector<RECT> text = TextAreasAt(dpi);
    // Tab: the focus moves to CANCEL, and its cue goes round CANCEL's area, one pixel away (the
    // button's area already has room for its pressed face, which keeps the cue off its neighbour).
    p.Key(VK_TAB);
    AccTree tree = ReadAccTree(false, p.Window());
    ASSERT_EQ("CANCEL", tree.focus);
    const AccChild *cancel = Child(tree, ROLE_SYSTEM_PUSHBUTTON, "CANCEL");
    ASSERT_TRUE(cancel);
    RECT cue = cancel->area, client;
    InflateRect(&cue, 1, 1);
    GetClientRect(p.Window(), &client);
    IntersectRect(&cue, &cue, &client); // at some scales the cue's bottom edge falls below the window
    Capture cap;
    EXPECT_TRUE(WaitFor([&] {
        cap = p.Grab();
        RECT inner = cue;
        InflateRect(&inner, -1, -1);
        std::vector<RECT> skip = text;
        skip.push_back(cue);
        // The cue's dots are on its edges, and nothing else changed.
        return DifferencesIn(cap, choosing, cue) > 0 && Differences(cap, choosing, skip) == 0 &&
               DifferencesIn(cap, choosing, inner) == 0;
    }, 3000)) << "no focus cue at " << RectText(cue);
    SaveAs(cap, "scaled-focus-cancel");
    // Shift+Tab: back to INSTALL; Enter installs.
    p.KeyWith(VK_SHIFT, VK_TAB);
    ASSERT_EQ("INSTALL", ReadAccTree(false, p.Window()).focus);
    p.Key(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return Installed(folder); }, 10000));
    EXPECT_TRUE(WaitFor([&] { return ReadAccTree(false, p.Window()).focus == "FINISH"; }, 5000));
}

// Sends the window WM_DPICHANGED as Windows does when it moves to a monitor of another scale:
// the new DPI, and the suggested rectangle in the installer's own memory.
bool SendDpiChanged(const InstallerProcess &p, int to, const RECT &suggested)
{
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, p.Pid());
    if (!process)
        return false;
    void *remote = VirtualAllocEx(process, NULL, sizeof suggested, MEM_COMMIT, PAGE_READWRITE);
    bool sent = remote && WriteProcessMemory(process, remote, &suggested, sizeof suggested, NULL);
    DWORD_PTR result = 0;
    if (sent)
        sent = SendMessageTimeoutA(p.Window(), WM_DPICHANGED, MAKEWPARAM(to, to), (LPARAM)remote, SMTO_NORMAL,
                                   10000, &result) != 0;
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return sent;
}

TEST_F(Scaling, AMoveToAMonitorOfAnotherScaleLaysTheWindowOutAgain)
{
    SeedOneEditor();
    InstallerProcess p(InstallerPath());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForMainWindow());
    const int to = dpi == 192 ? 144 : 192;
    RECT suggested = {40, 30, 40 + Scaled(600, to), 30 + Scaled(320, to)};
    ASSERT_TRUE(SendDpiChanged(p, to, suggested));
    RECT window, client;
    EXPECT_TRUE(WaitFor([&] {
        GetClientRect(p.Window(), &client);
        return client.right == Scaled(600, to) && client.bottom == Scaled(320, to);
    }, 3000)) << client.right << " x " << client.bottom;
    GetWindowRect(p.Window(), &window);
    EXPECT_EQ(RectText(suggested), RectText(window));
    p.MoveTo(Scaled(Away, to).x, Scaled(Away, to).y);
    Sleep(500);
    ExpectScreen(p, ChoosingScreen(), to, "rescaled-choosing", TextAreasAt(to));
    // Still usable: readers find INSTALL at its new place, and a click there installs.
    const AccChild *install = Child(ReadAccTree(false, p.Window()), ROLE_SYSTEM_PUSHBUTTON, "INSTALL");
    ASSERT_TRUE(install);
    EXPECT_EQ(Scaled(475, to), install->area.left);
    EXPECT_EQ(Scaled(299, to), install->area.top);
    p.Click(Scaled(InstallButton, to).x, Scaled(InstallButton, to).y);
    p.MoveTo(Scaled(Away, to).x, Scaled(Away, to).y);
    ExpectScreen(p, "finish", to, "rescaled-finish", {Scaled(LinkBox, to)});
}

} // namespace
