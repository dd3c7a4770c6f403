#pragma once
// A far end that answers each write of the program by its exact bytes, with a text of the
// test's choosing (the break with m_strWakeUp): for replies the simulated instrument never
// sends, such as a data line that ends in its prompt instead of a line end. A write with no
// answer in the script is only recorded.

#include <map>
#include <string>
#include <vector>

#include "sim/CLoopbackLine.h"

class CWriteScriptedInstrument : public CLineFarEnd {
public:
    static constexpr uint32_t kReplyDelayMs = 5;

    std::string m_strWakeUp = "\r\nQuorva Instruments\r\n>";
    std::map<std::string, std::string> m_answers;   // write -> reply

    const std::vector<std::string>& Writes() const { return m_writes; }

    void OnReceive(CLoopbackLine& line, uint64_t tMs, const uint8_t* pData, size_t n, const CommLineSettings&) override
    {
        const std::string strWrite(reinterpret_cast<const char*>(pData), n);
        m_writes.push_back(strWrite);
        const auto it = m_answers.find(strWrite);
        if (it != m_answers.end()) line.Deliver(tMs + kReplyDelayMs, it->second);
    }

    void OnBreak(CLoopbackLine& line, uint64_t, uint64_t tEndMs) override
    {
        m_writes.push_back("BREAK");
        line.Deliver(tEndMs + kReplyDelayMs, m_strWakeUp);
    }

private:
    std::vector<std::string> m_writes;
};
