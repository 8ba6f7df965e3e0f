#include "mainwindow/mainwindow.h"

#include <oleacc.h>

#include "core/install.h"
#include "core/logline.h"
#include "core/state.h"
#include "core/text.h"
#include "deploy/cmdline.h"
#include "deploy/registration.h"
#include "discovery/candidates.h"
#include "discovery/scan.h"
#include "mainwindow/accessible.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/report.h"
#include "mainwindow/shell.h"
#include "ui/canvas.h"
#include "ui/elements.h"

JElement *ElementSlots[ElementSlotCount];
// The finish text, the check boxes, the badges, INSTALL and CANCEL, FINISH, the link: the order
// in which screen readers go through the elements and Tab reaches those it can (the folder
// list and the prompt above it come first).
const int ElementOrder[] = {SlotFinishPicture, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                            SlotBadge32, SlotBadge64, SlotInstall, SlotCancel, SlotFinish, SlotLink};
const int ElementOrderCount = sizeof ElementOrder / sizeof ElementOrder[0];
int LayoutMargin = 16;
int PromptTop = -26;

static const char BrowseEntry[] = "******** BROWSE ********";
const char PromptText[] = "Select folder where setup will install files:";

enum {
    CmdClose = 2,     // CANCEL and FINISH
    CmdHelp = 215,    // F1: no action
    CmdInstall = 219, // INSTALL
    CmdLink = 1029,   // the maker's link
    CmdSelector = 2000
};

static JButton *Button(int slot)
{
    return (JButton *)ElementSlots[slot];
}

static JSelector *Selector(int slot)
{
    return (JSelector *)ElementSlots[slot];
}

static HWND FolderList(HWND window)
{
    return GetDlgItem(window, IDC_FOLDERLIST);
}

// Reads the selected entry of the folder list into ChosenFolder. An entry that
// would not fit leaves ChosenFolder empty, which names no folder.
static void ReadChosenFolder(HWND window)
{
    HWND list = FolderList(window);
    LRESULT index = SendMessageA(list, CB_GETCURSEL, 0, 0);
    LRESULT length = SendMessageA(list, CB_GETLBTEXTLEN, (WPARAM)index, 0);
    ChosenFolder[0] = 0;
    if (index == CB_ERR || length == CB_ERR || length >= (LRESULT)sizeof ChosenFolder)
        return;
    SendMessageA(list, CB_GETLBTEXT, (WPARAM)index, (LPARAM)ChosenFolder);
}

static int SumOfSelectorValues()
{
    int sum = 0;
    for (int slot = SlotFirstSelector; slot <= SlotLastSelector; slot++)
        if (ElementSlots[slot])
            sum += Selector(slot)->value;
    return sum;
}

static void ShowBadge(int slot, int show)
{
    SetShown(ElementSlots[slot], show);
}

void UpdateBitnessBadges()
{
    if (!RunningOnWow64()) {
        ShowBadge(SlotBadge32, 1);
    } else if (TextContains(ChosenFolder, "(64")) {
        ShowBadge(SlotBadge64, 1);
        if (ElementSlots[SlotBadge32]->shown)
            ShowBadge(SlotBadge32, 0);
    } else if (TextContains(ChosenFolder, "86)")) {
        if (ElementSlots[SlotBadge64]->shown)
            ShowBadge(SlotBadge64, 0);
        ShowBadge(SlotBadge32, 1);
    } else {
        ShowBadge(SlotBadge32, 1);
        ShowBadge(SlotBadge64, 1);
    }
}

// ---- display scaling

// The sets of pictures in the resources: one for each DPI, each picture under its 100 % id plus
// the set's offset (res/installer.rc).
struct ArtSet {
    int dpi;
    UINT idOffset;
};
static const ArtSet ArtSets[] = {{96, 0}, {120, 1000}, {144, 2000}, {192, 3000}, {288, 4000}};
static UINT ArtOffset;         // the laid-out set's offset; set by ChooseArtSet
static int DialogFontDpi;      // the DPI the dialog manager made the folder list's font for; set at start-up
static LOGFONTA DialogFont;    // that font; what ListFont is made from
static HFONT ListFont;         // the folder list's font made for another DPI; NULL while it has the dialog's

// The window is laid out at 96 DPI in these client pixels (the 100 % background), and Px scales each.
enum { BaseWidth = 600, BaseHeight = 320, ListTopFromBottom = 60, ListDropHeight = 10 };

