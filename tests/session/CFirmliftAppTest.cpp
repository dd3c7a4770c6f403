/*
 * Checks a session's starting values, the lookup of the current session through TheApp, and the
 * timeout handed to waits. Constructing a CFirmliftApp makes it current and destroying it brings
 * back the latest one still alive, so the lookup test depends on object lifetimes.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "session/CFirmliftApp.h"

TEST(CFirmliftApp, SessionStartsWithItsInitialValues)
{
    CFirmliftApp app;
    EXPECT_EQ(app.m_strVersion, "0.00");
    EXPECT_EQ(app.m_strBootVersion, "0.00");
    EXPECT_EQ(app.m_nBaudRate, 9600);
    EXPECT_EQ(app.m_nCommTimeout, 2000);
    EXPECT_EQ(app.m_strModelName, "");
    EXPECT_EQ(app.m_strPortName, "");
    EXPECT_FALSE(app.m_serial.IsOpen());
    EXPECT_EQ(app.m_serial.GetBaudRate(), 9600);
    EXPECT_FALSE(app.m_calFile.IsOpen());
    EXPECT_FALSE(app.m_xformFile.IsOpen());
    EXPECT_EQ(app.m_pSheet, nullptr);
}

TEST(CFirmliftApp, TheAppIsTheLatestLivingSession)
{
    EXPECT_THROW(TheApp(), std::logic_error);
    {
        CFirmliftApp outer;
        EXPECT_EQ(&TheApp(), &outer);
        {
            CFirmliftApp inner;
            EXPECT_EQ(&TheApp(), &inner);
        }
        EXPECT_EQ(&TheApp(), &outer);
    }
    EXPECT_THROW(TheApp(), std::logic_error);

    // One that ends out of turn leaves the chain intact.
    auto* pFirst = new CFirmliftApp;
    CFirmliftApp second;
    // The older session lies below second, so it has to be unlinked from beneath the top.
    delete pFirst;
    EXPECT_EQ(&TheApp(), &second);
}

TEST(CFirmliftApp, CommTimeoutForWaitsIsNeverNegative)
{
    CFirmliftApp app;
    app.m_nCommTimeout = 750;
    EXPECT_EQ(app.CommTimeoutMs(), 750u);
    // Converted directly to 32 unsigned bits, -5 would become 4294967291, a wait of about 49 days.
    app.m_nCommTimeout = -5;
    EXPECT_EQ(app.CommTimeoutMs(), 0u);
}
