#include "ui/console/CConsoleConnectView.h"

#include <algorithm>

#include "ui/CConnectDlg.h"
#include "ui/ConnectListTables.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/MatchWord.h"
#include "ui/console/PortEntryText.h"
#include "ui/console/RateChoice.h"
#include "ui/console/SerialDevicePath.h"
#include "ui/console/WordsToType.h"
#include "ui/console/WrapText.h"
#include "ui/console/TypedPortName.h"

namespace {

constexpr const char* kLampWords[] = {"GREY", "RED", "GREEN", "YELLOW"};
constexpr ConsoleColour kLampColours[] = {COLOUR_GREY, COLOUR_RED, COLOUR_GREEN, COLOUR_YELLOW};
constexpr const char* kListsLocked = "The settings cannot be changed while the instrument runs its boot firmware.";
constexpr const char* kNoPort = "Choose a port first: port N or port PATH.";
// The folder of the stable device names that port descriptions on POSIX are; the page shows
// the name after "by-id/", so that an entry keeps to one line.
constexpr const char* kByIdFolder = "/dev/serial/by-id/";
constexpr const char* kByIdShown = "by-id/";
// The instrument's replies keep at least this many lines however long the rest of the page is.
constexpr size_t kMinReplyLines = 3;
// A paged port list shows at least this many ports, and a line telling which they are.
constexpr size_t kMinPortRows = 2;

// A status text laid out for the window's two-line field ("Connected. Change parameters\n
// or click Next ...") as one paragraph: its line ends and the blanks around them become one
// blank, so that the terminal wraps it at the width it has, never mid-sentence.
std::string OneParagraph(const std::string& strText)
{
    std::string strOut;
    bool bBlank = false;
    for (const char c : strText) {
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') {
            bBlank = true;
            continue;
        }
        if (bBlank && !strOut.empty()) strOut += ' ';
        bBlank = false;
        strOut += c;
    }
    return strOut;
}

// The entries of a list in a row, the selected one in brackets.
std::string ListRow(const char* const* names, int nCount, int nSelection)
{
    std::string strRow;
    for (int i = 0; i < nCount; ++i) {
        if (!strRow.empty()) strRow += ' ';
        strRow += i == nSelection ? std::string("[") + names[i] + "]" : names[i];
    }
    return strRow;
}

std::string ShortDescription(const std::string& strDescription)
{
    if (strDescription.rfind(kByIdFolder, 0) != 0) return strDescription;
    return kByIdShown + strDescription.substr(std::string(kByIdFolder).size());
}

// A reply as lines for the terminal: line ends made uniform, other control bytes shown as '.',
// empty lines left out (the wake-up banner begins with some).
std::vector<std::string> ReplyBoxLines(const std::string& strText)
{
    std::vector<std::string> lines;
    std::string strLine;
    auto flush = [&] {
        if (!strLine.empty()) lines.push_back("    | " + strLine);
        strLine.clear();
    };
    for (const char ch : strText) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n' || c == '\r') flush();
        else strLine += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
    }
    flush();
    return lines;
}

// The reply in at most nRoom screen lines at nColumns: its first lines (the banner names the
// instrument and its firmware) and how many more there were.
std::string ReplyBox(const std::vector<std::string>& lines, size_t nRoom, size_t nColumns)
{
    std::string strBox;
    size_t nUsed = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t nLine = WrappedLineCount(lines[i], nColumns);
        // The last line that fits stays for the count of those left out, unless it is the last.
        const size_t nKeep = i + 1 == lines.size() ? 0 : 1;
        if (nUsed + nLine + nKeep > nRoom) {
            return strBox + "    | ... " + std::to_string(lines.size() - i) + " more lines\n";
        }
        strBox += lines[i] + "\n";
        nUsed += nLine;
    }
    return strBox;
}

} // namespace

CConsoleConnectView::CConsoleConnectView(CConnectDlg& page, CConsoleInput& input, CConsoleOutput& output)
    : m_page(page), m_detection(input, output)
{
}

size_t CConsoleConnectView::PortRows(const std::string& strRest, size_t nColumns) const
{
    // The rest of the page, the heading, and the replies' least room when there are replies.
    const size_t nReplyRows = m_page.ReplyBox().empty() ? 0 : 1 + kMinReplyLines;
    const size_t nUsed = 1 + WrappedLineCount(strRest, nColumns) + nReplyRows;
    return nUsed + kMinPortRows < kPageBodyRows ? kPageBodyRows - nUsed : kMinPortRows;
}