static int Px(int value)
{
    return ScaleToDpi(value, MainPainter->canvas->dpi);
}

static UINT ArtId(UINT id)
{
    return id + ArtOffset;
}

typedef UINT(WINAPI *GetDpiForWindowFn)(HWND);
typedef BOOL(WINAPI *SetDialogDpiChangeBehaviorFn)(HWND, int, int);

// The DPI of the monitor the window is on (Windows 10 1607 on); before that, the system's.
static int WindowDpi(HWND window)
{
    HMODULE user = GetModuleHandleA("user32.dll");
    GetDpiForWindowFn get = user ? (GetDpiForWindowFn)(void *)GetProcAddress(user, "GetDpiForWindow") : NULL;
    int dpi = get ? (int)get(window) : 0;
    if (dpi <= 0) {
        HDC dc = GetDC(window);
        dpi = GetDeviceCaps(dc, LOGPIXELSX);
        ReleaseDC(window, dc);
    }
    return dpi;
}

// Lays the canvas out for dpi (from 100 to 300 %) with the pictures of the smallest set at or
// above it: a set's own scale draws them as they are; between two sets (175 %) the larger set's
// (200 %) are reduced, never by more than the step between the two, and never enlarged.
static void ChooseArtSet(int dpi)
{
    const int count = (int)(sizeof ArtSets / sizeof ArtSets[0]);
    if (dpi < ArtSets[0].dpi)
        dpi = ArtSets[0].dpi;
    if (dpi > ArtSets[count - 1].dpi)
        dpi = ArtSets[count - 1].dpi;
    int chosen = count - 1;
    while (chosen > 0 && ArtSets[chosen - 1].dpi >= dpi)
        chosen--;
    MainPainter->canvas->dpi = dpi;
    MainPainter->canvas->artDpi = ArtSets[chosen].dpi;
    ArtOffset = ArtSets[chosen].idOffset;
}

// Gives the folder list (and its hidden label) the dialog's font made for the canvas's DPI; the
// dialog's own font when that is the DPI it was made for.
static void ScaleListFont(HWND window)
{
    HFONT old = ListFont;
    ListFont = NULL;
    HFONT font = (HFONT)SendMessageA(window, WM_GETFONT, 0, 0); // the dialog's own
    const int dpi = MainPainter->canvas->dpi;
    if (dpi != DialogFontDpi && DialogFontDpi > 0) {
        LOGFONTA scaled = DialogFont;
        scaled.lfHeight = MulDiv(DialogFont.lfHeight, dpi, DialogFontDpi);
        scaled.lfWidth = MulDiv(DialogFont.lfWidth, dpi, DialogFontDpi);
        ListFont = CreateFontIndirectA(&scaled);
        if (ListFont)
            font = ListFont;
    }
    if (!old && !ListFont)
        return; // the list has the dialog's font already
    SendMessageA(FolderList(window), WM_SETFONT, (WPARAM)font, TRUE);
    SendMessageA(GetDlgItem(window, IDC_LISTLABEL), WM_SETFONT, (WPARAM)font, FALSE);
    if (old)
        DeleteObject(old);
}

// The folder list's place: from the margin to 3 pixels short of the right margin, its top
// ListTopFromBottom above the bottom; hidden below the window on the finish screen.
static void PlaceFolderList(HWND window)
{
    const int left = Px(LayoutMargin), right = Px(BaseWidth - LayoutMargin - 3);
    if (InstallDone)
        MoveWindow(FolderList(window), left, Px(1000), Px(50), Px(ListDropHeight), TRUE); // out of sight
    else
        MoveWindow(FolderList(window), left, Px(BaseHeight - ListTopFromBottom), right - left, Px(ListDropHeight), TRUE);
}

// ---- start-up

// Where each picture element goes, at 96 DPI, and its picture's 100 % id.
struct ElementPlace {
    int slot;
    short x, y;
    UINT image;
};
static const ElementPlace ElementPlaces[] = {
    {SlotCancel, BaseWidth - 63, BaseHeight - 21, 203},
    {SlotInstall, BaseWidth - 125, BaseHeight - 21, 219},
    {SlotFinish, BaseWidth - 65, BaseHeight - 21, 220},
    // The badges sit right of the prompt line, from the base point (290, 238).
    {SlotBadge32, 290 + 190, 238 - 2, 224},
    {SlotBadge64, 290 + 220, 238 - 2, 225},
    {SlotFinishPicture, 0, 0, 213},
};

