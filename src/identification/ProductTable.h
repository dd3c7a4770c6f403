#pragma once
// The product table: every instrument family this program knows, by the major version its
// application firmware reports. The kind tells what the configuration run does for the family:
// kind 1 has its transformation matrix captured before the upgrade; kinds 2 and 3 nothing.
// The last row (family 0, no name) ends the table and takes part in every search like any
// other row: family 0 finds it, and it is compatible with nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

struct ProductRow {
    uint8_t nRow;           // 0 to 15; not consulted
    uint8_t nFamily;        // major version of the application firmware
    uint8_t nKind;          // 1: capture the transformation matrix
    const char* pszModel;   // the model name shown to the user; empty for the end row
};

// Kind of the families whose transformation matrix is captured.
constexpr uint8_t kKindCapturesMatrix = 1;

constexpr std::array<ProductRow, 16> ProductTable = {{
    {0, 8, 1, "Keelmark"},
    {1, 9, 1, "Driftwise"},
    {2, 10, 1, "Rivello"},
    {3, 11, 1, "Keelmark Horizontal ADCP"},
    {4, 16, 1, "Keelmark"},
    {5, 19, 1, "Orvex"},
    {6, 30, 1, "Vanta-Kor"},
    {7, 31, 2, "Currento"},
    {8, 40, 2, "Lagrel"},
    {9, 41, 3, "Kestrum"},
    {10, 43, 1, "Keelmark Swiftline"},
    {11, 50, 1, "Keelmark Export"},
    {12, 51, 1, "Keelmark Controlled"},
    {13, 52, 1, "Keelmark Harborline"},
    {14, 53, 1, "Farrow"},
    {15, 0, 0, ""},
}};

// Index of the first row of the family; none when no row has it.
constexpr std::optional<size_t> FindProductRow(uint8_t nFamily)
{
    for (size_t i = 0; i < ProductTable.size(); ++i) {
        if (ProductTable[i].nFamily == nFamily) return i;
    }
    return std::nullopt;
}
