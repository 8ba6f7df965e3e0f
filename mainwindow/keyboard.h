// The main window by keyboard: a focus ring through the folder list and the elements shown and
// usable (Tab, Shift+Tab), Space and Enter on the focused element, and its focus cue, which shows
// once the user works by keyboard (the window's UISF_HIDEFOCUS state), or from the start when the
// user always wants cues (SPI_GETKEYBOARDCUES).
// Tab reaches the ring as a key: the dialog and the folder list ask the dialog manager for it
// (DLGC_WANTTAB), which Windows and Wine both honour; no other tab stop is left to the manager.
#pragma once

#include <windows.h>

class JElement;

// Takes what to do when an element takes the keyboard focus (the main window tells readers); the
// folder list's own focus is told by the system.
typedef void (*FocusListener)(HWND window, JElement *element);
void WatchFocus(FocusListener listener);

// Gives element the keyboard focus (the window holds the system focus for it) and tells the listener.
void FocusElement(HWND window, JElement *element);

// Gives the folder list the keyboard focus, through the dialog manager.
void FocusFolderList(HWND window);

// Start-up: the focus to INSTALL, the default button; its cue hidden until a key is used, unless
// the user always wants cues.
void FocusFirstElement(HWND window);

// Makes the folder list hand Tab and Shift+Tab to the ring while it is closed (a subclass).
void RingFolderList(HWND window);

// The finish screen: the focus to FINISH.
void FocusFinishButton(HWND window);

// After a choice in the folder list: a mouse user's focus leaves the list for the element that
// had it (the list would otherwise show its focused look); a keyboard user's stays.
void FocusAfterListChoice(HWND window);

// The folder list took the focus (CBN_SETFOCUS, by keyboard or mouse): no element has it now.
void FocusListed(HWND window);

// Moves the focus to the check box when the focused element stopped being usable (INSTALL hidden).
void KeepFocusUsable(HWND window);

// Dialog messages of the keyboard; each returns the dialog procedure's result.
INT_PTR OnNextDlgCtl(HWND window, WPARAM wParam, LPARAM lParam); // next or previous stop (wParam), or a given control
INT_PTR OnGetDlgCode(HWND window, LPARAM lParam);                // which keys the focused element wants
INT_PTR OnKeyDown(HWND window, WPARAM key, LPARAM lParam);       // Tab; Space and Enter on the focused element
INT_PTR OnDialogSetFocus(HWND window);                           // keeps the focus on the element that has it
INT_PTR OnActivate(HWND window, WPARAM wParam);                  // back from the report or the browser
INT_PTR OnUpdateUIState(HWND window, WPARAM wParam);             // shows or hides the focus cue
INT_PTR OnChangeUIState(HWND window, WPARAM wParam);             // UIS_INITIALIZE: the cue as the setting says
