#include "mainwindow/keyboard.h"

#include <oleacc.h> // the roles elements answer with

#include "core/state.h"
#include "mainwindow/mainwindow.h"
#include "ui/canvas.h"
#include "ui/elements.h"
#include "ui/focus.h"

static JCanvas *Canvas()
{
    return MainPainter->canvas;
}

static HWND FolderListOf(HWND window)
{
    return GetDlgItem(window, IDC_FOLDERLIST);
}

// The ring: stop 0 is the folder list, stop i the element in slot ElementOrder[i - 1]; a stop
// counts while it is shown and usable.
static int RingStops()
{
    return ElementOrderCount + 1;
}

static int SlotOfStop(int i)
{
    return i == 0 ? -1 : ElementOrder[i - 1];
}

// Whether the folder list (slot -1) or the element in slot can take the focus now.
static int Usable(HWND window, int slot)
{
    if (slot < 0) {
        HWND list = FolderListOf(window);
        return !InstallDone && list && IsWindowVisible(list) && IsWindowEnabled(list);
    }
    JElement *element = ElementSlots[slot];
    return element && element->shown && element->active && element->tabStop;
}

// Where the focus is in the ring: the list when it holds the system focus, else the focused
// element's stop; -1 when neither.
static int CurrentStop(HWND window)
{
    HWND focused = GetFocus();
    HWND list = FolderListOf(window);
    if (focused && (focused == list || IsChild(list, focused)))
        return 0;
    for (int i = 1; i < RingStops(); i++)
        if (Canvas()->focus && ElementSlots[SlotOfStop(i)] == Canvas()->focus)
            return i;
    return -1;
}

static void FocusStop(HWND window, int i)
{
    if (SlotOfStop(i) < 0)
        FocusFolderList(window);
    else
        FocusElement(window, ElementSlots[SlotOfStop(i)]);
}

// The next usable stop after (or before) the current one, round the ring.
static void MoveFocus(HWND window, int backwards)
{
    const int stops = RingStops();
    int from = CurrentStop(window);
    if (from < 0) // nowhere yet: Tab starts at the beginning, Shift+Tab at the end
        from = backwards ? 0 : stops - 1;
    for (int step = 1; step <= stops; step++) {
        int i = backwards ? (from - step + stops) % stops : (from + step) % stops;
        if (Usable(window, SlotOfStop(i))) {
            FocusStop(window, i);
            return;
        }
    }
}

static int KeysUsed; // 1 once the user works the window by keyboard; 0 again when the system hides cues (UIS_SET)

// Whether the user asked to see focus cues at all times (an accessibility setting; off by default on Windows).
static int CuesAlwaysShown()
{
    BOOL on = FALSE;
    return SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &on, 0) && on;
}

// The cue shows when the user always wants cues, or works by keyboard; a mouse user sees none.
static void UpdateFocusCues()
{
    ShowFocusCues(Canvas(), CuesAlwaysShown() || KeysUsed);
}

// Keys are in use: the window shows focus cues from now on, as Windows' own rule has it.
static void ShowCuesForKeyboard(HWND window)
{
    if (KeysUsed)
        return;
    KeysUsed = 1;
    SendMessageA(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    UpdateFocusCues(); // also when the system sent no WM_UPDATEUISTATE (state unchanged)
}

// Tab (Shift+Tab: backwards) from wherever the focus is in the ring.
static void TabKey(HWND window)
{
    ShowCuesForKeyboard(window);
    MoveFocus(window, GetKeyState(VK_SHIFT) < 0);
}

static JElement *LastElement; // the element that had the focus last; where a mouse user's focus returns from the list
static FocusListener Listener; // told of each element that takes the focus; set by WatchFocus

void WatchFocus(FocusListener listener)
{
    Listener = listener;
}

static void TellFocus(HWND window, JElement *element)
{
    if (Listener)
        Listener(window, element);
}

void FocusElement(HWND window, JElement *element)
{
    LastElement = element;
    // The dialog itself holds the system focus for an element; the element draws the cue.
    if (GetFocus() != window) {
        SetFocusElement(Canvas(), element); // first, so that WM_SETFOCUS finds it
        SetFocus(window);
    }
    SetFocusElement(Canvas(), element);
    TellFocus(window, element);
}

void FocusFolderList(HWND window)
{
    SetFocusElement(Canvas(), NULL);
    SendMessageA(window, WM_NEXTDLGCTL, (WPARAM)FolderListOf(window), TRUE);
}

void FocusFirstElement(HWND window)
{
    KeysUsed = 0;
    UpdateFocusCues();
    if (Usable(window, SlotInstall))
        FocusElement(window, ElementSlots[SlotInstall]);
}

void FocusFinishButton(HWND window)
{
    FocusElement(window, ElementSlots[SlotFinish]);
}

void FocusListed(HWND)
{
    SetFocusElement(Canvas(), NULL); // the list shows its own focus
}

void FocusAfterListChoice(HWND window)
{
    if (Canvas()->focusCues)
        return;
    // Back to the element that had the focus, else to the first element of the ring after the list.
    JElement *element = LastElement;
    if (!element || !element->shown || !element->active) {
        element = NULL;
        for (int i = 1; i < RingStops() && !element; i++)
            if (Usable(window, SlotOfStop(i)))
                element = ElementSlots[SlotOfStop(i)];
    }
    if (element)
        FocusElement(window, element);
}

void KeepFocusUsable(HWND window)
{
    JElement *element = Canvas()->focus;
    if (!element || (element->shown && element->active))
        return;
    // INSTALL went because a check box was unticked: the focus goes to the check boxes, where
    // Enter stays harmless, never on to CANCEL, where a mouse user's Enter would end the setup.
    for (int slot = SlotFirstSelector; slot <= SlotLastSelector; slot++) {
        if (Usable(window, slot)) {
            FocusElement(window, ElementSlots[slot]);
            return;
        }
    }
    MoveFocus(window, 0);
}

INT_PTR OnNextDlgCtl(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(lParam)) // a given control: the dialog manager does it
        return FALSE;
    // The next or previous stop: what the message asks for, in this window's ring.
    ShowCuesForKeyboard(window);
    MoveFocus(window, wParam != 0);
    SetWindowLongPtrA(window, DWLP_MSGRESULT, 0);
    return TRUE;
}

