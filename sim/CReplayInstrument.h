#pragma once
// A recorded instrument: the far end of a line that answers as the instrument in a session log
// did (CReplayMatcher), for firmlift-sim --replay and for tests that play a recorded run back
// through the program in virtual time.

#include <optional>
#include <string>

#include "sim/CReplayMatcher.h"
#include "sim/CSimServerModel.h"

class CReplayInstrument : public CSimServerModel {
public:
    // bPaced: answers at the recorded pace; else at once.
    CReplayInstrument(ReplayScript script, bool bPaced);

    void OnReceive(CLoopbackLine& line, uint64_t tMs, const uint8_t* pData, size_t n,
                   const CommLineSettings& sentAt) override;
    void OnBreak(CLoopbackLine& line, uint64_t tStartMs, uint64_t tEndMs) override;

    bool WriteFinalState(std::string& strError) override;
    void Attach(CLoopbackLine& line) override;
    CommLineSettings InstrumentLineSettings() const override { return m_matcher.Settings(); }
    void PowerCycleOnDemand(CLoopbackLine& line) override { (void)line; }

    bool HasEnded() const override { return m_matcher.HasEnded(); }
    std::optional<uint64_t> DeadlineMs() const override { return m_matcher.DeadlineMs(); }
    void Stop(uint64_t tNowMs) override { m_matcher.Stop(tNowMs); }

    const ReplayOutcome& Outcome() const { return m_matcher.Outcome(); }

private:
    CLoopbackLine* m_pLine = nullptr;
    CReplayMatcher m_matcher;
};
