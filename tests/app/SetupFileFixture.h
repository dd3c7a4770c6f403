#pragma once
// A session reading its setup file from a scratch working directory through the platform
// double (which uses the real profile reader).

#include <gtest/gtest.h>

#include "app/CFirmliftApp.h"
#include "platform/CRuntime.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"

class SetupFileFixture : public ::testing::Test {
protected:
    SetupFileFixture() : m_scope(nullptr, nullptr, nullptr, &m_platform)
    {
        m_platform.m_strWorkingDirectory = m_dir.PathText();
    }

    // Writes setup.ini with the given bytes.
    void WriteSetup(const std::string& strBytes) { m_dir.WriteFile("setup.ini", strBytes); }

    CScratchDirectory m_dir;
    CTestPlatformServices m_platform;
    CRuntimeScope m_scope;
};