static RECT PlaceOf(int slot)
{
    for (const ElementPlace &place : ElementPlaces)
        if (place.slot == slot)
            return MakeRect((short)Px(place.x), (short)Px(place.y), 0, 0);
    return MakeRect(0, 0, 0, 0);
}

static UINT ImageOf(int slot)
{
    for (const ElementPlace &place : ElementPlaces)
        if (place.slot == slot)
            return ArtId(place.image);
    return 0;
}

// The check box: the area it restores when hidden is (x, y, width, height), the selector adds the size itself.
static RECT PluginArea()
{
    RECT area = {Px(290), Px(100), Px(310), Px(112)};
    return area;
}

static DWORD PluginLabelOffset()
{
    return PackLabelOffset(Px(20), 0);
}

static RECT LinkPlace()
{
    return MakeRect((short)Px(458), (short)Px(20), 0, 0);
}

static int CreateElements(JCanvas *canvas)
{
    for (JElement *&slot : ElementSlots)
        slot = 0;
    ElementSlots[SlotCancel] = new JButton(canvas, 0, PlaceOf(SlotCancel), ImageOf(SlotCancel), ImageOf(SlotCancel), CmdClose);
    ElementSlots[SlotInstall] = new JButton(canvas, 0, PlaceOf(SlotInstall), ImageOf(SlotInstall), ImageOf(SlotInstall), CmdInstall);
    ElementSlots[SlotFinish] = new JButton(canvas, 0, PlaceOf(SlotFinish), ImageOf(SlotFinish), ImageOf(SlotFinish), CmdClose);
    if (!ElementSlots[SlotCancel] || !ElementSlots[SlotInstall] || !ElementSlots[SlotFinish])
        return 0;
    SetShown(ElementSlots[SlotFinish], 0);
    // The faces are pictures: what they say, for screen readers.
    BufSet(ElementSlots[SlotCancel]->accName, ElementNameSize, "CANCEL");
    BufSet(ElementSlots[SlotInstall]->accName, ElementNameSize, "INSTALL");
    BufSet(ElementSlots[SlotFinish]->accName, ElementNameSize, "FINISH");
    ElementSlots[SlotInstall]->isDefault = 1; // Enter: IDOK
    ElementSlots[SlotFinish]->isDefault = 1;

    ElementSlots[SlotBadge32] = new JButton(canvas, "Install 32-bit version", PlaceOf(SlotBadge32), ImageOf(SlotBadge32), ImageOf(SlotBadge32), 0);
    ElementSlots[SlotBadge64] = new JButton(canvas, "Install 64-bit version", PlaceOf(SlotBadge64), ImageOf(SlotBadge64), ImageOf(SlotBadge64), 0);
    if (!ElementSlots[SlotBadge32] || !ElementSlots[SlotBadge64])
        return 0;
    SetShown(ElementSlots[SlotBadge32], 0);
    SetShown(ElementSlots[SlotBadge64], 0);
    BufSet(ElementSlots[SlotBadge32]->accName, ElementNameSize, "The 32-bit plug-in will be installed");
    BufSet(ElementSlots[SlotBadge64]->accName, ElementNameSize, "The 64-bit plug-in will be installed");

    ElementSlots[SlotLink] = new JAncor(canvas, "Visit kestovan.example", LinkPlace(), "www.kestovan.example", CmdLink);
    JButton *picture = new JButton(canvas, 0, PlaceOf(SlotFinishPicture), ImageOf(SlotFinishPicture), ImageOf(SlotFinishPicture), 1);
    ElementSlots[SlotFinishPicture] = picture;
    if (!ElementSlots[SlotLink] || !picture)
        return 0;
    picture->transparent = 1;
    picture->active = 0;
    picture->shown = 0;
    picture->accRole = ROLE_SYSTEM_STATICTEXT; // the picture's words
    picture->tabStop = 0;
    BufSet(picture->accName, ElementNameSize, "Installation complete. Please restart Image Editor.");
    BufSet(((JAncor *)ElementSlots[SlotLink])->address, LinkAddressSize, PRODUCT_HELP_PAGE);

    JSelector *plugin = new JSelector(canvas, "Select to install Lumivortex filter", PluginArea(), ArtId(128),
        PluginLabelOffset(), "Lumivortex plug-in", 0, -3, CmdSelector, JSEL_TRANSPARENT, "Lumivortex");
    ElementSlots[SlotFirstSelector] = plugin;
    if (!plugin)
        return 0;
    plugin->value = 2; // ticked
    return 1;
}

