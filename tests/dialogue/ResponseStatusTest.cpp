/*
 * Checks that the listed result codes of the reply check give their messages, both through the
 * free function and through the static member of the command class, and that codes outside the
 * known ones share one fallback text.
 */
#include <gtest/gtest.h>

#include "dialogue/CNautrecSerialCommand.h"
#include "dialogue/ResponseStatus.h"

namespace {

TEST(ResponseStatus, EachResultHasItsMessage)
{
    const struct {
        // A plain int, so that the table can also hold 7 and -1.
        int nStatus;
        const char* pszText;
    } cases[] = {
        {RESPONSE_OK, ""},
        {RESPONSE_MISSING, "The response is missing or incomplete"},
        {RESPONSE_NOT_PRINTABLE, "The response contains non-printable characters"},
        {RESPONSE_NO_PROMPT, "The response is imcomplete - No > prompt"},
        {RESPONSE_ERROR_MESSAGE, "The ADCP returned an error message"},
        {RESPONSE_TOO_LONG, "The response is abnormally long"},
        {RESPONSE_NO_BANNER, "This break wakeup message did not contain \"Quorva\""},
        {7, "An unknown error has occurred"},
        {-1, "An unknown error has occurred"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetStatusText(c.nStatus), c.pszText) << c.nStatus;
        EXPECT_EQ(CNautrecSerialCommand::GetStatusText(c.nStatus), c.pszText) << c.nStatus;
    }
}

} // namespace
