// What screen readers read of the main window (Microsoft Active Accessibility): its client area
// as an accessible object whose children are what the window shows now, in reading order, and
// the folder list named by its prompt. oleacc.dll is loaded from the system folder only when a
// reader first asks (WM_GETOBJECT), so nothing of it costs start-up time.
#pragma once

#include <windows.h>

class JElement;

// Answers the main window's WM_GETOBJECT: for OBJID_CLIENT the window's accessible object,
// through DWLP_MSGRESULT. Returns the dialog procedure's result (TRUE when answered).
INT_PTR AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam);

// Makes the folder list answer its own WM_GETOBJECT with its prompt as name and the role of a
// combo box (what Windows takes from the hidden label before it, and Wine 8 does not).
void DescribeFolderList(HWND window);

// The child id that readers see element under now; 0 when it is not listed.
long AccChildId(HWND window, JElement *element);

// Tells readers of event (EVENT_OBJECT_FOCUS, _STATECHANGE, ...) on element; nothing when it is not listed.
void NotifyElement(HWND window, DWORD event, JElement *element);

// Tells readers when the hint line shows another text (a name change) or clears; call after
// every mouse message.
void NotifyHintLine(HWND window);

// Tells readers that the window now shows another set of children (the finish screen).
void NotifyScreenChanged(HWND window);
