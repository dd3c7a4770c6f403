#pragma once
// The configuration run's world (one per scenario, so that table cases share nothing): the session (CFirmliftApp) on the loopback line "COM1", a
// simulated or scripted instrument at the far end, the recording user interface and platform
// services whose temporary directory is a scratch directory, all in virtual time.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "session/CFirmliftApp.h"
#include "engine/RunSystemConfiguration.h"
#include "sim/CSimInstrument.h"
#include "sim/MatrixFileText.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "session/CRuntime.h"
#include "sim/CLoopbackDevice.h"
#include "sim/CLoopbackLine.h"
#include "sim/CVirtualClock.h"
#include "support/CRecordingUserInterface.h"
#include "CScriptedInstrument.h"
#include "support/ReadWholeFile.h"

class CConfigurationWorld {
public:
    static constexpr int kCommTimeoutMs = 500;

    // What one run ended with.
    struct RunOutcome {
        bool bEnded = false;          // the run ended the wizard with an outcome, or the process
        bool bCancelled = false;      // the user asked to quit: the page cancels the wizard
        std::string strError;         // the refusal shown with the error icon
        std::string strInformation;   // the message shown with the information icon
    };

    CConfigurationWorld() : m_line(m_clock), m_scope(&m_clock, &m_factory, &m_ui, &m_platform)
    {
        m_factory.AddLine("COM1", m_line);
        m_platform.m_strTempDirectory = m_tempDir.PathText() + "/";
        m_app.m_strPortName = "COM1";
        m_app.m_nBaudRate = 9600;
        m_app.m_nCommTimeout = kCommTimeoutMs;
        Target("16.31", "1.12");
    }

    // The setup file's versions, scanned as the setup file is ("%d.%d").
    void Target(const char* pszVersion, const char* pszBootVersion)
    {
        int a = 0, b = 0;
        m_app.m_nVersionMajor = m_app.m_nVersionMinor = 0;
        if (std::sscanf(pszVersion, "%d.%d", &a, &b) == 2) {
            m_app.m_nVersionMajor = static_cast<uint8_t>(a);
            m_app.m_nVersionMinor = static_cast<uint8_t>(b);
        }
        m_app.m_nBootMajor = m_app.m_nBootMinor = 0;
        if (std::sscanf(pszBootVersion, "%d.%d", &a, &b) == 2) {
            m_app.m_nBootMajor = static_cast<uint8_t>(a);
            m_app.m_nBootMinor = static_cast<uint8_t>(b);
        }
        m_app.m_strVersion = pszVersion;
    }

    // The simulated instrument of options at the far end.
    void StartSim(const SimOptions& options)
    {
        m_pSim = std::make_unique<CSimInstrument>(m_clock, options);
        m_pSim->Attach(m_line);
    }

    void StartScripted() { m_scripted.Attach(m_line); }

    // The configuration page's Next.
    RunOutcome Run()
    {
        RunOutcome outcome;
        try {
            const bool bGoesOn = RunSystemConfiguration();
            outcome.bCancelled = !bGoesOn && m_app.m_nEndStatus < 0;
            outcome.bEnded = !bGoesOn && m_app.m_nEndStatus >= 0;
        } catch (const CProcessEnded&) {
            outcome.bEnded = true;
        }
        const auto errors = m_ui.Errors();
        const auto infos = m_ui.TextsOf("ShowInformation");
        if (!errors.empty()) outcome.strError = errors.back();
        if (!infos.empty()) outcome.strInformation = infos.back();
        return outcome;
    }

    std::string MatrixPath() const { return m_tempDir / "quorva_xform.tmp"; }
    bool MatrixFileExists() const { return std::filesystem::exists(std::filesystem::symlink_status(MatrixPath())); }
    std::string MatrixFile() const { return ReadFile(MatrixPath()); }
    // Matrix files set aside (declined or unusable), never deleted.
    // The matrix files set aside as declined or unusable (their owner files not counted).
    std::vector<std::string> SetAsideFiles() const { return m_tempDir.DataNamesStartingWith("quorva_xform.tmp.kept-"); }

    static std::string ReadFile(const std::string& strPath) { return ReadWholeFile(strPath); }

    // The matrix file as the instrument's matrix must come out.
    static std::string ExpectedMatrixFile(const std::array<int32_t, 16>& matrix) { return MatrixFileText(matrix); }

    bool Sent(const std::string& strText) const { return m_line.WrittenText().find(strText) != std::string::npos; }

    uint64_t Now() { return m_clock.NowMs(); }

    CVirtualClock m_clock{1000000};
    CLoopbackDeviceFactory m_factory;
    CLoopbackLine m_line;
    CRecordingUserInterface m_ui;
    CScratchDirectory m_tempDir;
    CTestPlatformServices m_platform;
    CRuntimeScope m_scope;
    CFirmliftApp m_app;
    std::unique_ptr<CSimInstrument> m_pSim;
    CScriptedInstrument m_scripted;
};
