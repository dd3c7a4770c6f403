// The matrix backup sits in the private directory beside the calibration's, and is never read
// or written through a link.

#include <gtest/gtest.h>

#include "../ConfigurationFixture.h"

TEST(MatrixFileSafety, LinkAtTheMatrixPathStopsTheRunAndIsLeftAsItIs)
{
    // A link stands where the matrix would be saved: it is neither followed nor replaced (it may
    // lead to an instrument's only copy), and the run ends naming it, nothing changed.
    CConfigurationWorld world;
    const std::string strTarget = world.m_tempDir.WriteFile("elsewhere.txt", "not a matrix\n");
    std::filesystem::create_symlink(strTarget, world.MatrixPath());
    SimOptions options;
    world.StartSim(options);
    const auto outcome = world.Run();
    EXPECT_TRUE(outcome.bEnded);
    EXPECT_NE(outcome.strError.find(world.MatrixPath() + " cannot be used: it is a symbolic link"), std::string::npos)
        << outcome.strError;
    EXPECT_TRUE(world.m_ui.Questions().empty());
    EXPECT_TRUE(std::filesystem::is_symlink(world.MatrixPath()));
    EXPECT_EQ(CConfigurationWorld::ReadFile(strTarget), "not a matrix\n");
}

TEST(MatrixFileSafety, BothTemporaryFilesSitInThePrivateDirectory)
{
    CConfigurationWorld world;
    world.StartSim(SimOptions{});
    ASSERT_EQ(world.Run().strError, "");
    EXPECT_EQ(world.m_app.m_strXformFilePath, world.MatrixPath());
    EXPECT_EQ(world.m_app.m_strCalFilePath, world.m_tempDir / "quorva_flash.tmp");
}
