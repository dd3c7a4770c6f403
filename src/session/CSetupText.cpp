#include "session/CSetupText.h"

#include <algorithm>
#include <climits>

#include "session/ScanCharacters.h"

namespace {

// One "%d" conversion from position i: white space, sign, at least one digit. The value is
// kept modulo 2^32, which keeps its low 8 bits exact whatever its length. False (and i
// unchanged) when no digit follows.
bool ScanInteger(std::string_view text, size_t& i, uint32_t& nValue)
{
    size_t j = i;
    while (j < text.size() && IsScanWhiteSpace(text[j])) ++j;
    bool bNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
        bNegative = text[j] == '-';
        ++j;
    }
    if (j >= text.size() || !IsDecimalDigit(text[j])) return false;
    uint32_t nResult = 0;
    for (; j < text.size() && IsDecimalDigit(text[j]); ++j) {
        nResult = nResult * 10u + static_cast<uint32_t>(text[j] - '0');
    }
    nValue = bNegative ? 0u - nResult : nResult;
    i = j;
    return true;
}

} // namespace

int CSetupText::ToInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsScanWhiteSpace(text[i])) ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        bNegative = text[i] == '-';
        ++i;
    }
    long long nValue = 0;
    for (; i < text.size() && IsDecimalDigit(text[i]); ++i) {
        if (nValue <= static_cast<long long>(INT_MAX) + 1) nValue = nValue * 10 + (text[i] - '0');
    }
    if (bNegative) nValue = -nValue;
    if (nValue > INT_MAX) return INT_MAX;
    if (nValue < INT_MIN) return INT_MIN;
    return static_cast<int>(nValue);
}

bool CSetupText::ScanVersion(std::string_view text, uint8_t& nMajor, uint8_t& nMinor)
{
    size_t i = 0;
    uint32_t nFirst = 0;
    uint32_t nSecond = 0;
    const bool bBoth = ScanInteger(text, i, nFirst) && i < text.size() && text[i++] == '.' &&
                       ScanInteger(text, i, nSecond);
    nMajor = bBoth ? static_cast<uint8_t>(nFirst & 0xFFu) : 0;
    nMinor = bBoth ? static_cast<uint8_t>(nSecond & 0xFFu) : 0;
    return bBoth;
}

bool CSetupText::IsStrictVersion(std::string_view text)
{
    // The major part fits the byte the instrument reports it in; the minor part is shown with
    // two digits, so a third digit would make "16.031" read as 16.03 or 16.31 by guess.
    constexpr size_t kMaxMajorDigits = 3;
    constexpr size_t kMaxMinorDigits = 2;
    constexpr uint32_t kMaxMajor = 255;
    const size_t nDot = text.find('.');
    if (nDot == std::string_view::npos) return false;
    const std::string_view major = text.substr(0, nDot);
    const std::string_view minor = text.substr(nDot + 1);
    auto allDigits = [](std::string_view part, size_t nMaxDigits) {
        if (part.empty() || part.size() > nMaxDigits) return false;
        return std::all_of(part.begin(), part.end(), [](char c) { return IsDecimalDigit(c); });
    };
    if (!allDigits(major, kMaxMajorDigits) || !allDigits(minor, kMaxMinorDigits)) return false;
    uint32_t nMajor = 0;
    for (char c : major) nMajor = nMajor * 10u + static_cast<uint32_t>(c - '0');
    return nMajor <= kMaxMajor;
}

std::string CSetupText::ToUpper(std::string_view text)
{
    std::string strResult(text);
    for (char& c : strResult) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return strResult;
}
