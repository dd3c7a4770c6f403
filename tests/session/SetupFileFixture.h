#pragma once
// A session reading its setup file from a scratch working directory through the platform
// double (which uses the real profile reader). The directory also holds a small good image
// under the name setup.ini gives when it names none, so that start-up gets past its check of
// the image whatever setup file a test writes.

#include <gtest/gtest.h>

#include "session/CFirmliftApp.h"
#include "session/CRuntime.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"

// A good image: an S0 header, one S1 data record and the S9 end record; and the name setup.ini
// gives the image when it names none.
inline constexpr const char* kSmallGoodImage = "S00600004844521B\r\nS1050000AABB95\r\nS9030000FC\r\n";
inline constexpr const char* kDefaultImageName = "os.a0";

class SetupFileFixture : public ::testing::Test {
protected:
    SetupFileFixture() : m_scope(nullptr, nullptr, nullptr, &m_platform)
    {
        m_platform.m_strWorkingDirectory = m_dir.PathText();
        m_dir.WriteFile(kDefaultImageName, kSmallGoodImage);
    }

    // Writes setup.ini with the given bytes.
    void WriteSetup(const std::string& strBytes) { m_dir.WriteFile("setup.ini", strBytes); }

    CScratchDirectory m_dir;
    CTestPlatformServices m_platform;
    CRuntimeScope m_scope;
};
