#include "ui/console/WrapText.h"

#include <algorithm>

namespace {

constexpr char kEscape = '\033';
// A continuation begins at most this far into the line (as a share of the width), so that a
// deeply indented line still has room for its words.
constexpr size_t kMaxIndentDivisor = 2;

// The bytes of the escape sequence that begins at nAt: ESC '[', parameters, a final byte from
// '@' to '~'. A lone ESC is one byte. 0 when none begins there.
size_t EscapeLength(const std::string& str, size_t nAt)
{
    if (str[nAt] != kEscape) return 0;
    if (nAt + 1 >= str.size() || str[nAt + 1] != '[') return 1;
    size_t nEnd = nAt + 2;
    while (nEnd < str.size() && !(str[nEnd] >= '@' && str[nEnd] <= '~')) ++nEnd;
    return std::min(nEnd + 1, str.size()) - nAt;
}

// The columns that str[nBegin, nEnd) takes on the screen.
size_t Columns(const std::string& str, size_t nBegin, size_t nEnd)
{
    size_t nColumns = 0;
    for (size_t i = nBegin; i < nEnd;) {
        if (const size_t nEscape = EscapeLength(str, i)) {
            i += nEscape;
            continue;
        }
        // A UTF-8 continuation byte belongs to the character before it.
        if ((static_cast<unsigned char>(str[i]) & 0xC0) != 0x80) ++nColumns;
        ++i;
    }
    return nColumns;
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// Where the word that begins at nAt ends: at a blank, a line end or the end of the text.
size_t WordEnd(const std::string& str, size_t nAt)
{
    while (nAt < str.size() && str[nAt] != ' ' && !IsLineEnd(str[nAt])) ++nAt;
    return nAt;
}

// Ends the screen line and begins its continuation.
void BreakLine(std::string& strOut, WrapPosition& position, size_t nWidth)
{
    const size_t nIndent = std::min(position.nIndent, nWidth / kMaxIndentDivisor);
    strOut += '\n';
    strOut.append(nIndent, ' ');
    position.nColumn = nIndent;
    position.bLineStart = false;
    position.bAfterBlank = false;
}

} // namespace

std::string WrapText(const std::string& strText, size_t nWidth, WrapPosition& position)
{
    std::string strOut;
    strOut.reserve(strText.size() + strText.size() / 16);
    size_t i = 0;
    while (i < strText.size()) {
        const char c = strText[i];

        // 1. A line end of the text: a new line, nothing carried over.
        if (IsLineEnd(c)) {
            strOut += c;
            position = WrapPosition{};
            ++i;
            continue;
        }

        // 2. Blanks: the line's own indentation, a gap before a word, or blanks at its end.
        if (c == ' ') {
            size_t nBlanksEnd = i;
            while (nBlanksEnd < strText.size() && strText[nBlanksEnd] == ' ') ++nBlanksEnd;
            const size_t nBlanks = nBlanksEnd - i;
            if (position.bLineStart) {
                strOut.append(nBlanks, ' ');
                position.nColumn += nBlanks;
                position.nIndent = position.nColumn;
                i = nBlanksEnd;
                continue;
            }
            const size_t nWordEnd = WordEnd(strText, nBlanksEnd);
            const size_t nWord = Columns(strText, nBlanksEnd, nWordEnd);
            if (nWordEnd == nBlanksEnd) {
                // Blanks that end the line (or this text): kept as far as the line has room.
                const size_t nKeep = std::min(nBlanks, nWidth > position.nColumn ? nWidth - position.nColumn : 0);
                strOut.append(nKeep, ' ');
                position.nColumn += nKeep;
                position.bAfterBlank = true;
                i = nBlanksEnd;
                continue;
            }
            if (position.nColumn + nBlanks + nWord <= nWidth) {
                strOut.append(strText, i, nWordEnd - i);
                position.nColumn += nBlanks + nWord;
            } else {
                BreakLine(strOut, position, nWidth);
                strOut.append(strText, nBlanksEnd, nWordEnd - nBlanksEnd);
                position.nColumn += nWord;
            }
            position.bAfterBlank = false;
            i = nWordEnd;
            continue;
        }

        // 3. A word with no blank before it in this text.
        const size_t nWordEnd = WordEnd(strText, i);
        const size_t nWord = Columns(strText, i, nWordEnd);
        if (position.bLineStart) {
            // A list mark ("- ", "* ") is part of the indentation: the item's text goes on under
            // its own first word.
            const bool bListMark = (c == '-' || c == '*') && nWordEnd == i + 1 && nWordEnd < strText.size() &&
                                   strText[nWordEnd] == ' ';
            if (!bListMark) position.bLineStart = false;
        } else if (position.bAfterBlank && position.nColumn + nWord > nWidth && position.nColumn > position.nIndent) {
            // The text before this one ended with a blank: the line breaks there.
            BreakLine(strOut, position, nWidth);
        }
        strOut.append(strText, i, nWordEnd - i);
        position.nColumn += nWord;
        position.bAfterBlank = false;
        if (position.bLineStart) position.nIndent = position.nColumn;
        i = nWordEnd;
    }
    return strOut;
}

std::string WrapText(const std::string& strText, size_t nWidth)
{
    WrapPosition position;
    return WrapText(strText, nWidth, position);
}

size_t WrappedLineCount(const std::string& strText, size_t nWidth)
{
    const std::string strWrapped = WrapText(strText, nWidth);
    const size_t nLines = static_cast<size_t>(std::count(strWrapped.begin(), strWrapped.end(), '\n'));
    return nLines + (!strWrapped.empty() && strWrapped.back() != '\n' ? 1 : 0);
}
