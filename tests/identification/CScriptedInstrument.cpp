/*
 * Received bytes gather in one pending string kept between calls, so a command split over several
 * deliveries is still recognised; a line feed, a probe or a break empties it.
 */
#include "CScriptedInstrument.h"

void CScriptedInstrument::Reply(CLoopbackLine& line, uint64_t tMs, const std::string& strText)
{
    if (strText.empty()) return;
    if (m_nGapMs == 0) line.Deliver(tMs + kReplyDelayMs, strText);
    else line.DeliverSpaced(tMs + kReplyDelayMs, strText, m_nGapMs);
}

void CScriptedInstrument::OnReceive(CLoopbackLine& line, uint64_t tMs, const uint8_t* pData, size_t n, const CommLineSettings&)
{
    for (size_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(pData[i]);
        // A zero byte after anything but a lone CR is kept as ordinary command text.
        if (c == '\0' && m_strPending == "\r") {
            // The boot-firmware probe.
            m_strPending.clear();
            // Counted before the lookup, so the first probe finds key 1; one without an entry
            // stays unanswered.
            ++m_nProbes;
            m_commands.push_back("PROBE");
            const auto it = m_probeAnswers.find(m_nProbes);
            if (it != m_probeAnswers.end()) Reply(line, tMs, it->second);
            continue;
        }
        m_strPending += c;
        if (c != '\n') continue;
        m_commands.push_back(m_strPending);
        if (m_strPending == "PS0\n") Reply(line, tMs, m_strSystemListing);
        if (m_strPending == "PS3\n") Reply(line, tMs, m_strMatrixListing);
        m_strPending.clear();
    }
}

void CScriptedInstrument::OnBreak(CLoopbackLine& line, uint64_t, uint64_t tEndMs)
{
    m_strPending.clear();
    m_commands.push_back("BREAK");
    // Timed from the break's end: one ending at 1000 is answered from 1005.
    Reply(line, tEndMs, m_strWakeUp);
}