void CConsoleConnectView::Draw(CConsoleOutput& output)
{
    // 1. The page without the port list and the instrument's replies.
    const size_t nColumns = output.Columns();
    std::string strSettings = "BAUD rate    " + RateListText(m_page.RateSelection()) + "\n";
    strSettings += "Parity       " + ListRow(kParityNames, kParityEntries, m_page.ParitySelection()) + "\n";
    strSettings += "Data bits    " + ListRow(kDataBitsNames, kDataBitsEntries, m_page.DataBitsSelection()) +
                   "    Stop bits  " + ListRow(kStopBitsNames, kStopBitsEntries, m_page.StopBitsSelection()) + "\n";
    const int nLamp = static_cast<int>(m_page.Lamp());
    strSettings += "Lamp: " + output.Coloured(kLampWords[nLamp], kLampColours[nLamp]) + "  " +
                   WithWordsToType(OneParagraph(m_page.StatusLine())) + "\n";
    const std::string strMessage =
        m_page.MessageBox().empty() ? std::string() : "Message: " + WithWordsToType(m_page.MessageBox()) + "\n";

    // 2. The port list, under the heading: whole when it fits, else one page of it and a line
    //    that says which ports these are. The page holding the selected port comes first;
    //    more turns to the next page, after the last back to the first.
    const std::vector<SerialPortEntry>& ports = m_page.Ports();
    const size_t nRows = PortRows(strSettings + strMessage, nColumns);
    const size_t nPerPage = ports.size() <= nRows ? 0 : nRows - 1;
    const int nSelected = m_page.PortSelection();
    if (nPerPage != m_nPortsPerPage || nSelected != m_nShownSelection) {
        // A new layout, or another port chosen: the page that holds the chosen port.
        m_nPortsPerPage = nPerPage;
        m_nShownSelection = nSelected;
        m_bTurnPage = false;
        m_nFirstPort = nPerPage == 0 || nSelected < 0 ? 0 : static_cast<size_t>(nSelected) / nPerPage * nPerPage;
    } else if (m_bTurnPage && nPerPage > 0) {
        m_bTurnPage = false;
        m_nFirstPort = m_nFirstPort + nPerPage < ports.size() ? m_nFirstPort + nPerPage : 0;
    }
    const size_t nFirst = nPerPage == 0 ? 0 : m_nFirstPort;
    const size_t nEnd = nPerPage == 0 ? ports.size() : std::min(ports.size(), nFirst + nPerPage);
    std::string strPage = "Serial port\n";
    if (ports.empty()) strPage += "    (no serial port found: type port PATH)\n";
    for (size_t i = nFirst; i < nEnd; ++i) {
        SerialPortEntry shown = ports[i];
        shown.strDescription = ShortDescription(shown.strDescription);
        std::string strEntry = (static_cast<int>(i) == m_page.PortSelection() ? "  * " : "    ") + PortEntryText(i, shown);
        // A paged list keeps one line per port: a long description is cut, not wrapped.
        if (nPerPage > 0 && strEntry.size() >= nColumns) strEntry = strEntry.substr(0, nColumns - 4) + "...";
        strPage += strEntry + "\n";
    }
    if (nPerPage > 0) {
        strPage += "    (ports " + std::to_string(nFirst + 1) + " to " + std::to_string(nEnd) + " of " +
                   std::to_string(ports.size()) + ": more shows the next ones)\n";
    }
    strPage += strSettings;

    // 2. The replies in the lines the rest leaves on a 24-line screen.
    std::string strReply;
    const std::vector<std::string> replyLines = ReplyBoxLines(m_page.ReplyBox());
    if (!replyLines.empty()) {
        const size_t nUsed = WrappedLineCount(strPage, nColumns) + WrappedLineCount(strMessage, nColumns) + 1;
        const size_t nRoom = nUsed + kMinReplyLines < kPageBodyRows ? kPageBodyRows - nUsed : kMinReplyLines;
        strReply = "Reply:\n" + ReplyBox(replyLines, nRoom, nColumns);
    }
    output.Write(strPage + strReply + strMessage);
}

