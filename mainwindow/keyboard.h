// The main window by keyboard: a focus ring through the folder list and the elements shown and
// usable (Tab, Shift+Tab), Space and Enter on the focused element, and its focus cue, which shows
// only once the user works by keyboard (the window's UISF_HIDEFOCUS state).
#pragma once

#include <windows.h>

class JElement;

// Gives element the keyboard focus (the window holds the system focus for it) and tells readers.
void FocusElement(HWND window, JElement *element);

// Gives the folder list the keyboard focus, through the dialog manager.
void FocusFolderList(HWND window);

// Start-up: the focus to INSTALL, the default button, its cue hidden until a key is used.
void FocusFirstElement(HWND window);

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
INT_PTR OnNextDlgCtl(HWND window, WPARAM wParam, LPARAM lParam); // Tab / Shift+Tab from the dialog manager
INT_PTR OnGetDlgCode(HWND window, LPARAM lParam);                // which keys the focused element wants
INT_PTR OnKeyDown(HWND window, WPARAM key, LPARAM lParam);       // Space and Enter on the focused element
INT_PTR OnDialogSetFocus(HWND window);                           // keeps the focus on the element that has it
INT_PTR OnActivate(HWND window, WPARAM wParam);                  // back from the report or the browser
INT_PTR OnUpdateUIState(HWND window, WPARAM wParam);             // shows or hides the focus cue
