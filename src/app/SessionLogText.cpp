#include "app/SessionLogText.h"

#include <algorithm>
#include <cstdio>

namespace {

// Width of the seconds in the time column: a run of more than 11 days still lines up.
constexpr int kTimeSecondsWidth = 6;

// Appends one byte as the log shows it.
void AppendEscaped(std::string& strOut, unsigned char by)
{
    switch (by) {
    case '\r': strOut += "\\r"; return;
    case '\n': strOut += "\\n"; return;
    case '\t': strOut += "\\t"; return;
    case '\\': strOut += "\\\\"; return;
    default: break;
    }
    if (by >= 0x20 && by <= 0x7E) {
        strOut += static_cast<char>(by);
        return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    strOut += "\\x";
    strOut += kHex[by >> 4];
    strOut += kHex[by & 0x0F];
}

} // namespace

std::vector<MaskedRange> FindSecretWords(std::string_view raw, std::span<const std::string> secrets, bool bCut)
{
    std::vector<MaskedRange> found;
    for (const std::string& strSecret : secrets) {
        if (strSecret.empty()) continue;
        for (size_t nAt = raw.find(strSecret); nAt != std::string_view::npos; nAt = raw.find(strSecret, nAt + 1)) {
            found.push_back({nAt, nAt + strSecret.size()});
        }
        if (!bCut) continue;
        // The longest end of raw that begins the word: the rest of it was cut off.
        for (size_t nLength = std::min(strSecret.size() - 1, raw.size()); nLength > 0; --nLength) {
            if (raw.substr(raw.size() - nLength) == std::string_view(strSecret).substr(0, nLength)) {
                found.push_back({raw.size() - nLength, raw.size()});
                break;
            }
        }
    }
    return found;
}

std::string EscapeForLog(std::string_view raw, std::vector<MaskedRange> masked)
{
    std::sort(masked.begin(), masked.end(),
              [](const MaskedRange& a, const MaskedRange& b) { return a.nFrom < b.nFrom; });
    std::string strOut;
    strOut.reserve(raw.size() + raw.size() / 4);
    size_t nRange = 0;
    for (size_t i = 0; i < raw.size();) {
        while (nRange < masked.size() && masked[nRange].nTo <= i) ++nRange;
        if (nRange < masked.size() && masked[nRange].nFrom <= i) {
            // One mask for this range and every range that overlaps or touches it.
            size_t nEnd = masked[nRange].nTo;
            while (nRange + 1 < masked.size() && masked[nRange + 1].nFrom <= nEnd) {
                nEnd = std::max(nEnd, masked[++nRange].nTo);
            }
            strOut += kSessionLogMask;
            i = std::min(nEnd, raw.size());
            continue;
        }
        AppendEscaped(strOut, static_cast<unsigned char>(raw[i]));
        ++i;
    }
    return strOut;
}

std::string FormatLogTime(uint64_t nMs)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "%*llu.%03u", kTimeSecondsWidth, static_cast<unsigned long long>(nMs / 1000),
                  static_cast<unsigned>(nMs % 1000));
    return sz;
}
