/*
 * Runs the wizard as a loop of draw, posted message, prompt and typed line until the sheet stops
 * running or is ended as cancelled. Each prompt is built from a command table that joins the
 * active page's own commands with the sheet's buttons, and a typed word is matched against that
 * same table before it is dispatched to the page's view or to the sheet. Posted messages are
 * delivered before the prompt, so a page's work runs without input. The sheet pointer and the view
 * cache are valid only inside RunModal, which sets the pointer first and clears both at the end.
 */
#include "ui/console/CConsoleWizard.h"

#include "session/CFirmliftApp.h"
#include "session/CRuntime.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CUserInterface.h"
#include "ui/CWizardPage.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/CConsoleUserInterface.h"
#include "ui/console/MakePageView.h"
#include "ui/console/MatchWord.h"

namespace {

constexpr const char* kPrompt = "> ";

// The sheet's own buttons and the words that press them.
enum SheetWord : int { WORD_NEXT, WORD_BACK, WORD_FINISH, WORD_README, WORD_CANCEL, WORD_NONE };
// A page command spelled like one of these words would press the sheet's button instead, because
// RunLine looks here before it turns to the page's view.
constexpr struct {
    const char* pszWord;
    SheetWord eWord;
} kSheetWords[] = {
    {"next", WORD_NEXT}, {"back", WORD_BACK}, {"finish", WORD_FINISH}, {"readme", WORD_README}, {"cancel", WORD_CANCEL},
};

// The sheet's button a word presses; WORD_NONE for a word of the page's own.
SheetWord SheetWordNamed(const std::string& strWord)
{
    // The exact comparison is enough because RunLine passes the full word from the command table,
    // not what was typed: "ne" has already become "next".
    for (const auto& entry : kSheetWords) {
        if (strWord == entry.pszWord) return entry.eWord;
    }
    return WORD_NONE;
}

// The word that presses a sheet's button.
const char* WordOf(SheetWord eWord)
{
    for (const auto& entry : kSheetWords) {
        if (entry.eWord == eWord) return entry.pszWord;
    }
    return "";
}

} // namespace

CConsoleWizard::CConsoleWizard(CConsoleUserInterface& ui, CConsoleInput& input, CConsoleOutput& output)
    : m_ui(ui), m_input(input), m_output(output)
{
}

std::vector<SerialPortEntry> CConsoleWizard::ListPorts() { return EnumeratePorts(); }

CConsolePageView& CConsoleWizard::ViewOf(CWizardPage& page)
{
    // The reference is to the map's own slot, so the view made on the next line is stored for
    // later calls. Making a view needs m_pSheet, which is set only while RunModal runs.
    std::unique_ptr<CConsolePageView>& pView = m_views[&page];
    if (!pView) pView = MakePageView(page, *m_pSheet, m_input, m_output);
    return *pView;
}

void CConsoleWizard::DrawSheet(CFirmliftDlg& sheet)
{
    m_output.EndOpenLine();
    m_output.WriteLine("");
    m_output.WriteLine(m_output.Coloured(sheet.Title(), COLOUR_BOLD));
    m_output.WriteLine(std::string(sheet.Title().size(), '='));
    if (CWizardPage* pPage = sheet.ActivePage()) ViewOf(*pPage).Draw(m_output);
}

std::vector<ConsoleCommand> CConsoleWizard::PromptCommands(CFirmliftDlg& sheet)
{
    CWizardPage* pPage = sheet.ActivePage();
    std::vector<ConsoleCommand> commands;
    if (pPage != nullptr) commands = ViewOf(*pPage).Commands();

    const bool bReadMe = pPage != nullptr && pPage->HasReadMe();
    // The null test comes before ViewOf in the refusal text, so without an active page the fixed
    // sentence is used and no view is looked up.
    commands.push_back({WordOf(WORD_NEXT), WordOf(WORD_NEXT), sheet.CanNext() == CFirmliftDlg::BUTTON_OK,
                        sheet.CanNext() == CFirmliftDlg::BUTTON_HIDDEN || pPage == nullptr
                            ? "There is no Next on this page."
                            : ViewOf(*pPage).NextRefusal()});
    commands.push_back({WordOf(WORD_BACK), WordOf(WORD_BACK), sheet.CanBack() == CFirmliftDlg::BUTTON_OK,
                        "Back is not available on this page."});
    commands.push_back({WordOf(WORD_FINISH), WordOf(WORD_FINISH), sheet.CanFinish() == CFirmliftDlg::BUTTON_OK,
                        "Finish is only available on the last page."});
    commands.push_back({WordOf(WORD_README), WordOf(WORD_README), bReadMe, "This page has no Read Me."});
    commands.push_back({WordOf(WORD_CANCEL), WordOf(WORD_CANCEL), sheet.CanCancel() == CFirmliftDlg::BUTTON_OK,
                        "Cancel is not available now."});
    return commands;
}

std::string CConsoleWizard::CommandList(const std::vector<ConsoleCommand>& commands) const
{
    std::string strList;
    for (const ConsoleCommand& command : commands) {
        // Disabled commands are left out of the help but stay in the table, so typing one prints
        // its own refusal rather than "Unknown command".
        if (!command.bEnabled) continue;
        if (!strList.empty()) strList += ", ";
        strList += command.strUsage;
    }
    return "Type one of: " + strList;
}

