#pragma once
// One page of the wizard, without any window: what the page shows, enables and does on each
// choice. A front end draws the page from its texts and hands it the user's choices; the
// terminal wizard and the native wizard share these classes.

#include <string>

class CFirmliftDlg;

// The pages of the sheet, in the order start-up adds them.
enum PageKind : int {
    PAGE_WELCOME,
    PAGE_EXPORT,
    PAGE_CONNECT,
    PAGE_CONFIGURATION,
    PAGE_UPGRADE,
    PAGE_FINISH,
};

class CWizardPage {
public:
    virtual ~CWizardPage() = default;

    virtual PageKind Kind() const = 0;

    // The page becomes the current page (each time it is shown).
    virtual void OnSetActive(CFirmliftDlg& sheet) = 0;

    // The message a page posts to itself at the end of its activation, handled once the page
    // has been drawn. Pages that post nothing keep the default.
    virtual void OnPostedMessage(CFirmliftDlg&) {}

    // Next was pressed: true lets the wizard go on to the following page.
    virtual bool OnWizardNext(CFirmliftDlg&) { return true; }

    // The status line the logic writes through the user-interface seam (SetStatusLine) while
    // this page is the current one. A page that shows such a line keeps it; the others keep
    // this default, which ignores it.
    virtual void SetStatusText(const std::string&) {}

    // The page has a Read Me button that the user may press.
    virtual bool HasReadMe() const { return false; }
    virtual void ShowReadMe() {}
};
