// The Read Me button: the viewer only for a read-me file that can be opened.

#include <gtest/gtest.h>

#include "session/SetupFileFixture.h"
#include "ui/CWelcomeDlg.h"

using ReadMeTest = SetupFileFixture;

TEST_F(ReadMeTest, MissingFileShowsNothing)
{
    CWelcomeDlg welcome;
    welcome.ShowReadMe();
    EXPECT_TRUE(m_platform.m_readMeRequests.empty());
}

TEST_F(ReadMeTest, ExistingFileGoesToTheViewerByItsFullPath)
{
    m_dir.WriteFile("README.TXT", "read me\n");
    CWelcomeDlg welcome;
    welcome.ShowReadMe();
    ASSERT_EQ(m_platform.m_readMeRequests.size(), 1u);
    EXPECT_EQ(m_platform.m_readMeRequests[0], m_dir / "README.TXT");
}