bool CConsoleWizard::RunLine(CFirmliftDlg& sheet, const std::string& strLine)
{
    const std::vector<ConsoleCommand> commands = PromptCommands(sheet);
    const std::vector<std::string> typed = SplitWords(strLine);
    if (typed.empty()) {
        m_output.WriteLine(CommandList(commands));
        return false;
    }

    std::vector<std::string> words;
    // The words are pushed in the order of the commands, one for each, so the index of a match is
    // also the index of its command. Disabled words take part too: where a page offers "baud",
    // typing "ba" is ambiguous with "back" even if Back is refused.
    for (const ConsoleCommand& command : commands) words.push_back(command.strWord);
    const WordMatch match = MatchWord(typed[0], words);
    if (match.nIndex < 0) {
        if (match.candidates.size() > 1) {
            std::string strCandidates;
            for (const std::string& strWord : match.candidates) {
                strCandidates += (strCandidates.empty() ? "" : " or ") + strWord;
            }
            m_output.WriteLine("\"" + typed[0] + "\" could be " + strCandidates + "; type more of the word.");
        } else {
            m_output.WriteLine("Unknown command \"" + typed[0] + "\". " + CommandList(commands) + ".");
        }
        return false;
    }

    const ConsoleCommand& command = commands[static_cast<size_t>(match.nIndex)];
    if (!command.bEnabled) {
        m_output.WriteLine(command.strRefusal);
        return false;
    }
    const std::vector<std::string> args(typed.begin() + 1, typed.end());
    switch (SheetWordNamed(command.strWord)) {
    // Words that are not the sheet's come only from a page's view, and PromptCommands asks for
    // those only when a page is active, so the pointer is not null here.
    case WORD_NONE: return ViewOf(*sheet.ActivePage()).Execute(command.strWord, args, m_output);
    case WORD_NEXT: {
        // The page is taken before Next, which may activate another one; AfterNext belongs to the
        // view of the page where the word was typed.
        CWizardPage* pPage = sheet.ActivePage();
        sheet.Next();
        if (pPage != nullptr) ViewOf(*pPage).AfterNext(m_output);
        return true;
    }
    case WORD_BACK: sheet.Back(); return true;
    case WORD_FINISH: sheet.Finish(); return true;
    case WORD_CANCEL: sheet.Cancel(); return true;
    case WORD_README:
        sheet.ActivePage()->ShowReadMe();
        // Ctrl-C inside the pager was meant for the pager.
        if (!CConsoleSignals::HangUp()) CConsoleSignals::ClearRequests();
        return false;
    }
    return false;
}

void CConsoleWizard::RunModal(CFirmliftDlg& sheet)
{
    m_pSheet = &sheet;
    m_ui.AttachSheet(&sheet);
    sheet.Start();
    bool bDraw = true;
    while (sheet.IsRunning()) {
        // A message the page posted to itself runs once the page is on the screen.
        CWizardPage* pPosting = sheet.ActivePage();
        // While the upgrade runs, Ctrl-C only takes effect once it is done.
        const bool bUpgrade = pPosting != nullptr && pPosting->Kind() == PAGE_UPGRADE;
        // Ctrl-C pressed before the upgrade began that the configuration run did not see itself
        // (it ends the process as cancelled when a request cuts its reads short) ends the wizard
        // here: no firmware is loaded after the user asked to stop.
        if (bUpgrade && CConsoleSignals::QuitRequested()) {
            sheet.EndAsCancelled();
            break;
        }
        if (bDraw) DrawSheet(sheet);
        bDraw = false;
        // The hold covers only the delivery of the message. Once it is lifted, a quit request can
        // end the loop at the checks before the next prompt.
        if (bUpgrade) CConsoleSignals::HoldQuit(true);
        const bool bDelivered = sheet.DeliverPostedMessage();
        if (bUpgrade) CConsoleSignals::HoldQuit(false);
        if (bDelivered) {
            // The page is drawn again only if the message changed it, and further posted messages
            // are delivered before any prompt appears.
            bDraw = sheet.ActivePage() != pPosting;
            continue;
        }
        if (CConsoleSignals::QuitRequested()) {
            // After a completed upgrade the run keeps that outcome: only what is left is skipped.
            const CFirmliftApp* pApp = CFirmliftApp::Current();
            if (pApp != nullptr && pApp->m_bUpgradeCompleted) m_output.WriteLine(CConsoleUserInterface::kQuitAfterCompletion);
            sheet.EndAsCancelled();
            break;
        }

        const std::vector<ConsoleCommand> commands = PromptCommands(sheet);
        m_output.WriteLine(CommandList(commands));
        m_output.Write(kPrompt);
        std::string strLine;
        if (!m_ui.ReadAnswer(strLine)) {
            // End of input or a quit request: as if Cancel had been pressed.
            sheet.EndAsCancelled();
            break;
        }
        CRuntime::UserInterface().NoteTypedCommand(strLine);
        CWizardPage* pBefore = sheet.ActivePage();
        bDraw = RunLine(sheet, strLine) || sheet.ActivePage() != pBefore;
    }
    m_output.EndOpenLine();
    // Detaching makes the user interface note the run's end from the sheet. The views are dropped
    // afterwards because they are keyed by page address and were made for this sheet, so a later
    // run must build its own.
    m_ui.AttachSheet(nullptr);
    m_views.clear();
    m_pSheet = nullptr;
}
