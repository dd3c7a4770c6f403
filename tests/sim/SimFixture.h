#pragma once
// A simulated instrument on the loopback line "COM1", and a device the test talks through:
// send bytes, then collect what comes back until the line stays quiet, all in virtual time.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/CSimInstrument.h"
#include "support/LoopbackFixture.h"

class SimFixture : public LoopbackFixture {
protected:
    // A reply is complete after this much silence: longer than the wake-up and the pause of "CK".
    static constexpr uint32_t kQuietMs = 1000;

    // Builds the instrument of options and opens the device at settings.
    void Start(const SimOptions& options = SimOptions{}, const CommLineSettings& settings = {9600, 8, 0, 0})
    {
        m_pSim = std::make_unique<CSimInstrument>(m_clock, options);
        m_pSim->Attach(m_line);
        m_pDevice = m_factory.CreateDevice();
        ASSERT_EQ(m_pDevice->Open("COM1"), 0u);
        At(settings);
    }

    // The device's settings from now on.
    void At(const CommLineSettings& settings) { ASSERT_EQ(m_pDevice->Configure(settings, 4096, 4096), 0u); }
    void AtRate(int nBaudRate) { At({nBaudRate, 8, 0, 0}); }

    // Writes bytes, then collects the reply until the line has been quiet for quietMs.
    std::string Send(std::string_view bytes, uint32_t quietMs = kQuietMs)
    {
        size_t nWritten = 0;
        EXPECT_EQ(m_pDevice->Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nWritten), 0u);
        EXPECT_EQ(nWritten, bytes.size());
        return Collect(quietMs);
    }

    std::string Collect(uint32_t quietMs = kQuietMs)
    {
        std::string strReply;
        uint8_t buf[512];
        while (m_pDevice->WaitForInput(quietMs)) {
            size_t n = 0;
            m_pDevice->Read(buf, sizeof buf, n);
            strReply.append(reinterpret_cast<const char*>(buf), n);
        }
        return strReply;
    }

    // A 300 ms break, then the wake-up report.
    std::string Break()
    {
        m_pDevice->SetBreak(true);
        m_clock.Sleep(300);
        m_pDevice->SetBreak(false);
        return Collect();
    }

    // Engineering sub-mode with the given selector ("@F" or "@E").
    void EnterSubMode(const char* szSelector = "@E")
    {
        ASSERT_TRUE(EndsWith(Send("ENGRON\r"), ":"));
        ASSERT_TRUE(EndsWith(Send("MARLINS!\r"), ">"));
        ASSERT_TRUE(EndsWith(Send(std::string(szSelector) + "\r"), "%"));
    }

    // The binary download record of a line: 0x7F, type, count, address and data, checksum
    // (made wrong by nChecksumError).
    static std::string Record(int nType, uint32_t nAddress, int nAddressBytes, const std::vector<uint8_t>& data,
                              int nChecksumError = 0)
    {
        std::vector<uint8_t> body;
        for (int i = nAddressBytes - 1; i >= 0; --i) body.push_back(static_cast<uint8_t>(nAddress >> (8 * i)));
        body.insert(body.end(), data.begin(), data.end());
        const uint8_t byCount = static_cast<uint8_t>(body.size() + 1);
        unsigned nSum = byCount;
        for (uint8_t b : body) nSum += b;
        std::string strRecord = {'\x7F', static_cast<char>(nType), static_cast<char>(byCount)};
        strRecord.append(body.begin(), body.end());
        strRecord += static_cast<char>((~nSum + static_cast<unsigned>(nChecksumError)) & 0xFF);
        return strRecord;
    }

    static bool EndsWith(const std::string& str, std::string_view end)
    {
        return str.size() >= end.size() && str.compare(str.size() - end.size(), end.size(), end) == 0;
    }

    static bool Has(const std::string& str, std::string_view part) { return str.find(part) != std::string::npos; }

    std::unique_ptr<CSimInstrument> m_pSim;
    std::unique_ptr<CCommDevice> m_pDevice;
};
