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

// The font a dialog of another process draws its controls in: the templates' face ("MS Shell
// Dlg") at the size whose height matches the dialog's base units, found from the dialog's
// client area and its template size in dialog units (a font handle does not cross processes).
HFONT MatchDialogFont(HWND hDialog, int nTemplateCx, int nTemplateCy);
// The font of message boxes.
HFONT MessageBoxFont();

// The controls of a dialog whose text does not fit their client area in the given font, each
// named with its identifier and text. Labels, buttons and static texts are measured (wrapped
// where the control wraps); lists, edit boxes and pictures scroll or have no text and are left
// out.
std::vector<std::string> CutOffTexts(HWND hDialog, HFONT hFont);
