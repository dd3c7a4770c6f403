#pragma once
// The result of checking an instrument's reply, and the message for each result.

#include <string>

enum ResponseStatus : int {
    RESPONSE_OK = 0,
    RESPONSE_MISSING = 1,
    RESPONSE_NOT_PRINTABLE = 2,
    RESPONSE_NO_PROMPT = 3,
    RESPONSE_ERROR_MESSAGE = 4,
    RESPONSE_TOO_LONG = 5,
    RESPONSE_NO_BANNER = 6,
};

// The message for a result; empty for RESPONSE_OK, a general message for an unknown value.
std::string GetStatusText(int nStatus);
