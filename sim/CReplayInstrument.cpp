#include "sim/CReplayInstrument.h"

CReplayInstrument::CReplayInstrument(ReplayScript script, bool bPaced)
    : m_matcher(std::move(script), bPaced,
                [this](uint64_t tAtMs, const std::string& strBytes, const CommLineSettings& sentAt) {
                    // Sent at the recorded settings: a program listening at others hears garbage.
                    if (m_pLine != nullptr) m_pLine->Deliver(tAtMs, strBytes, &sentAt);
                })
{
}

void CReplayInstrument::Attach(CLoopbackLine& line)
{
    m_pLine = &line;
    line.SetFarEnd(this);
}

void CReplayInstrument::OnReceive(CLoopbackLine& line, uint64_t tMs, const uint8_t* pData, size_t n,
                                  const CommLineSettings& sentAt)
{
    m_pLine = &line;
    m_matcher.OnSent(tMs, pData, n, sentAt);
}

void CReplayInstrument::OnBreak(CLoopbackLine& line, uint64_t tStartMs, uint64_t tEndMs)
{
    m_pLine = &line;
    m_matcher.OnBreak(tStartMs, tEndMs);
}

bool CReplayInstrument::WriteFinalState(std::string& strError)
{
    // A recording has no state of its own to leave behind.
    (void)strError;
    return true;
}
