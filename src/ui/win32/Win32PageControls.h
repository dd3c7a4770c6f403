#pragma once
// Fills, reads and enables the controls of each page's dialog template from the page logic.
// Nothing here decides anything: the page classes of src/ui do.

#include <windows.h>

#include <string>
#include <vector>

class CWizardPage;

// The pictures and the list contents the pages keep between drawings.
struct CPageArt {
    HBITMAP hLamps[4] = {};             // by LampColour: grey, red, green, yellow
    std::vector<std::string> shownPorts; // what the port list shows now
};

// The dialog template of a page.
int TemplateOfPage(const CWizardPage& page);

// Fills the fixed lists of a page's template and hides what is hidden at first.
void InitPageControls(CWizardPage& page, HWND hPage, CPageArt& art);

// Shows the page's state in its controls.
void DrawPage(CWizardPage& page, HWND hPage, CPageArt& art);

// The selected entry of a list control; -1 for none.
int ListSelection(HWND hPage, int nId);
