/*
 * Checks that the last-error value reads back as it was set, and that looking up a code's text
 * returns nothing for unknown codes and leaves that value as it was.
 */
#include <gtest/gtest.h>

#include "platform/SystemError.h"

namespace {

// ENOENT and ERROR_FILE_NOT_FOUND: both systems have a text for code 2.
constexpr uint32_t kNotFound = 2;

TEST(SystemError, LastErrorRoundTripsThePortsOwnCodes)
{
    SetLastSystemError(0x20000004);
    EXPECT_EQ(GetLastSystemError(), 0x20000004u);
    SetLastSystemError(0);
    EXPECT_EQ(GetLastSystemError(), 0u);
}

TEST(SystemError, TextIsEmptyOnlyForCodesTheSystemDoesNotKnow)
{
    EXPECT_FALSE(SystemErrorText(kNotFound).empty());
    EXPECT_EQ(SystemErrorText(0x20000004), "");
    EXPECT_EQ(SystemErrorText(0x7EFFFFFF), "");
}

TEST(SystemError, TextLeavesTheLastErrorAlone)
{
    SetLastSystemError(kNotFound);
    // A failed lookup could itself set a last error.
    SystemErrorText(0x20000004);
    EXPECT_EQ(GetLastSystemError(), kNotFound);
    SetLastSystemError(0);
}

} // namespace