// Moves every element to its place at the canvas's scale, with the pictures of its set.
static void PlaceElements()
{
    for (const ElementPlace &place : ElementPlaces)
        Button(place.slot)->Place(PlaceOf(place.slot), ImageOf(place.slot), ImageOf(place.slot));
    ((JAncor *)ElementSlots[SlotLink])->Place(LinkPlace());
    Selector(SlotFirstSelector)->Place(PluginArea(), ArtId(128), PluginLabelOffset());
}

static int BaseTextLeft;  // TextLeft at 96 DPI; set at start-up
static int BasePromptTop; // PromptTop at 96 DPI; set at start-up

// The text the canvas draws: the prompt line and the hint line, at the canvas's scale.
static void PlaceTexts()
{
    JCanvas *canvas = MainPainter->canvas;
    TextLeft = Px(BaseTextLeft);
    PromptTop = Px(BasePromptTop + 4) - 4; // the line at its scaled place; PromptTop stays 4 above it
    const int listWidth = BaseWidth - 2 * LayoutMargin - 3;
    SetRect(&canvas->hintRect, TextLeft, Px(BaseHeight - 19), Px(listWidth + LayoutMargin - 130), Px(BaseHeight - 19 + 20));
}

static void FillFolderBrowseInfo(HWND window)
{
    ZeroMemory(&FolderBrowseInfo, sizeof FolderBrowseInfo);
    FolderBrowseInfo.hwndOwner = window;
    FolderBrowseInfo.pszDisplayName = ScratchPath;
    FolderBrowseInfo.lpszTitle = "Please Select Your Plug-Ins Folder";
    FolderBrowseInfo.ulFlags = BIF_RETURNONLYFSDIRS;
}

static void FillFolderList(HWND window)
{
    HWND list = FolderList(window);
    int added = 0;
    for (int i = 0; i < MaxFolders && CandidateList[i].path[0]; i++) {
        if (!ListEntryOf(&CandidateList[i], ScratchPath, sizeof ScratchPath))
            continue;
        SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)ScratchPath);
        added++;
    }
    SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)BrowseEntry);
    BrowseIndex = added;
    BrowsedFolderListed = 0;
}

// Lists the folder in ScratchPath just before the BROWSE entry, in place of one browsed before, and selects it.
static void ListBrowsedFolder(HWND list)
{
    if (BrowsedFolderListed)
        SendMessageA(list, CB_DELETESTRING, (WPARAM)BrowseIndex, 0);
    SendMessageA(list, CB_INSERTSTRING, (WPARAM)BrowseIndex, (LPARAM)ScratchPath);
    SendMessageA(list, CB_SETCURSEL, (WPARAM)BrowseIndex, 0);
    BrowsedFolderListed = 1;
}

// Sizes the window so that its client area is W x H, keeping its centre.
static void SizeAndCentre(HWND window, int W, int H)
{
    RECT wr, cr;
    GetWindowRect(window, &wr);
    GetClientRect(window, &cr);
    int fw = wr.right - wr.left - cr.right;
    int fh = wr.bottom - wr.top - cr.bottom;
    MoveWindow(window, (wr.left + wr.right - W - fw) / 2, (wr.top + wr.bottom - H - fh) / 2, W + fw, H + fh, TRUE);
}

// Readers hear each focus move among the elements; the folder list's own focus the system tells.
static void TellReadersOfFocus(HWND window, JElement *element)
{
    NotifyElement(window, EVENT_OBJECT_FOCUS, element);
}

