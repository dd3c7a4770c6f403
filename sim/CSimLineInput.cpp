/*
 * Bytes gather in a partial line that a line end moves, with its overflow mark, to where Line()
 * reads it, so the finished line survives while the next builds up.
 */
#include "sim/CSimLineInput.h"

bool CSimLineInput::Feed(uint8_t b)
{
    if (b == '\r' || (b == '\n' && m_bLineFeedEnds)) {
        m_strLine = m_strPartial;
        m_bLineOverflowed = m_bOverflow;
        m_strPartial.clear();
        m_bOverflow = false;
        return true;
    }
    if (b < 0x20 || b > 0x7E) return false;
    if (m_strPartial.size() < kMaxLine) m_strPartial += static_cast<char>(b);
    else m_bOverflow = true;
    return false;
}

void CSimLineInput::Reset()
{
    m_strPartial.clear();
    m_bOverflow = false;
    m_strLine.clear();
    m_bLineOverflowed = false;
}
