#include "app/CAccessWordMask.h"

#include <cstring>

namespace {

bool IsLineEnd(uint8_t by) { return by == '\r' || by == '\n'; }

} // namespace

bool CAccessWordMask::IsSecret(uint8_t by)
{
    if (m_bInWord) {
        if (!IsLineEnd(by)) return true;
        m_bInWord = false;
        m_nRecent = 0;
        return false;
    }
    // The command is complete at its line end: what comes next is the word.
    if (IsLineEnd(by) && m_nRecent == kCommandLength && std::memcmp(m_achRecent, kCommand, kCommandLength) == 0) {
        m_bInWord = true;
        m_nRecent = 0;
        return false;
    }
    if (m_nRecent == kCommandLength) {
        std::memmove(m_achRecent, m_achRecent + 1, kCommandLength - 1);
        --m_nRecent;
    }
    m_achRecent[m_nRecent++] = static_cast<char>(by);
    return false;
}
