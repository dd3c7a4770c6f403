#pragma once
// Pictures of the wizard's windows and two checks on what the user sees: a picture that is not
// blank, and controls whose text fits them.

#include <windows.h>

#include <string>
#include <vector>

// Takes a picture of the window as it is on the screen and writes it as a 24-bit BMP file.
// Returns the number of distinct colours in it (0 when no picture could be taken): a drawn page
// has its text, its controls and its logo, a blank one a single face colour.
size_t SaveWindowPicture(HWND hWnd, const std::string& strPath);

// The controls of a dialog whose text does not fit their client area in the dialog's font
// (the templates' "MS Shell Dlg" at 8 points), each named with its identifier and text.
// Labels, buttons and static texts are measured (wrapped where the control wraps); lists,
// edit boxes and pictures scroll or have no text and are left out.
std::vector<std::string> CutOffTexts(HWND hDialog);
