#pragma once
// The pages that only show texts: welcome, export notice, finish. Their choices are the
// sheet's buttons (and Read Me on the welcome page).

#include "ui/console/CConsolePageView.h"

class CWizardPage;

class CConsoleTextPageView : public CConsolePageView {
public:
    explicit CConsoleTextPageView(CWizardPage& page) : m_page(page) {}
    void Draw(CConsoleOutput& output) override;

private:
    CWizardPage& m_page;
};
