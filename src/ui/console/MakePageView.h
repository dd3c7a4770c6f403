#pragma once
// The terminal view of a page, chosen by the page's kind.

#include <memory>

#include "ui/console/CConsolePageView.h"

class CConsoleOutput;
class CConsoleInput;
class CFirmliftDlg;
class CWizardPage;

std::unique_ptr<CConsolePageView> MakePageView(CWizardPage& page, CFirmliftDlg& sheet, CConsoleInput& input,
                                               CConsoleOutput& output);
