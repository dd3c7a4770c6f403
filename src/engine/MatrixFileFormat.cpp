#include "engine/MatrixFileFormat.h"

#include <cctype>
#include <cstdint>

#include "session/ScanCharacters.h"

namespace {

// Digits of the widest signed 32-bit value.
constexpr size_t kMaxValueDigits = 10;

constexpr size_t kValuesPerRow = 4;

// Four signed decimal integers separated by blanks, blanks allowed around them.
bool IsMatrixRow(const std::string& strLine)
{
    size_t nPos = 0;
    for (size_t nField = 0; nField < kValuesPerRow; ++nField) {
        while (nPos < strLine.size() && IsSpaceOrTab(strLine[nPos])) ++nPos;
        const bool bNegative = nPos < strLine.size() && strLine[nPos] == '-';
        if (nPos < strLine.size() && (strLine[nPos] == '-' || strLine[nPos] == '+')) ++nPos;
        const size_t nDigitsFrom = nPos;
        int64_t nValue = 0;
        while (nPos < strLine.size() && std::isdigit(static_cast<unsigned char>(strLine[nPos]))) {
            // A matrix value is a signed 32-bit integer: more digits than that holds is no row.
            if (nPos - nDigitsFrom >= kMaxValueDigits) return false;
            nValue = nValue * 10 + (strLine[nPos] - '0');
            ++nPos;
        }
        if (nPos == nDigitsFrom) return false;
        if (bNegative ? -nValue < INT32_MIN : nValue > INT32_MAX) return false;
        if (nPos < strLine.size() && !IsSpaceOrTab(strLine[nPos])) return false;
    }
    while (nPos < strLine.size() && IsSpaceOrTab(strLine[nPos])) ++nPos;
    return nPos == strLine.size();
}

} // namespace

bool ParseMatrixFile(const std::string& strFile, std::vector<std::string>& lines, std::string& strReason)
{
    lines.clear();
    size_t nPos = 0;
    while (nPos < strFile.size()) {
        const size_t nEnd = strFile.find('\n', nPos);
        if (nEnd == std::string::npos) {
            strReason = "ends inside line " + std::to_string(lines.size() + 1);
            return false;
        }
        if (lines.size() == kMatrixRows) {
            strReason = "holds more than four lines";
            return false;
        }
        const std::string strLine = strFile.substr(nPos, nEnd + 1 - nPos);
        // The values end at the line feed, or at a carriage return before it (a file that went
        // through an editor); the line is sent as it stands either way.
        std::string strValues = strLine.substr(0, strLine.size() - 1);
        if (!strValues.empty() && strValues.back() == '\r') strValues.pop_back();
        if (strLine.size() > kMaxMatrixLineChars || !IsMatrixRow(strValues)) {
            strReason = "line " + std::to_string(lines.size() + 1) + " is not four integers";
            return false;
        }
        lines.push_back(strLine);
        nPos = nEnd + 1;
    }
    if (lines.size() != kMatrixRows) {
        strReason = "holds " + std::to_string(lines.size()) + " of the four lines";
        return false;
    }
    return true;
}
