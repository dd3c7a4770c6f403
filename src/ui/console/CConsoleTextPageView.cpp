#include "ui/console/CConsoleTextPageView.h"

#include "ui/CExportDlg.h"
#include "ui/CFinishDlg.h"
#include "ui/CWelcomeDlg.h"
#include "ui/console/CConsoleOutput.h"

namespace {

// Centred lines are indented a little on the terminal.
constexpr const char* kIndent = "    ";

// Each line of a multi-line text, indented.
std::string Indented(const std::string& strText)
{
    std::string strOut = kIndent;
    for (size_t i = 0; i < strText.size(); ++i) {
        strOut += strText[i];
        if (strText[i] == '\n' && i + 1 < strText.size()) strOut += kIndent;
    }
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
    case PAGE_FINISH:
        output.Write(Indented(static_cast<const CFinishDlg&>(m_page).Text()));
        break;
    default:
        break;
    }
}
