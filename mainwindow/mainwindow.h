// The main window: the modal dialog MAIN that ties discovery, the toolkit and the install action together.
#pragma once

#include <windows.h>

class JElement;

enum {
    SlotCancel = 0,
    SlotInstall = 1,
    SlotFinish = 2,
    SlotLink = 3,
    SlotFinishPicture = 4,
    SlotBadge32 = 5,
    SlotBadge64 = 6,
    SlotFirstSelector = 7,
    SlotLastSelector = 18,
    ElementSlotCount = 20
};

enum {
    IDC_FOLDERLIST = 1033, // the drop-down folder list
    IDC_FOCUSSINK = 1034,  // invisible button that takes the keyboard focus off the list at start-up
    IDC_LISTLABEL = 1035   // invisible label naming the folder list for accessibility
};

extern JElement *ElementSlots[ElementSlotCount]; // the window's elements by fixed slot; filled at start-up
extern const int ElementOrder[];                 // slots in reading order, which is also the keyboard's (after the list)
extern const int ElementOrderCount;              // entries of ElementOrder
extern int LayoutMargin;                         // left margin of the list; 16
extern int PromptTop;                            // y of the prompt line minus 4; list top - 26 after start-up
extern const char PromptText[];                  // the prompt line above the folder list; also the list's name

// The dialog procedure of MAIN.
INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the "32"/"64" badges for the payload kinds ChosenFolder will get.
void UpdateBitnessBadges();

// IDOK in the choosing phase: installs into the selected folder and shows the finish screen;
// nothing while an install runs already.
void RunInstallAction(HWND window);

// 0 while the window is disabled (the install report, the folder browser) or an install runs:
// then nothing acts on it, whoever asks (a click, a key, a screen reader).
int WindowTakesInput(HWND window);

// Switches the window to its finish screen.
void EnterFinishedState(HWND window);