static WNDPROC ListKeyProc; // the folder list's window procedure under our keyboard subclass

// The folder list asks the dialog manager for Tab and hands it to the ring, as the window does
// for an element; an open list keeps the manager's own Tab.
static LRESULT CALLBACK FolderListKeys(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE: {
        LRESULT code = CallWindowProcA(ListKeyProc, list, message, wParam, lParam);
        return SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0) ? code : code | DLGC_WANTTAB;
    }
    case WM_KEYDOWN:
        if (wParam == VK_TAB && !SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0)) {
            if (WindowTakesInput(GetParent(list)))
                TabKey(GetParent(list));
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == '\t') // the Tab key's character: it was the ring's, the list must not search for it
            return 0;
        break;
    default: break;
    }
    return CallWindowProcA(ListKeyProc, list, message, wParam, lParam);
}

void RingFolderList(HWND window)
{
    HWND list = FolderListOf(window);
    if (list && !ListKeyProc)
        ListKeyProc = (WNDPROC)SetWindowLongPtrA(list, GWLP_WNDPROC, (LONG_PTR)FolderListKeys);
}

// Enter presses a focused button or link; on the check box it stays the dialog's IDOK (INSTALL).
static int WantsEnter(JElement *element)
{
    return element->accRole == ROLE_SYSTEM_PUSHBUTTON || element->accRole == ROLE_SYSTEM_LINK;
}

INT_PTR OnGetDlgCode(HWND window, LPARAM lParam)
{
    JElement *element = Canvas()->focus;
    if (!element || GetFocus() != window)
        return FALSE;
    // Arrows would let the dialog manager move the focus to the list behind our back. Tab comes
    // here as a key: Windows' dialog manager would otherwise pass to the next tab stop, the list.
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTTAB;
    const MSG *msg = (const MSG *)lParam;
    if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)) {
        if (msg->wParam == VK_SPACE || (msg->wParam == VK_RETURN && WantsEnter(element)))
            code |= DLGC_WANTMESSAGE;
    }
    SetWindowLongPtrA(window, DWLP_MSGRESULT, code);
    return TRUE;
}

INT_PTR OnKeyDown(HWND window, WPARAM key, LPARAM lParam)
{
    JElement *element = Canvas()->focus;
    if (!element || GetFocus() != window || !WindowTakesInput(window))
        return FALSE;
    if (key == VK_TAB) {
        TabKey(window);
        return FALSE;
    }
    if (lParam & 0x40000000) // held down: one press only
        return FALSE;
    if (key == VK_SPACE || (key == VK_RETURN && WantsEnter(element))) {
        ShowCuesForKeyboard(window);
        element->Activate(window); // the same notification a click posts
    }
    return FALSE;
}

INT_PTR OnDialogSetFocus(HWND window)
{
    // The dialog manager would hand the focus on to the first control (the list).
    if (!Canvas()->focus)
        return FALSE;
    SetWindowLongPtrA(window, DWLP_MSGRESULT, 0);
    return TRUE;
}

INT_PTR OnActivate(HWND window, WPARAM wParam)
{
    JElement *element = Canvas()->focus;
    if (LOWORD(wParam) == WA_INACTIVE || !element)
        return FALSE; // the dialog manager gives the list its focus back
    // Back from the install report (or any other window): the element keeps the focus.
    SetFocus(window);
    TellFocus(window, element);
    SetWindowLongPtrA(window, DWLP_MSGRESULT, 0);
    return TRUE;
}

INT_PTR OnUpdateUIState(HWND, WPARAM wParam)
{
    if (LOWORD(wParam) == UIS_INITIALIZE) {
        UpdateFocusCues();
    } else if (HIWORD(wParam) & UISF_HIDEFOCUS) {
        if (LOWORD(wParam) == UIS_SET)
            KeysUsed = 0; // the mouse is in use: the cue goes, unless the user always wants it
        else if (LOWORD(wParam) == UIS_CLEAR)
            KeysUsed = 1;
        UpdateFocusCues();
    }
    return FALSE;
}

INT_PTR OnChangeUIState(HWND window, WPARAM wParam)
{
    // The system's default handling may turn it into WM_UPDATEUISTATE (Windows) or not (Wine 8):
    // the setting is read here either way.
    if (LOWORD(wParam) == UIS_INITIALIZE)
        OnUpdateUIState(window, wParam);
    return FALSE;
}
