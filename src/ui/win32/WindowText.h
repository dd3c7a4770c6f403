#pragma once
// Texts between the page logic and the controls: the logic ends lines with a line feed, the
// instrument with carriage returns or both, while an edit control needs CR LF and a text with
// a zero byte would end early. Setting a control's text only when it differs keeps the sheet
// from flickering when it is redrawn on every wait of the port.

#include <windows.h>

#include <string>

// Every line end (LF, CR or CR LF) as CR LF; other control bytes but the tab shown as '.'.
std::string ToWindowText(const std::string& strText);

// The control's text; empty for a missing control.
std::string GetControlText(HWND hDialog, int nId);

// Sets the control's text (after ToWindowText) unless it already shows it.
void SetControlText(HWND hDialog, int nId, const std::string& strText);

// Enables or shows the control only when its state differs.
void EnableControl(HWND hDialog, int nId, bool bEnable);
void ShowControl(HWND hDialog, int nId, bool bShow);
