#pragma once
// The engine's world in virtual time: the session (a CFirmliftApp on the port "COM1"), a
// simulated instrument at the far end of the line, the recording user interface, and a scratch
// directory holding the two temporary files.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/CFirmliftApp.h"
#include "sim/CSimInstrument.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "support/LoopbackFixture.h"

class EngineFixture : public LoopbackFixture {
protected:
    EngineFixture() : m_platformScope(nullptr, nullptr, nullptr, &m_platform)
    {
        m_platform.m_strWorkingDirectory = m_dir.PathText();
        m_platform.m_strTempDirectory = m_dir.PathText() + "/";
        m_app.m_strPortName = "COM1";
        m_app.m_strUnit = "Keelmark";
        m_app.m_strVersion = "16.31";
        m_app.m_strCalFilePath = m_dir / "quorva_flash.tmp";
        m_app.m_strXformFilePath = m_dir / "quorva_xform.tmp";
    }

    // The instrument of options on the line; the session at its rate and line settings.
    void Start(const SimOptions& options)
    {
        m_pSim = std::make_unique<CSimInstrument>(m_clock, options);
        m_pSim->Attach(m_line);
        m_app.m_nBaudRate = options.line.nBaudRate;
        m_app.m_nParity = options.line.nParity;
        m_app.m_nStopBits = options.line.nStopBits;
    }

    // Runs an engine step; true when it ended the process.
    template <class Step>
    bool EndsProcess(Step step)
    {
        try {
            step();
        } catch (const CProcessEnded&) {
            return true;
        }
        return false;
    }

    static bool Exists(const std::string& strPath) { return std::filesystem::exists(strPath); }

    static std::vector<uint8_t> Bytes(const std::string& strPath)
    {
        std::ifstream in(strPath, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void WriteBytes(const std::string& strPath, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // What the instrument received, as text.
    std::string Received() const { return m_pSim->Transcript().ReceivedText(); }

    CScratchDirectory m_dir;
    CTestPlatformServices m_platform;
    CRuntimeScope m_platformScope;
    CFirmliftApp m_app;
    std::unique_ptr<CSimInstrument> m_pSim;
};
