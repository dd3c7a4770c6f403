#include "sim/MatrixFileText.h"

#include <cstdio>

namespace {

constexpr size_t kColumns = 4;

} // namespace

std::string MatrixRowText(const int32_t* pRow, const char* pszLineEnd)
{
    // Four values of at most 11 characters, three blanks and a short line end.
    char sz[64];
    std::snprintf(sz, sizeof sz, "%8d %8d %8d %8d", static_cast<int>(pRow[0]), static_cast<int>(pRow[1]),
                  static_cast<int>(pRow[2]), static_cast<int>(pRow[3]));
    return sz + std::string(pszLineEnd);
}

std::string MatrixFileText(const std::array<int32_t, 16>& matrix)
{
    std::string strFile;
    for (size_t nRow = 0; nRow < matrix.size() / kColumns; ++nRow) strFile += MatrixRowText(&matrix[nRow * kColumns], "\n");
    return strFile;
}