static INT_PTR OnInitDialog(HWND window)
{
    InstallDone = 0;
    JCanvas *canvas = MainPainter->canvas;
    const int dpi = WindowDpi(window);
    ChooseArtSet(dpi);
    // The dialog manager scaled the dialog's font for the DPI the window opened at; the folder
    // list keeps it unless the layout is for another DPI (between two sets).
    DialogFontDpi = dpi;
    HFONT dialogFont = (HFONT)SendMessageA(window, WM_GETFONT, 0, 0);
    if (!dialogFont || !GetObjectA(dialogFont, sizeof DialogFont, &DialogFont))
        DialogFontDpi = 0;
    // We lay the window out ourselves, on WM_DPICHANGED too (Windows 10 1703 on).
    HMODULE user = GetModuleHandleA("user32.dll");
    SetDialogDpiChangeBehaviorFn noScaling =
        user ? (SetDialogDpiChangeBehaviorFn)(void *)GetProcAddress(user, "SetDialogDpiChangeBehavior") : NULL;
    if (noScaling)
        noScaling(window, 1, 1); // DDC_DISABLE_ALL
    canvas->windowDC = GetDC(window);
    RECT firstHint = {0, 0, 100, 20};
    AttachWindow(window, ArtId(222), (WORD)ArtId(120), &firstHint);
    HintColor = 0xFFFFFF;

    BaseTextLeft = TextLeft + LayoutMargin;
    BasePromptTop = PromptTop + BaseHeight - ListTopFromBottom;
    PlaceTexts();

    int created = CreateElements(canvas);
    if (!created) {
        ReleaseDC(window, canvas->windowDC);
        canvas->windowDC = 0;
        EndDialog(window, -1); // the entry reports it
        return FALSE;
    }
    FillFolderBrowseInfo(window);
    ScanHostFolders();
    FillFolderList(window);
    SendMessageA(FolderList(window), CB_SETCURSEL, 0, 0);
    // A folder given on the command line (/D=) is chosen as if browsed; it is made at INSTALL when missing.
    if (GivenFolder[0] && BufSet(ScratchPath, sizeof ScratchPath, GivenFolder) &&
        AddTrailingBackslash(ScratchPath, sizeof ScratchPath))
        ListBrowsedFolder(FolderList(window));
    DescribeFolderList(window);
    RingFolderList(window);
    WatchFocus(TellReadersOfFocus);
    SendMessageA(GetDlgItem(window, IDC_FOCUSSINK), BM_CLICK, 0, 0);
    ReadChosenFolder(window);
    UpdateBitnessBadges(); // both badges are hidden here, so this is the first state

    ReleaseDC(window, canvas->windowDC);
    canvas->windowDC = 0;
    if (canvas->dpi != dpi)
        ScaleListFont(window);
    PlaceFolderList(window);
    SizeAndCentre(window, Px(BaseWidth), Px(BaseHeight));
    FocusFirstElement(window); // its cue hidden until a key is used, unless the user always wants cues
    return FALSE; // no default focus
}

// ---- events

static void BrowseForFolder(HWND window)
{
    HWND list = FolderList(window);
    if (!BrowseForFolderPath(&FolderBrowseInfo, ScratchPath, sizeof ScratchPath) ||
        !AddTrailingBackslash(ScratchPath, sizeof ScratchPath) || !SetCurrentDirectoryA(ScratchPath)) {
        SendMessageA(list, CB_SETCURSEL, 0, 0);
        return;
    }
    ListBrowsedFolder(list);
}

static void OnFolderSelected(HWND window)
{
    LRESULT index = SendMessageA(FolderList(window), CB_GETCURSEL, 0, 0);
    if (index == BrowseIndex + BrowsedFolderListed)
        BrowseForFolder(window);
    ReadChosenFolder(window);
    UpdateBitnessBadges();
}

// Names each file of the install with what became of it, and what to do; notRegistered (or
// NULL) says why Apps & Features cannot remove what was installed.
static void ShowInstallReport(HWND window, const char *notRegistered)
{
    char text[4096];
    ComposeInstallReport(text, sizeof text, ChosenFolder, PayloadRecords, PayloadRecordCount);
    if (notRegistered) {
        char note[1024];
        ComposeNotRegisteredNote(note, sizeof note, ChosenFolder, notRegistered, 1);
        BufAppend(text, sizeof text, note);
    }
    MessageBoxA(window, text, "Lumivortex Setup", MB_OK | MB_ICONWARNING);
}

// Says why the chosen folder could not be used, and what to do.
static void ShowFolderReport(HWND window)
{
    char text[2048];
    ComposeFolderReport(text, sizeof text, ChosenFolder, InstallFolderProblem, InstallFolderError);
    MessageBoxA(window, text, "Lumivortex Setup", MB_OK | MB_ICONWARNING);
}

static HWND QuestionOwner; // the main window while it installs: the owner of the question below

