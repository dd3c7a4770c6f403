#pragma once
// The status line the configuration run writes (through the user-interface seam) belongs to the
// configuration page: the page keeps it, so that a front end that draws the page again shows
// the line the run wrote last.

#include <string>

class CFirmliftDlg;

// Hands the line to the configuration page when that is the sheet's current page.
void KeepConfigurationStatus(CFirmliftDlg& sheet, const std::string& strText);
