#include "identification/CBoundedLineReader.h"

#include "platform/CClock.h"
#include "session/CRuntime.h"
#include "serial/CSerial.h"
#include "serial/LineEnds.h"

CBoundedLineReader::CBoundedLineReader(CSerial& serial, int nMaxLines, uint32_t nTimeLimitMs)
    : m_serial(serial), m_nLinesLeft(nMaxLines), m_tDeadlineMs(CRuntime::Clock().NowMs() + nTimeLimitMs)
{
}

bool CBoundedLineReader::TimeIsUp() const { return CRuntime::Clock().NowMs() >= m_tDeadlineMs; }

bool CBoundedLineReader::IsSpent() const { return m_nLinesLeft <= 0 || m_bTimeUp; }

bool CBoundedLineReader::ReadLine(char* pBuffer, int nSize)
{
    if (pBuffer == nullptr || nSize < 1) return false;
    pBuffer[0] = '\0';
    if (nSize < 2 || IsSpent()) return false;
    if (TimeIsUp()) {
        m_bTimeUp = true;
        return false;
    }
    --m_nLinesLeft;

    // 1. The first character; a line feed left from the previous line's CR LF is dropped.
    int nLen = 0;
    int nChar = m_serial.ReadChar();
    bool bHeard = nChar >= 0;
    if (nChar >= 0 && nChar != kLineFeed) pBuffer[nLen++] = static_cast<char>(nChar);

    // 2. The rest, up to the line end, a full buffer, a silent line or the time limit.
    for (;;) {
        if (TimeIsUp()) {
            m_bTimeUp = true;
            break;
        }
        nChar = nLen > 0 ? m_serial.ReadFollowingChar() : m_serial.ReadChar();
        bHeard |= nChar >= 0;
        if (nChar < 0 || nChar == kCarriageReturn || nChar == kLineFeed || nLen >= nSize - 1) break;
        pBuffer[nLen++] = static_cast<char>(nChar);
    }
    pBuffer[nLen] = '\0';
    m_bHeardNothing = !bHeard;
    return true;
}
