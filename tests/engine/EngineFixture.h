#pragma once
// An engine test's world: the simulated instrument on the loopback line "COM1", a session
// (CFirmliftApp) whose port m_serial is named "COM1", a scratch directory for images that is
// also the temporary directory of the two backup files, platform services on that directory,
// and the recording user interface; all in virtual time.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "session/CFirmliftApp.h"
#include "sim/CSimInstrument.h"
#include "sim/SRecordWriter.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "support/LoopbackFixture.h"
#include "support/ReadWholeFile.h"

class EngineFixture : public LoopbackFixture {
protected:
    EngineFixture() : m_platformScope(nullptr, nullptr, nullptr, &m_platform)
    {
        m_platform.m_strWorkingDirectory = m_dir.PathText();
        m_platform.m_strTempDirectory = m_dir.PathText() + "/";
        m_app.m_strUnit = "Keelmark";
        m_app.m_strVersion = "16.31";
        m_app.m_strCalFilePath = m_dir / "quorva_flash.tmp";
        m_app.m_strXformFilePath = m_dir / "quorva_xform.tmp";
    }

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

    static bool Exists(const std::string& strPath) { return std::filesystem::exists(strPath); }

    static std::vector<uint8_t> Bytes(const std::string& strPath) { return ReadWholeFileBytes(strPath); }

    static void WriteBytes(const std::string& strPath, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    CScratchDirectory m_dir;
    CTestPlatformServices m_platform;
    CRuntimeScope m_platformScope;
    CFirmliftApp m_app;
    std::unique_ptr<CSimInstrument> m_pSim;
};
