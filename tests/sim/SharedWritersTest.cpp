// The S-record line writer and the matrix-file writer that the simulated instrument, the tests
// and the benchmark share, held against lines and a file known to be right: an image the
// program's reader accepted from another tool, and the matrix file of an instrument as the
// program captured it. A fault here would make every test that builds an image or a matrix
// file agree with a wrong program.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "sim/MatrixFileText.h"
#include "sim/SRecordWriter.h"

TEST(SharedWriters, SRecordLinesAreTheKnownLinesOfAnImage)
{
    const std::vector<uint8_t> kHeader{'H', 'D', 'R'};
    const std::vector<uint8_t> kData{0x01, 0x02, 0x03, 0x04};
    const struct {
        const char* pszWhat;
        std::string strLine;
        const char* pszExpected;
    } cases[] = {
        {"S0 header, 2-byte address", SRecordLine(0, 0, 2, kHeader), "S00600004844521B\r\n"},
        {"S1 data, 2-byte address", SRecordLine(1, 0x0100, 2, kData), "S107010001020304ED\r\n"},
        {"S2 data, 3-byte address", SRecordLine(2, 0x010000, 3, kData), "S20801000001020304EC\r\n"},
        {"S3 data, 4-byte address", SRecordLine(3, 0xFFFFFFF0, 4, kData), "S309FFFFFFF001020304FF\r\n"},
        {"S8 end, no data", SRecordLine(8, 0, 3, {}), "S804000000FB\r\n"},
        {"the address already in the data", SRecordLine(2, 0, 0, {0x01, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04}),
         "S20801000001020304EC\r\n"},
        {"a checksum made wrong by one", SRecordLine(2, 0x010000, 3, kData, 1), "S20801000001020304ED\r\n"},
        {"another line end", SRecordLine(8, 0, 3, nullptr, 0, 0, "\n"), "S804000000FB\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.strLine, c.pszExpected) << c.pszWhat;
}

TEST(SharedWriters, MatrixFileIsTheKnownFileOfAnInstrument)
{
    const std::array<int32_t, 16> matrix{23946, -23946, 0, 0, 0, 0, -23946, 23946,
                                         4358, 4358, 4358, 4358, 16935, 16935, -16935, -16935};
    EXPECT_EQ(MatrixFileText(matrix), "   23946   -23946        0        0\n"
                                      "       0        0   -23946    23946\n"
                                      "    4358     4358     4358     4358\n"
                                      "   16935    16935   -16935   -16935\n");
    // A value wider than its column takes the room it needs; the instrument's listing ends its
    // rows with CR LF.
    const int32_t wide[4] = {-12345678, 2147483647, -2147483647 - 1, 7};
    EXPECT_EQ(MatrixRowText(wide, "\r\n"), "-12345678 2147483647 -2147483648        7\r\n");
}
