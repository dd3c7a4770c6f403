/*
 * Turns the hexadecimal text of instrument replies into bytes, either as blank-separated values of
 * a fixed count or as an unbroken run of digit pairs.
 */
#include "engine/NvramReplyParsing.h"

#include "engine/HexDigitValue.h"
#include "session/ScanCharacters.h"

bool ParseMemoryPageLine(const char* pszLine, uint8_t (&values)[kPageLineValues])
{
    if (pszLine == nullptr) return false;
    const char* p = pszLine;
    for (size_t nValue = 0; nValue < kPageLineValues; ++nValue) {
        while (IsSpaceOrTab(*p)) ++p;
        // One value: hexadecimal digits up to a blank or the end of the line.
        unsigned nNumber = 0;
        size_t nDigits = 0;
        for (; *p != '\0' && !IsSpaceOrTab(*p); ++p, ++nDigits) {
            const int nDigit = HexDigitValue(*p);
            if (nDigit < 0) return false;
            nNumber = ((nNumber << 4) | static_cast<unsigned>(nDigit)) & 0xFFFFu;
        }
        if (nDigits == 0) return false;
        // Only the low byte counts: "0081" gives 0x81, and "1234" gives 0x34.
        values[nValue] = static_cast<uint8_t>(nNumber & 0xFF);
    }
    return true;
}

std::vector<uint8_t> ParseHexPairs(const char* pszLine)
{
    std::vector<uint8_t> bytes;
    if (pszLine == nullptr) return bytes;
    // p[1] is read only after p[0] proved a digit, so the loop stops at the terminator. An odd
    // last digit is dropped: "8A3" gives 0x8A alone.
    for (const char* p = pszLine; HexDigitValue(p[0]) >= 0 && HexDigitValue(p[1]) >= 0; p += 2) {
        bytes.push_back(static_cast<uint8_t>(HexDigitValue(p[0]) * 16 + HexDigitValue(p[1])));
    }
    return bytes;
}
