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

// ---- start-up

static int CreateElements(JCanvas *canvas, int W, int H)
{
    for (JElement *&slot : ElementSlots)
        slot = 0;
    ElementSlots[SlotCancel] = new JButton(canvas, 0, MakeRect(W - 63, H - 21, 0, 0), 203, 203, CmdClose);
    ElementSlots[SlotInstall] = new JButton(canvas, 0, MakeRect(W - 125, H - 21, 0, 0), 219, 219, CmdInstall);
    ElementSlots[SlotFinish] = new JButton(canvas, 0, MakeRect(W - 65, H - 21, 0, 0), 220, 220, CmdClose);
    if (!ElementSlots[SlotCancel] || !ElementSlots[SlotInstall] || !ElementSlots[SlotFinish])
        return 0;
    SetShown(ElementSlots[SlotFinish], 0);
    // The faces are pictures: what they say, for screen readers.
    BufSet(ElementSlots[SlotCancel]->accName, ElementNameSize, "CANCEL");
    BufSet(ElementSlots[SlotInstall]->accName, ElementNameSize, "INSTALL");
    BufSet(ElementSlots[SlotFinish]->accName, ElementNameSize, "FINISH");
    ElementSlots[SlotInstall]->isDefault = 1; // Enter: IDOK
    ElementSlots[SlotFinish]->isDefault = 1;

    // The badges sit right of the prompt line, from the base point (290, 238).
    ElementSlots[SlotBadge32] = new JButton(canvas, "Install 32-bit version", MakeRect(290 + 190, 238 - 2, 0, 0), 224, 224, 0);
    ElementSlots[SlotBadge64] = new JButton(canvas, "Install 64-bit version", MakeRect(290 + 220, 238 - 2, 0, 0), 225, 225, 0);
    if (!ElementSlots[SlotBadge32] || !ElementSlots[SlotBadge64])
        return 0;
    SetShown(ElementSlots[SlotBadge32], 0);
    SetShown(ElementSlots[SlotBadge64], 0);
    BufSet(ElementSlots[SlotBadge32]->accName, ElementNameSize, "The 32-bit plug-in will be installed");
    BufSet(ElementSlots[SlotBadge64]->accName, ElementNameSize, "The 64-bit plug-in will be installed");

    ElementSlots[SlotLink] = new JAncor(canvas, "Visit kestovan.example", MakeRect(458, 20, 0, 0), "www.kestovan.example", CmdLink);
    JButton *picture = new JButton(canvas, 0, MakeRect(0, 0, 0, 0), 213, 213, 1);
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

    RECT area = {290, 100, 310, 112}; // x, y, width, height: the selector adds the size itself
    JSelector *plugin = new JSelector(canvas, "Select to install Lumivortex filter", area, 128,
        PackLabelOffset(20, 0), "Lumivortex plug-in", 0, -3, CmdSelector, JSEL_TRANSPARENT, "Lumivortex");
    ElementSlots[SlotFirstSelector] = plugin;
    if (!plugin)
        return 0;
    plugin->value = 2; // ticked
    return 1;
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
    canvas->windowDC = GetDC(window);
    RECT firstHint = {0, 0, 100, 20};
    AttachWindow(window, 222, 120, &firstHint);
    HintColor = 0xFFFFFF;

    int W = canvas->background ? canvas->background->width : 600;
    int H = canvas->background ? canvas->background->height : 320;
    int listWidth = W - 2 * LayoutMargin - 3;
    int listTop = H - 60;
    TextLeft += LayoutMargin;
    PromptTop += listTop;
    SetRect(&canvas->hintRect, TextLeft, H - 19, listWidth + LayoutMargin - 130, H - 19 + 20);

    int created = CreateElements(canvas, W, H);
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
    MoveWindow(FolderList(window), LayoutMargin, listTop, listWidth, 10, TRUE);
    SizeAndCentre(window, W, H);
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
    MoveWindow(FolderList(window), LayoutMargin, 1000, 50, 10, TRUE); // out of sight
    // The old font stays alive: the back buffer still has it selected, and a
    // font must not be deleted while a device context uses it.
    NormalFont = MakeFont(16, 0);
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
