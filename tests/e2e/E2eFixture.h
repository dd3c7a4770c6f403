#pragma once
// A scratch working directory for one end-to-end run of firmlift: setup.ini, README.TXT, the
// image, and a HOME of its own (so the temporary files land in the scratch directory too).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/CFirmliftProcess.h"
#include "support/CScratchDirectory.h"

// The program's exit statuses as README documents them: what a script driving it relies on.
enum ProgramExitStatus : int {
    EXIT_COMPLETED = 0,
    EXIT_FAILED = 1,
    EXIT_USAGE = 2,
    EXIT_CANCELLED = 3,
    EXIT_REFUSED = 4,
    EXIT_BAD_SETUP = 5,
    EXIT_COMPLETED_WITHOUT_CALIBRATION = 6,
    EXIT_DECISION_NEEDED = 7,
};

class E2eFixture : public ::testing::Test {
protected:
    // Longest any single run may take: a hung program fails the test instead of the suite.
    static constexpr int kRunLimitMs = 60000;

    E2eFixture()
    {
        std::filesystem::create_directories(m_dir.Path() / "work");
        std::filesystem::create_directories(m_dir.Path() / "home");
    }

    std::string WorkDir() const { return m_dir / "work"; }
    std::string HomeDir() const { return m_dir / "home"; }
    // Where the program keeps its temporary files with this HOME.
    std::string TempDir() const { return HomeDir() + "/.local/state/firmlift"; }

    void WriteWorkFile(const std::string& strName, const std::string& strBytes)
    {
        m_dir.WriteFile("work/" + strName, strBytes);
    }

    int Run(const std::string& strScript, std::map<std::string, std::string> extras = {},
            const std::vector<std::string>& args = {})
    {
        return m_process.RunScripted(args, WorkDir(), FirmliftEnvironment(HomeDir(), std::move(extras)), strScript,
                                     kRunLimitMs);
    }
    const std::string& Output() const { return m_process.Output(); }
    bool OutputHas(const std::string& strText) const { return Output().find(strText) != std::string::npos; }

    CScratchDirectory m_dir;
    CFirmliftProcess m_process;
};