// Asks whether a newer module already in ChosenFolder may be replaced; No (the default) keeps it.
static int AskReplaceNewer(const char *fileName, const char *found, const char *ours)
{
    char text[1024];
    ComposeNewerQuestion(text, sizeof text, ChosenFolder, fileName, found, ours);
    int yes = MessageBoxA(QuestionOwner, text, "Lumivortex Setup", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    LogLine("Asked whether to replace the newer ", fileName, yes ? ": Yes" : ": No");
    return yes;
}


static int InstallRunning; // 1 while RunInstallAction works, its report boxes included; set and cleared there

int WindowTakesInput(HWND window)
{
    return !InstallRunning && IsWindowEnabled(window);
}

// The install proper: RunInstallAction without its guard.
static void InstallChosenPlugins(HWND window)
{
    if (!ElementSlots[SlotInstall]->shown || SumOfSelectorValues() == 0)
        return;
    ReadChosenFolder(window);
    LogLine("Folder chosen in the window: ", ChosenFolder);
    QuestionOwner = window;
    AskToReplaceNewer = AskReplaceNewer;
    const char *unticked[SlotLastSelector - SlotFirstSelector + 1];
    int count = 0;
    for (int slot = SlotFirstSelector; slot <= SlotLastSelector; slot++)
        if (ElementSlots[slot] && Selector(slot)->value == 0)
            unticked[count++] = Selector(slot)->name;
    int result = InstallIntoFolder(unticked, count);
    if (result == INSTALL_FOLDER_UNUSABLE) {
        // The BROWSE entry of a list that found no folder names none: nothing was chosen
        // yet, so there is nothing to explain. Any real folder gets its reason.
        if (lstrcmpA(ChosenFolder, BrowseEntry) != 0)
            ShowFolderReport(window);
        return; // the user may choose another folder
    }
    // Whatever was installed gets its Apps & Features entry, so it can be removed again.
    char why[512];
    int registered = RegisterInstall(ChosenFolder, why, sizeof why) == 0;
    if (result == INSTALL_INCOMPLETE) {
        // Never claim success for a plug-in that is not there: the window stays
        // on the choosing screen, so the user can put things right and try again.
        ShowInstallReport(window, registered ? NULL : why);
        return;
    }
    if (!registered) {
        char note[1024];
        ComposeNotRegisteredNote(note, sizeof note, ChosenFolder, why, 0);
        MessageBoxA(window, note, "Lumivortex Setup", MB_OK | MB_ICONWARNING);
    }
    EnterFinishedState(window);
}

void RunInstallAction(HWND window)
{
    // A report box's message loop delivers what was queued or sent meanwhile (a second click, a
    // screen reader's press): none of it may start a second install over the first.
    if (InstallRunning)
        return;
    InstallRunning = 1;
    InstallChosenPlugins(window);
    InstallRunning = 0;
}

void EnterFinishedState(HWND window)
{
    InstallDone = 1;
    for (int slot = 0; slot <= SlotLastSelector; slot++) {
        if (ElementSlots[slot]) {
            ElementSlots[slot]->active = 0;
            ElementSlots[slot]->shown = 0;
        }
    }
    ElementSlots[SlotLink]->active = 1;
    ElementSlots[SlotLink]->shown = 1;
    ElementSlots[SlotFinish]->active = 1;
    ElementSlots[SlotFinish]->shown = 1;
    ElementSlots[SlotFinishPicture]->shown = 1;
    PlaceFolderList(window); // out of sight
    // The old font stays alive: the back buffer still has it selected, and a
    // font must not be deleted while a device context uses it.
    NormalFont = MakeFont(Px(16), 0);
    InvalidateRect(window, NULL, TRUE);
    NotifyScreenChanged(window); // readers announce the new screen
    FocusFinishButton(window);
}

static void RecountSelectors(HWND window)
{
    JElement *install = ElementSlots[SlotInstall];
    int wasShown = install->shown;
    if (SumOfSelectorValues() == 0) {
        if (install->shown)
            SetShown(install, 0);
        InvalidateRect(window, &Button(SlotInstall)->rect, TRUE);
    } else if (!install->shown) {
        SetShown(install, 1);
    }
    for (int slot = SlotFirstSelector; slot <= SlotLastSelector; slot++)
        if (ElementSlots[slot])
            NotifyElement(window, EVENT_OBJECT_STATECHANGE, ElementSlots[slot]);
    if (install->shown != wasShown)
        NotifyElement(window, EVENT_OBJECT_STATECHANGE, install); // available or not
    KeepFocusUsable(window);
}

static INT_PTR OnNotify(HWND window, WPARAM command)
{
    if (!WindowTakesInput(window)) // posted before, or by a stray message: the window does nothing now
        return FALSE;
    switch (command) {
    case CmdClose: SendMessageA(window, WM_COMMAND, IDCANCEL, 0); break;
    case CmdInstall: SendMessageA(window, WM_COMMAND, IDOK, 0); break;
    case CmdLink: OpenWebPage(window, PRODUCT_HELP_PAGE); break;
    case CmdSelector: RecountSelectors(window); break;
    default: break; // CmdHelp and unknown commands do nothing
    }
    return FALSE;
}

static INT_PTR OnCommand(HWND window, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDOK:
        if (!WindowTakesInput(window))
            return FALSE;
        if (InstallDone) {
            EndDialog(window, 0);
            return TRUE;
        }
        RunInstallAction(window);
        return FALSE;
    case IDCANCEL:
        if (!WindowTakesInput(window)) // the setup does not end under its own report
            return FALSE;
        EndDialog(window, 0);
        return TRUE;
    case IDC_FOLDERLIST:
        if (HIWORD(wParam) == CBN_SETFOCUS)
            FocusListed(window);
        if (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_SELENDCANCEL)
            FocusAfterListChoice(window); // a mouse user's focus leaves the list; a keyboard user's stays
        if (HIWORD(wParam) == CBN_SELCHANGE)
            OnFolderSelected(window);
        return FALSE;
    default:
        return FALSE;
    }
}

