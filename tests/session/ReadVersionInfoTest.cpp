/*
 * Checks how the application turns the platform's packed version numbers and product name into
 * display text. A test sets the values on the platform double, then calls ReadVersionInfo and, for
 * the title, FormatTitle after it, because the title is built from the strings read before.
 */
#include <gtest/gtest.h>

#include "SetupFileFixture.h"

TEST_F(SetupFileFixture, VersionTextLeavesOutTrailingZeroParts)
{
    const struct {
        uint32_t dwMS;
        uint32_t dwLS;
        const char* pszText;
    } cases[] = {
        {0x00010009, 0x00000000, "1.09"},         // 1.9.0.0
        {0x00010000, 0x00000000, "1.00"},
        {0x000C0022, 0x00000000, "12.34"},
        {0x00010009, 0x00020003, "1.09.02.03"},   // low word of LS set: all four parts
        {0x00010009, 0x00000003, "1.09.00.03"},
        {0x00010009, 0x00020000, "1.09.02"},      // only the high word of LS: three parts
        {0x0002000F, 0x00100000, "2.15.16"},
        {0xFFFFFFFF, 0xFFFFFFFF, "65535.65535.65535.65535"},
    };
    for (const auto& c : cases) {
        m_platform.m_version = {true, c.dwMS, c.dwLS, "Firmlift"};
        CFirmliftApp app;
        app.ReadVersionInfo();
        EXPECT_EQ(app.m_strFileVersion, c.pszText);
        EXPECT_EQ(app.m_strProductName, "Firmlift");
    }
}

TEST_F(SetupFileFixture, TitleNamesProductAndVersion)
{
    m_platform.m_version = {true, 0x00010009, 0, "Firmlift"};
    CFirmliftApp app;
    app.ReadVersionInfo();
    app.FormatTitle();
    EXPECT_EQ(app.m_strTitle, "Quorva ADCP Firmware Upgrade Utility - Firmlift v1.09");
}

TEST_F(SetupFileFixture, TitleWithoutVersionHasEmptyFields)
{
    // No version at all, and a version without a product name.
    const ProgramVersionInfo versions[] = {{false, 0x00010009, 0, "Firmlift"}, {true, 0x00020000, 0, ""}};
    // The fixed text stays when a field is empty, hence the two spaces before "v". In the first
    // row the false flag outweighs the name and number beside it.
    const char* pszTitles[] = {"Quorva ADCP Firmware Upgrade Utility -  v", "Quorva ADCP Firmware Upgrade Utility -  v2.00"};
    for (size_t i = 0; i < 2; ++i) {
        m_platform.m_version = versions[i];
        CFirmliftApp app;
        app.ReadVersionInfo();
        app.FormatTitle();
        EXPECT_EQ(app.m_strProductName, "");
        EXPECT_EQ(app.m_strTitle, pszTitles[i]);
    }

    // Format characters in the product name are shown as they are.
    m_platform.m_version = {true, 0x00010000, 0, "%s%n%d"};
    CFirmliftApp app;
    app.ReadVersionInfo();
    app.FormatTitle();
    // A name used as a format string would make "%n" write through an argument that was never
    // passed.
    EXPECT_EQ(app.m_strTitle, "Quorva ADCP Firmware Upgrade Utility - %s%n%d v1.00");
}
