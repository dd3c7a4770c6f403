#include "ui/console/CConsoleTextPageView.h"

#include "ui/CExportDlg.h"
#include "ui/CFinishDlg.h"
#include "ui/CWelcomeDlg.h"
#include "ui/console/CConsoleOutput.h"

namespace {

// Centred lines are indented a little on the terminal. A text of several lines is printed as
// it stands (its own blanks and line feeds kept), so that a script finds it byte for byte.
constexpr const char* kIndent = "    ";

std::string Indented(const std::string& strText)
{
    const size_t nFirstEnd = strText.find('\n');
    const bool bOneLine = nFirstEnd == std::string::npos || nFirstEnd + 1 == strText.size();
    std::string strOut = bOneLine ? kIndent + strText : strText;
    if (strOut.empty() || strOut.back() != '\n') strOut += '\n';
    return strOut;
}

} // namespace

void CConsoleTextPageView::Draw(CConsoleOutput& output)
{
    switch (m_page.Kind()) {
    case PAGE_WELCOME: {
        const auto& page = static_cast<const CWelcomeDlg&>(m_page);
        output.WriteLine(CWelcomeDlg::kHeading);
        output.WriteLine(CWelcomeDlg::kIntro);
        output.Write(Indented(page.Description()));
        output.Write(Indented(page.Instructions()));
        break;
    }
    case PAGE_EXPORT:
        output.Write(static_cast<const CExportDlg&>(m_page).Notice());
        break;
    case PAGE_FINISH: {
        // What was verified and where the log is, then the outcome as the last line before the
        // prompt.
        const auto& page = static_cast<const CFinishDlg&>(m_page);
        output.Write(page.Summary());
        output.Write(Indented(page.Text()));
        break;
    }
    default:
        break;
    }
}
