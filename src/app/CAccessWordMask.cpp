#include "app/CAccessWordMask.h"

#include <cstring>

namespace {

// The command that makes the instrument ask for the access word; the word follows it.
constexpr const char* kEngineeringCommand = "ENGRON";

bool IsLineEnd(uint8_t by) { return by == '\r' || by == '\n'; }

} // namespace

bool CAccessWordMask::IsSecret(uint8_t by)
{
    if (m_bInWord) {
        if (!IsLineEnd(by)) return true;
        m_bInWord = false;
        m_strRecent.clear();
        return false;
    }
    // The command is complete at its line end: what comes next is the word.
    if (IsLineEnd(by) && m_strRecent == kEngineeringCommand) {
        m_bInWord = true;
        m_strRecent.clear();
        return false;
    }
    m_strRecent.push_back(static_cast<char>(by));
    if (m_strRecent.size() > std::strlen(kEngineeringCommand)) m_strRecent.erase(0, 1);
    return false;
}
