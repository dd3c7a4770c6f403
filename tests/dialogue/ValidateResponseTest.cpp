/*
 * Checks the verdict on a collected reply and the order in which its rules apply. Each table row
 * is loaded as the reply and then judged. The first rule broken decides: nothing received, a byte
 * above 127 (command replies only), 1023 or more characters, Err or ERR, no prompt at the end, and
 * for a banner alone the maker's name.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogue/CommandFixture.h"

namespace {

class ValidateResponseTest : public CommandFixture {};

// Names for the flag of ValidateResponse: true applies the 7-bit check, false the check for the
// maker's name instead.
constexpr bool kCommandReply = true;
constexpr bool kBanner = false;

TEST_F(ValidateResponseTest, RulesApplyInOrder)
{
    const std::string strBanner = "\r\n[BREAK Wakeup A]\r\nQUORVA Keelmark ADCP\r\nVersion 16.30\r\n>";
    // One more byte makes 1023, the shortest length that is refused as too long.
    const std::string strLong(1022, 'a');
    // Rows that break two rules at once pin the order. "ERR" with 1020 letters is 1023 characters
    // long, yet the length decides; "ERR 012" also lacks its prompt, yet counts as an error
    // message.
    const struct {
        const char* pszCase;
        std::string strReply;
        bool bCommandReply;
        ResponseStatus eExpected;
    } cases[] = {
        {"no reply to a command", "", kCommandReply, RESPONSE_MISSING},
        {"no reply to a break", "", kBanner, RESPONSE_MISSING},
        {"plain command reply", "OK\r\n>", kCommandReply, RESPONSE_OK},
        {"control characters are 7-bit text", "\x01\x7F\r\n>", kCommandReply, RESPONSE_OK},
        {"byte above 127 in a command reply", "OK\xE0\r\n>", kCommandReply, RESPONSE_NOT_PRINTABLE},
        {"byte above 127 in a banner", "\xE0" + strBanner, kBanner, RESPONSE_OK},
        {"non-printable before too long", strLong + "\xFF", kCommandReply, RESPONSE_NOT_PRINTABLE},
        {"1022 characters ending in the prompt", std::string(1021, 'a') + ">", kCommandReply, RESPONSE_OK},
        {"1023 characters ending in the prompt", strLong + ">", kCommandReply, RESPONSE_TOO_LONG},
        {"1024 characters", strLong + "ab", kCommandReply, RESPONSE_TOO_LONG},
        {"too long before the error rule", "ERR" + std::string(1020, 'a'), kCommandReply, RESPONSE_TOO_LONG},
        {"Err ending in the prompt", "Err 010: unknown command\r\n>", kCommandReply, RESPONSE_ERROR_MESSAGE},
        {"ERR ending in the prompt", "ERR\r\n>", kCommandReply, RESPONSE_ERROR_MESSAGE},
        {"ERR before the prompt rule", "ERR 012", kCommandReply, RESPONSE_ERROR_MESSAGE},
        {"ERR in a banner", "ERR\r\n>", kBanner, RESPONSE_ERROR_MESSAGE},
        {"lower-case err is no error", "no err\r\n>", kCommandReply, RESPONSE_OK},
        {"no prompt", "OK\r\n", kCommandReply, RESPONSE_NO_PROMPT},
        {"prompt not at the end", "OK>\r\n", kCommandReply, RESPONSE_NO_PROMPT},
        {"banner without prompt", "QUORVA ADCP\r\n", kBanner, RESPONSE_NO_PROMPT},
        {"banner without the maker", "\r\nBoot firmware 1.04\r\n>", kBanner, RESPONSE_NO_BANNER},
        {"banner in lower case", "quorva adcp\r\n>", kBanner, RESPONSE_NO_BANNER},
        {"banner in upper case", strBanner, kBanner, RESPONSE_OK},
        {"banner in mixed case", "Quorva ADCP\r\n>", kBanner, RESPONSE_OK},
        {"command reply needs no maker", "Keelmark\r\n>", kCommandReply, RESPONSE_OK},
    };
    for (const auto& c : cases) {
        LoadReply(c.strReply);
        // Stops the test if the loaded reply is not the row's text, since the verdict would then
        // be about something else.
        ASSERT_EQ(Response(), c.strReply) << c.pszCase;
        EXPECT_EQ(m_command.ValidateResponse(c.bCommandReply), c.eExpected) << c.pszCase;
    }
}

} // namespace