// The window moved to a monitor of another scale (or the user changed it): everything is laid out
// for the new DPI, pictures included, at the place Windows suggests.
static INT_PTR OnDpiChanged(HWND window, WPARAM wParam, LPARAM lParam)
{
    const RECT *suggested = (const RECT *)lParam;
    JCanvas *canvas = MainPainter->canvas;
    ChooseArtSet(HIWORD(wParam) ? HIWORD(wParam) : LOWORD(wParam)); // Y then X DPI; the same on Windows
    // The client area is the window (no frame): its size for the new DPI, at the suggested corner.
    SetWindowPos(window, NULL, suggested->left, suggested->top, Px(BaseWidth), Px(BaseHeight),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ScaleCanvas(window, canvas->dpi, canvas->artDpi, ArtId(222), (WORD)ArtId(120));
    if (InstallDone) { // the finish screen's larger text
        HFONT made = NormalFont;
        NormalFont = MakeFont(Px(16), 0);
        SelectObject(canvas->backDC, NormalFont);
        DeleteObject(made);
    }
    PlaceTexts();
    PlaceElements();
    ScaleListFont(window);
    PlaceFolderList(window);
    InvalidateRect(window, NULL, TRUE);
    return TRUE;
}

static INT_PTR OnPaint()
{
    BeginCanvasPaint(MainPainter);
    PaintElements(MainPainter);
    if (!InstallDone)
        DrawCanvasText(PromptText, PromptTop + 4);
    EndCanvasPaint(MainPainter);
    return FALSE;
}

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A click queued or posted while the window is disabled reaches no element.
    int consumed = WindowTakesInput(window) ? DispatchMouse(MainPainter, window, message, wParam, lParam) : 0;
    if (message == WM_MOUSEMOVE)
        NotifyHintLine(window);
    if (consumed)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(window);
    case WM_COMMAND: return OnCommand(window, wParam);
    case WM_JNOTIFY: return OnNotify(window, wParam);
    case WM_PAINT: return OnPaint();
    case WM_HELP: SendMessageA(window, WM_JNOTIFY, CmdHelp, 0); return FALSE;
    case WM_DPICHANGED: return OnDpiChanged(window, wParam, lParam);
    // The keyboard (keyboard.cpp) and screen readers (accessible.cpp).
    case WM_NEXTDLGCTL: return OnNextDlgCtl(window, wParam, lParam);
    case WM_GETDLGCODE: return OnGetDlgCode(window, lParam);
    case WM_KEYDOWN: return OnKeyDown(window, wParam, lParam);
    case WM_SETFOCUS: return OnDialogSetFocus(window);
    case WM_ACTIVATE: return OnActivate(window, wParam);
    case WM_UPDATEUISTATE: return OnUpdateUIState(window, wParam);
    case WM_CHANGEUISTATE: return OnChangeUIState(window, wParam);
    case WM_GETOBJECT: return AnswerGetObject(window, wParam, lParam);
    default: return FALSE;
    }
}
