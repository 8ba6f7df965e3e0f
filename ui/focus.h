// The keyboard focus among a canvas's elements and its cue: a dotted rectangle one pixel
// around the focused element, shown only once the user works by keyboard.
#pragma once

#include "ui/canvas.h"

// Moves the keyboard focus to element (NULL: to none of them): erases the old cue, draws the new.
void SetFocusElement(JCanvas *canvas, JElement *element);

// Shows (1) or hides (0) the cues of canvas, as the window's UISF_HIDEFOCUS state says; redraws at once.
void ShowFocusCues(JCanvas *canvas, int show);

// The rectangle of element's cue: its bounds grown by one pixel on every side.
void FocusCueRect(JElement *element, RECT *cue);

// Draws the cue of canvas's focused element on dc when cues show and the element is shown. The cue is
// composed over restored background in the back buffer, so drawing it again changes nothing.
void DrawFocusCue(JCanvas *canvas, HDC dc);
