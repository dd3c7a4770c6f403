#include "platform/ProfileReader.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/EqualNoCase.h"
#include "platform/Utf8Path.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The value as the Windows call hands it out: cut at a NUL byte, trimmed, and one pair of
// matching quotes around the whole value removed.
std::string CleanValue(std::string_view value)
{
    const size_t nNul = value.find('\0');
    if (nNul != std::string_view::npos) value = value.substr(0, nNul);
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::string Cut(std::string text, size_t nMaxChars)
{
    if (text.size() > nMaxChars) text.resize(nMaxChars);
    return text;
}

} // namespace

std::optional<std::string> CProfileReader::FindValue(std::string_view text, std::string_view section,
                                                     std::string_view key)
{
    // A UTF-8 byte-order mark written by some editors is not part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    const std::string_view wantSection = Trim(section);
    const std::string_view wantKey = Trim(key);
    bool bInSection = false;
    bool bSectionSeen = false;

    size_t nPos = 0;
    while (nPos < text.size()) {
        size_t nEnd = text.find_first_of("\r\n", nPos);
        if (nEnd == std::string_view::npos) nEnd = text.size();
        const std::string_view line = Trim(text.substr(nPos, nEnd - nPos));
        nPos = nEnd + 1;

        if (!line.empty() && line.front() == '[') {
            if (bInSection) return std::nullopt;   // the first matching section ended
            const size_t nClose = line.find(']');
            const std::string_view name =
                Trim(line.substr(1, nClose == std::string_view::npos ? std::string_view::npos : nClose - 1));
            bInSection = !bSectionSeen && EqualNoCase(name, wantSection);
            bSectionSeen = bSectionSeen || bInSection;
            continue;
        }
        if (!bInSection) continue;

        const size_t nEquals = line.find('=');
        if (nEquals == std::string_view::npos) continue;
        if (EqualNoCase(Trim(line.substr(0, nEquals)), wantKey)) {
            return CleanValue(line.substr(nEquals + 1));
        }
    }
    return std::nullopt;
}

int CProfileReader::ParseInt(std::string_view value)
{
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i])) ++i;
    bool bNegative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        bNegative = value[i] == '-';
        ++i;
    }
    // Accumulate in a wider type and stop growing once past the int range (no overflow).
    long long nValue = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        if (nValue <= static_cast<long long>(INT_MAX) + 1) nValue = nValue * 10 + (value[i] - '0');
    }
    if (bNegative) nValue = -nValue;
    if (nValue > INT_MAX) return INT_MAX;
    if (nValue < INT_MIN) return INT_MIN;
    return static_cast<int>(nValue);
}

std::string CProfileReader::LoadFile(const std::string& strPath)
{
    // Only a regular file is read: a FIFO would block and a device might never end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(PathFromUtf8(strPath), ec)) return std::string();

    std::ifstream file(PathFromUtf8(strPath), std::ios::in | std::ios::binary);
    if (!file) return std::string();
    // Read in chunks, so that a small file costs a small buffer, up to the bound.
    constexpr size_t kChunkBytes = 64u * 1024u;
    std::string text;
    while (text.size() < kMaxFileBytes && file) {
        const size_t nOld = text.size();
        const size_t nWant = std::min(kChunkBytes, kMaxFileBytes - nOld);
        text.resize(nOld + nWant);
        file.read(text.data() + nOld, static_cast<std::streamsize>(nWant));
        text.resize(nOld + static_cast<size_t>(file.gcount()));
    }
    return text;
}

std::string CProfileReader::ReadString(const std::string& strSection, const std::string& strKey,
                                       const std::string& strDefault, const std::string& strPath,
                                       size_t nMaxChars)
{
    const std::optional<std::string> value = FindValue(LoadFile(strPath), strSection, strKey);
    return Cut(value ? *value : strDefault, nMaxChars);
}

int CProfileReader::ReadInt(const std::string& strSection, const std::string& strKey, int nDefault,
                            const std::string& strPath)
{
    const std::optional<std::string> value = FindValue(LoadFile(strPath), strSection, strKey);
    if (!value || value->empty()) return nDefault;
    return ParseInt(*value);
}
