#pragma once
// The session, a simulated instrument on the loopback line "COM1" and the connection logic
// set up as start-up sets it ("Comm Timeout" 2000 ms for every reply time-out, both levels 1),
// all in virtual time.

#include <memory>
#include <string>

#include "session/CFirmliftApp.h"
#include "dialogue/CInstrumentConnection.h"
#include "sim/CSimInstrument.h"
#include "support/LoopbackFixture.h"

class ConnectionFixture : public LoopbackFixture {
protected:
    static constexpr int kCommTimeoutMs = 2000;

    ConnectionFixture()
    {
        m_connection.SetNormalTimeouts(kCommTimeoutMs, kCommTimeoutMs);
        m_connection.SetSlowTimeouts(kCommTimeoutMs, kCommTimeoutMs);
        m_connection.SetWakeupTimeouts(kCommTimeoutMs, kCommTimeoutMs);
        m_connection.SetErrorReplyLevel(CInstrumentConnection::kLevelGreen);
        m_connection.SetBootFirmwareLevel(CInstrumentConnection::kLevelGreen);
    }

    // A new instrument of options on the line (the earlier one, if any, is gone).
    void StartInstrument(const SimOptions& options = SimOptions{})
    {
        m_pSim = std::make_unique<CSimInstrument>(m_clock, options);
        m_pSim->Attach(m_line);
    }

    static SimOptions At(int nBaudRate, int nParity = 0, int nStopBits = 0)
    {
        SimOptions options;
        options.line = {nBaudRate, 8, nParity, nStopBits};
        return options;
    }

    static SerialSettings Settings(int nBaudRate, int nParity = 0, int nStopBits = 0, const char* pszPort = "COM1")
    {
        return {pszPort, nBaudRate, nParity, 8, nStopBits};
    }

    // The connection's settings become these without talking to the instrument.
    void Use(const SerialSettings& settings)
    {
        const bool bConnected = m_connection.IsConnected();
        EXPECT_FALSE(bConnected) << "Use() is for a connection that is not connected";
        m_connection.ChangeSettings(settings);
    }

    // What the instrument could read at its own settings, line noise left out.
    std::string ReadableText() const
    {
        std::string strText;
        for (const SimTranscriptEntry& entry : m_pSim->Transcript().Entries()) {
            if (entry.eKind == SimTranscriptEntry::ENTRY_RECEIVED && !entry.bGarbled) {
                strText.append(entry.bytes.begin(), entry.bytes.end());
            }
        }
        return strText;
    }

    size_t BreaksReceived() const
    {
        size_t n = 0;
        for (const SimTranscriptEntry& entry : m_pSim->Transcript().Entries()) {
            if (entry.eKind == SimTranscriptEntry::ENTRY_BREAK) ++n;
        }
        return n;
    }

    CFirmliftApp m_app;
    CInstrumentConnection m_connection;
    std::unique_ptr<CSimInstrument> m_pSim;
};
