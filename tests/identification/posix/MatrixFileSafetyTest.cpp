// The matrix backup sits in the private directory beside the calibration's, and is never read
// or written through a link.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "../ConfigurationFixture.h"

TEST(MatrixFileSafety, LinkAtTheMatrixPathIsReplacedNotFollowed)
{
    CConfigurationWorld world;
    const std::string strTarget = world.m_tempDir.WriteFile("elsewhere.txt", "not a matrix\n");
    std::filesystem::create_symlink(strTarget, world.MatrixPath());
    SimOptions options;
    world.StartSim(options);
    ASSERT_EQ(world.Run().strError, "");

    // Not offered as a left-over, not written through: replaced by an owner-only file.
    EXPECT_TRUE(world.m_ui.Questions().empty());
    EXPECT_FALSE(std::filesystem::is_symlink(world.MatrixPath()));
    EXPECT_EQ(world.MatrixFile(), CConfigurationWorld::ExpectedMatrixFile(options.matrix));
    EXPECT_EQ(CConfigurationWorld::ReadFile(strTarget), "not a matrix\n");
    struct stat st {};
    ASSERT_EQ(lstat(world.MatrixPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(MatrixFileSafety, BothTemporaryFilesSitInThePrivateDirectory)
{
    CConfigurationWorld world;
    world.StartSim(SimOptions{});
    ASSERT_EQ(world.Run().strError, "");
    EXPECT_EQ(world.m_app.m_strXformFilePath, world.MatrixPath());
    EXPECT_EQ(world.m_app.m_strCalFilePath, world.m_tempDir / "quorva_flash.tmp");
}
