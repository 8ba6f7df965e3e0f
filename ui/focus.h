// The keyboard focus among a canvas's elements and whether its cue shows: a dotted rectangle one
// pixel around the focused element (drawn by the canvas), shown only once the user works by keyboard.
#pragma once

#include "ui/canvas.h"

// Moves the keyboard focus to element (NULL: to none of them): erases the old cue, draws the new.
void SetFocusElement(JCanvas *canvas, JElement *element);

// Shows (1) or hides (0) the cues of canvas, as the window's UISF_HIDEFOCUS state says; redraws at once.
void ShowFocusCues(JCanvas *canvas, int show);
