/*
 * Formats the matrix row by row in a small stack buffer and appends each to the result.
 */
#include "identification/MatrixFileText.h"

#include <cstdio>

namespace {

constexpr const char* kFileRowFormat = "%8d %8d %8d %8d\n";

} // namespace

std::string MatrixFileText(const TransformMatrix& rows)
{
    std::string strText;
    for (const auto& row : rows) {
        // Four 32-bit values with their blanks always fit.
        char szRow[64];
        // The longest row has four values of 11 characters, three blanks and a line end, 48 in
        // all.
        const int n = std::snprintf(szRow, sizeof szRow, kFileRowFormat, row[0], row[1], row[2], row[3]);
        if (n > 0 && static_cast<size_t>(n) < sizeof szRow) strText.append(szRow, static_cast<size_t>(n));
    }
    return strText;
}
