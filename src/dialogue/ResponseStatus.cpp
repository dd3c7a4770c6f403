/*
 * Turns the numeric result of a reply check into its message by searching a small table, with one
 * fixed text for a number the table lacks.
 */
#include "dialogue/ResponseStatus.h"

namespace {

constexpr struct {
    int nStatus;
    const char* pszText;
} kStatusTexts[] = {
    {RESPONSE_OK, ""},
    {RESPONSE_MISSING, "The response is missing or incomplete"},
    {RESPONSE_NOT_PRINTABLE, "The response contains non-printable characters"},
    {RESPONSE_NO_PROMPT, "The response is imcomplete - No > prompt"},
    {RESPONSE_ERROR_MESSAGE, "The ADCP returned an error message"},
    {RESPONSE_TOO_LONG, "The response is abnormally long"},
    {RESPONSE_NO_BANNER, "This break wakeup message did not contain \"Quorva\""},
};

constexpr const char kUnknownStatusText[] = "An unknown error has occurred";

} // namespace

std::string GetStatusText(int nStatus)
{
    // The search compares the stored number, not the row's position, so the rows may stand in any
    // order.
    for (const auto& row : kStatusTexts) {
        if (row.nStatus == nStatus) return row.pszText;
    }
    return kUnknownStatusText;
}
