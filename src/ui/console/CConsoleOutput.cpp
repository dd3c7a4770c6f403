#include "ui/console/CConsoleOutput.h"

#include <cstdlib>

#include "ui/console/ConsoleColumns.h"
#include "ui/console/ConsoleStream.h"
#include "ui/console/StandardDescriptors.h"

namespace {

constexpr const char* kReset = "\033[0m";
// Erases the line the cursor stands on and returns to its start.
constexpr const char* kClearLine = "\r\033[K";
// The same for a transient line (a moving indicator), erasing the whole line, so that the
// sequence that draws the download bar stays the bar's alone.
constexpr const char* kEraseTransientLine = "\r\033[2K";

const char* ColourCode(ConsoleColour eColour)
{
    switch (eColour) {
    case COLOUR_GREY: return "\033[90m";
    case COLOUR_RED: return "\033[1;31m";
    case COLOUR_GREEN: return "\033[1;32m";
    case COLOUR_YELLOW: return "\033[1;33m";
    case COLOUR_BOLD: return "\033[1m";
    case COLOUR_NONE: break;
    }
    return "";
}

} // namespace

CConsoleOutput::CConsoleOutput(int fd, bool bTerminal, bool bColour)
    : m_fd(fd), m_bTerminal(bTerminal), m_bColour(bTerminal && bColour)
{
}

CConsoleOutput CConsoleOutput::ForStandardOutput()
{
    // NO_COLOR asks for plain output: no colour and no escape sequences at all. It says nothing
    // of motion: a terminal keeps its in-place lines, drawn then with carriage returns and
    // spaces alone (as on a console that takes no escape sequences).
    const bool bPlain = std::getenv("NO_COLOR") != nullptr || !ConsoleEnableColour(kStandardOutputDescriptor);
    return CConsoleOutput(kStandardOutputDescriptor, ConsoleIsTerminal(kStandardOutputDescriptor), !bPlain);
}

size_t CConsoleOutput::Columns() const
{
    const int nColumns = ConsoleColumns(m_fd);
    if (nColumns <= 0) return kDefaultColumns;
    return static_cast<size_t>(nColumns) < kMinColumns ? kMinColumns : static_cast<size_t>(nColumns);
}

void CConsoleOutput::Write(const std::string& strText)
{
    if (strText.empty()) return;
    EndOpenLine();
    WriteRaw(m_bWrap ? WrapText(strText, Columns(), m_position) : strText);
}

void CConsoleOutput::WriteRaw(const std::string& strBytes)
{
    size_t nDone = 0;
    while (nDone < strBytes.size()) {
        const long n = ConsoleWriteBytes(m_fd, strBytes.data() + nDone, strBytes.size() - nDone);
        if (n < 0) return;   // closed terminal or pipe: nobody reads any more
        nDone += static_cast<size_t>(n);
    }
}

std::string CConsoleOutput::Coloured(const std::string& strText, ConsoleColour eColour) const
{
    if (!m_bColour || eColour == COLOUR_NONE) return strText;
    return std::string(ColourCode(eColour)) + strText + kReset;
}

void CConsoleOutput::RewriteLine(const std::string& strText) { DrawInPlace(strText, LINE_KEPT); }

void CConsoleOutput::DrawTransientLine(const std::string& strText) { DrawInPlace(strText, LINE_TRANSIENT); }

void CConsoleOutput::DrawInPlace(const std::string& strText, OpenLine eKind)
{
    if (!m_bTerminal) return;
    // An in-place line begins where the cursor's line begins: text already on that line (a
    // step line that has not ended) is kept above it.
    if (m_eOpenLine == LINE_NONE && m_position.nColumn > 0) {
        WriteRaw("\n");
        m_position = WrapPosition{};
    }
    if (m_bColour) {
        WriteRaw((eKind == LINE_TRANSIENT ? kEraseTransientLine : kClearLine) + strText);
    } else {
        // Without escape sequences: back to the start of the line, and spaces over whatever of
        // the last in-place text the new one does not cover.
        //    Built in steps: GCC 12 warns wrongly about a literal added to a string once inlined.
        const size_t nPad = m_nInPlaceChars > strText.size() ? m_nInPlaceChars - strText.size() : 0;
        std::string strLine(1, '\r');
        strLine += strText;
        strLine.append(nPad, ' ');
        strLine.append(nPad, '\b');
        WriteRaw(strLine);
    }
    m_nInPlaceChars = strText.size();
    m_eOpenLine = eKind;
}

void CConsoleOutput::EndOpenLine()
{
    if (m_eOpenLine == LINE_NONE) return;
    if (m_eOpenLine == LINE_KEPT) WriteRaw("\n");
    else if (m_bColour) WriteRaw(kEraseTransientLine);
    else WriteRaw(std::string(1, '\r').append(m_nInPlaceChars, ' ').append(1, '\r'));
    m_nInPlaceChars = 0;
    m_eOpenLine = LINE_NONE;
    m_position = WrapPosition{};
}