std::vector<ConsoleCommand> CConsoleConnectView::Commands()
{
    const bool bLists = m_page.AreSettingListsEnabled();
    const bool bButtons = m_page.AreButtonsEnabled();
    return {
        {"port", "port N|PATH", m_page.IsPortListEnabled(), "The port cannot be changed now."},
        {"baud", "baud RATE", bLists, kListsLocked},
        {"parity", "parity none|even|odd|mark|space", bLists, kListsLocked},
        {"data", "data 8", bLists, kListsLocked},
        {"stop", "stop 1|2", bLists, kListsLocked},
        {"connect", "connect", bButtons, kNoPort},
        {"detect", "detect", bButtons, kNoPort},
        {"more", "more", m_nPortsPerPage > 0, "The whole port list is shown."},
    };
}

std::string CConsoleConnectView::NextRefusal() const
{
    return "Next is available once the instrument is connected: type connect (or detect).";
}

bool CConsoleConnectView::ChoosePort(const std::vector<std::string>& args, CConsoleOutput& output)
{
    if (args.size() != 1) {
        output.WriteLine("Type port and a number from the list, or port and a device path.");
        return false;
    }
    const std::string& strArg = args[0];
    const bool bNumber = strArg.find_first_not_of("0123456789") == std::string::npos && strArg.size() <= 4;
    if (bNumber) {
        const size_t nCount = m_page.Ports().size();
        const int nNumber = std::stoi(strArg);
        if (nNumber < 1 || static_cast<size_t>(nNumber) > nCount) {
            const std::string strChoose = nCount == 1 ? std::string("the only one is port 1")
                                                      : "choose a number from 1 to " + std::to_string(nCount);
            output.WriteLine(nCount == 0 ? "No port is listed: type port PATH."
                                         : "The list has no port " + strArg + ": " + strChoose +
                                               ", or type port PATH.");
            return false;
        }
        m_page.SelectPort(nNumber - 1);
        return true;
    }
    std::string strPort;
    std::string strMessage;
    const bool bTaken = TakeTypedPort(strArg, strPort, strMessage);
    if (!strMessage.empty()) output.WriteLine(strMessage);
    if (!bTaken) return false;
    m_page.SelectPortPath(strPort);
    return true;
}

bool CConsoleConnectView::ChooseFromList(const std::string& strWord, const std::vector<std::string>& args,
                                         CConsoleOutput& output)
{
    const std::string strArg = args.size() == 1 ? args[0] : std::string();
    if (strWord == "baud") {
        const int nIndex = args.size() == 1 ? RateChoiceIndex(strArg) : -1;
        if (nIndex < 0) {
            output.WriteLine(args.size() == 1 ? RateRefusal(strArg) : "Type baud and one of: " + RateListText(-1) + ".");
            return false;
        }
        m_page.SelectRate(nIndex);
        return true;
    }
    if (strWord == "parity") {
        const WordMatch match = MatchWord(strArg, {"none", "even", "odd", "mark", "space"});
        if (args.size() != 1 || match.nIndex < 0) {
            output.WriteLine("Type parity and one of: none, even, odd, mark, space.");
            return false;
        }
        m_page.SelectParity(match.nIndex);
        return true;
    }
    if (strWord == "data") {
        if (strArg != "8") {
            output.WriteLine("Only 8 data bits: type data 8.");
            return false;
        }
        m_page.SelectDataBits(0);
        return true;
    }
    // Stop bits: taken along with the next change of another list.
    int nEntry = -1;
    if (strArg == "1") nEntry = 0;
    if (strArg == "2" || strArg == "2/1.5") nEntry = 1;
    if (nEntry < 0) {
        output.WriteLine("Type stop 1 or stop 2.");
        return false;
    }
    m_page.SelectStopBits(nEntry);
    output.WriteLine("Stop bits are taken along with the next change of port, rate, parity or data bits.");
    return true;
}

bool CConsoleConnectView::Execute(const std::string& strWord, const std::vector<std::string>& args,
                                  CConsoleOutput& output)
{
    if (strWord == "port") return ChoosePort(args, output);
    if (strWord == "more") {
        m_bTurnPage = true;
        return true;
    }
    if (strWord == "connect" || strWord == "detect") {
        if (!args.empty()) {
            output.WriteLine("Type " + strWord + " alone.");
            return false;
        }
        if (strWord == "connect") {
            output.WriteLine("Connecting...");
            m_page.OnConnect();
        } else {
            m_page.OnAutoDetect(m_detection);
        }
        return true;
    }
    return ChooseFromList(strWord, args, output);
}
