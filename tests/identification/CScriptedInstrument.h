#pragma once
// A far end for listings the simulated instrument never sends: it answers the break and the
// commands the configuration run sends with texts of the test's choosing, so that a test can
// hand the run a binary, endless, cut or overflowing listing. Each reply is delivered a few
// milliseconds after the command, its bytes nGapMs apart (0: all at once).

#include <map>
#include <string>
#include <vector>

#include "sim/CLoopbackLine.h"

class CScriptedInstrument : public CLineFarEnd {
public:
    static constexpr uint32_t kReplyDelayMs = 5;

    // What the instrument answers: the break, "PS0\n", "PS3\n", and the n-th boot-firmware probe
    // (CR and a zero byte; 1 = the first).
    std::string m_strWakeUp = "\r\nQuorva Instruments\r\n>";
    std::string m_strSystemListing;
    std::string m_strMatrixListing;
    std::map<int, std::string> m_probeAnswers;
    uint32_t m_nGapMs = 0;

    void Attach(CLoopbackLine& line) { line.SetFarEnd(this); }
    int Probes() const { return m_nProbes; }
    const std::vector<std::string>& Commands() const { return m_commands; }

    void OnReceive(CLoopbackLine& line, uint64_t tMs, const uint8_t* pData, size_t n,
                   const CommLineSettings& sentAt) override;
    void OnBreak(CLoopbackLine& line, uint64_t tStartMs, uint64_t tEndMs) override;

private:
    void Reply(CLoopbackLine& line, uint64_t tMs, const std::string& strText);

    std::string m_strPending;           // the command being received
    std::vector<std::string> m_commands;
    int m_nProbes = 0;
};
