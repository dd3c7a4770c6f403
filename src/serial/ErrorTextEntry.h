#pragma once
// One row of a device error table: a code and its text. A table ends with the row whose code
// is IO_TABLE_END.

#include <cstdint>

struct ErrorTextEntry {
    uint32_t dwCode;
    const char* pszText;
};
