#pragma once
// An engine test's world: the simulated instrument on the loopback line "COM1", a session
// (CFirmliftApp) whose port m_serial is named "COM1", a scratch directory for images, and the
// recording user interface; all in virtual time.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CFirmliftApp.h"
#include "sim/CSimInstrument.h"
#include "support/CScratchDirectory.h"
#include "support/LoopbackFixture.h"

// One S-record line with a correct checksum (or one made wrong by nChecksumError), ended by
// CR LF.
inline std::string SRecordLine(int nType, uint32_t nAddress, int nAddressBytes, const std::vector<uint8_t>& data,
                           int nChecksumError = 0)
{
    const unsigned nCount = static_cast<unsigned>(nAddressBytes) + static_cast<unsigned>(data.size()) + 1;
    char sz[8];
    std::snprintf(sz, sizeof sz, "S%X%02X", static_cast<unsigned>(nType), nCount);
    std::string strLine = sz;
    unsigned nSum = nCount;
    auto hex = [&](uint8_t b) {
        std::snprintf(sz, sizeof sz, "%02X", b);
        strLine += sz;
        nSum += b;
    };
    for (int i = nAddressBytes - 1; i >= 0; --i) hex(static_cast<uint8_t>(nAddress >> (8 * i)));
    for (uint8_t b : data) hex(b);
    std::snprintf(sz, sizeof sz, "%02X\r\n", static_cast<uint8_t>(~nSum + static_cast<unsigned>(nChecksumError)));
    return strLine + sz;
}

class EngineFixture : public LoopbackFixture {
protected:
    // Builds the instrument of options; the session connects at the instrument's settings
    // unless the test changes them afterwards.
    void Start(const SimOptions& options = SimOptions{})
    {
        m_pSim = std::make_unique<CSimInstrument>(m_clock, options);
        m_pSim->Attach(m_line);
        m_app.m_serial.SetPortName("COM1");
        m_app.m_strPortName = "COM1";
        m_app.m_nBaudRate = options.line.nBaudRate;
        m_app.m_nParity = options.line.nParity;
        m_app.m_nStopBits = options.line.nStopBits;
    }

    // Runs an engine step; true when it ended the process (after its message).
    template <typename Step>
    bool Ends(Step step)
    {
        try {
            step();
        } catch (const CProcessEnded&) {
            return true;
        }
        return false;
    }

    std::string LastError() const
    {
        const std::vector<std::string> errors = m_ui.Errors();
        return errors.empty() ? std::string() : errors.back();
    }

    // What the instrument read from the program, as text.
    std::string Received() const { return m_pSim->Transcript().ReceivedText(); }

    CFirmliftApp m_app;
    std::unique_ptr<CSimInstrument> m_pSim;
    CScratchDirectory m_dir;
};
