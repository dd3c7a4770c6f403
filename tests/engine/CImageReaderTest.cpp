// The image reader: which images are taken before anything is sent, and the download records
// built from their lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/CImageReader.h"
#include "support/CScratchDirectory.h"

namespace {

using ImageCheck = CImageReader::ImageCheck;
// Short names for the three results, so that the table of cases below stays readable.
constexpr ImageCheck VALID = CImageReader::IMAGE_VALID;
constexpr ImageCheck NO_SRECORDS = CImageReader::IMAGE_NO_SRECORDS;
constexpr ImageCheck INVALID = CImageReader::IMAGE_INVALID_DATA;

// Renders a record as two-digit hexadecimal bytes with single spaces between them, so that a
// mismatch can be read directly in the test output. The first byte gets no leading space.
std::string Hex(const CDownloadRecord& record)
{
    std::string strHex;
    // Room for the space, two digits and the terminating zero of one byte.
    char sz[4];
    for (size_t i = 0; i < record.Size(); ++i) {
        std::snprintf(sz, sizeof sz, "%s%02X", i ? " " : "", record.Bytes()[i]);
        strHex += sz;
    }
    return strHex;
}

// A data line of count 77: the longest that fits the line buffer (158 characters and LF).
std::string LongestLine()
{
    // The count 4D (77) covers two address bytes, 74 data bytes and the checksum, so the line has
    // 4 + 77 * 2 = 158 characters. The line feed is left to the caller.
    std::string strLine = "S1" "4D" "0000";
    // The checksum covers the count, the address and the data. The address is zero and adds
    // nothing.
    unsigned nSum = 0x4D;
    for (int i = 0; i < 74; ++i) {
        strLine += "11";
        nSum += 0x11;
    }
    char sz[4];
    // The checksum is the ones' complement of the sum's low byte: 77 + 74 * 17 = 1335, or 0x537,
    // whose low byte 37 gives C8.
    std::snprintf(sz, sizeof sz, "%02X", ~nSum & 0xFF);
    return strLine + sz;
}

// One image and what the reader must make of it. In the cases below, a bad first line, or a bad or
// absent line after an S2 first line, gives NO_SRECORDS; a fault found further on gives INVALID.
// An empty record list on a valid image means that its records are read but not compared.
struct ImageCase {
    const char* szWhat;
    std::string strImage;
    ImageCheck eCheck;
    std::vector<std::string> records;   // every record sent, when the image is taken
};

TEST(CImageReader, ImagesTakenOrRefusedBeforeAnythingIsSent)
{
    const std::string strHeader = "S00600004844521B\n";   // S0, address 0000, "HDR"
    // Count, address and data add up to 0x13, so the checksum is EC.
    const std::string strS2a = "S20801000001020304EC\n";
    const std::string strS2b = "S20801000405060708D8\n";
    const std::string strS8 = "S804000000FB\n";
    const std::string strLongest = LongestLine();
    const ImageCase cases[] = {
        {"S0 header and S8 end record", strHeader + strS2a + strS8, VALID,
         {"7F 00 06 00 00 48 44 52 1B", "7F 02 08 01 00 00 01 02 03 04 EC", "7F 08 04 00 00 00 FB"}},
        {"S1 lines and S9: what follows the end record is never read",
         "S1050000AABB95\nS9030000FC\nnot an S-record\n\x01\x02", VALID,
         {"7F 01 05 00 00 AA BB 95", "7F 09 03 00 00 FC"}},
        {"S5 before S8: the S5 record ends the download", strS2a + "S5030001FB\n" + strS8, VALID,
         {"7F 02 08 01 00 00 01 02 03 04 EC", "7F 05 03 00 01 FB"}},
        {"lower-case and CR LF", "S2080100000a0b0c0dc8\r\nS804000000fb\r\n", VALID,
         {"7F 02 08 01 00 00 0A 0B 0C 0D C8", "7F 08 04 00 00 00 FB"}},
        {"last line without its line feed", strS2a + "S804000000FB", VALID,
         {"7F 02 08 01 00 00 01 02 03 04 EC", "7F 08 04 00 00 00 FB"}},
        {"longest line that fits the buffer", strLongest + "\nS9030000FC\n", VALID, {}},
        {"S3 lines ending with an S7 alone: no end record", "S3090000000001020304EC\nS70500000000FA\n", INVALID, {}},
        {"S2 lines without an end record", strS2a + strS2b, INVALID, {}},
        {"blank line between two S2 lines", strS2a + strS2b + "\n" + strS2a + strS8, INVALID, {}},
        // A line whose checksum does not match its data is refused, never sent with a new one.
        {"a data digit changed after the checksum was made", strHeader + strS2a + "S20801000405060709D8\n" + strS8,
         INVALID, {}},
        {"a wrong checksum on the end record", strHeader + strS2a + "S804000000FA\n", INVALID, {}},
        {"a wrong checksum on the first line", "S2080100000102030400\n" + strS2b + strS8, NO_SRECORDS, {}},
        {"a checksum that is not hexadecimal", strHeader + strS2a + "S20801000405060708Z8\n" + strS8, INVALID, {}},
        {"a line one character too long for the buffer", strHeader + strS2a + strLongest + "\r\n" + strS8, INVALID, {}},
        {"a field that is not hexadecimal", strHeader + strS2a + "S2080100040506070GD8\n" + strS8, INVALID, {}},
        {"a count larger than the line", strHeader + strS2a + "S20901000405060708D8\n" + strS8, INVALID, {}},
        {"a count of zero", strHeader + strS2a + "S100\n" + strS8, INVALID, {}},
        {"a type that is not a digit", strHeader + strS2a + "SG0801000405060708D8\n" + strS8, INVALID, {}},
        {"first line S2 and second line bad: refused as not an image", strS2a + "garbage\n" + strS8, NO_SRECORDS, {}},
        {"first line S2 and nothing after it", strS2a, NO_SRECORDS, {}},
        {"empty file", "", NO_SRECORDS, {}},
        {"blank first line", "\n" + strS2a + strS8, NO_SRECORDS, {}},
        {"binary file", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10) + std::string(300, '\0'), NO_SRECORDS, {}},
        {"one endless line", "S" + std::string(100000, '1'), NO_SRECORDS, {}},
    };

    CScratchDirectory dir;
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CImageReader reader;
        // A fresh reader for each case, so no position or look-ahead carries over from the image
        // before.
        ASSERT_TRUE(reader.Open(dir.WriteFile("os.a0", c.strImage)));
        ASSERT_EQ(reader.CheckWholeImage(), c.eCheck);
        if (c.eCheck != VALID) continue;

        // After the check the image is read again from its start, record by record.
        EXPECT_EQ(reader.Position(), 0u);
        std::vector<std::string> records;
        CDownloadRecord record;
        // The end record is collected too, because the test comes after the read. The limit of 100
        // stops the loop if no end record is ever reported.
        do {
            ASSERT_TRUE(reader.ReadNextRecord(record));
            records.push_back(Hex(record));
        } while (!record.EndsDownload() && records.size() < 100);
        if (!c.records.empty()) {
            EXPECT_EQ(records, c.records);
        }
    }
}

TEST(CImageReader, LookAheadAfterAnS2LineKeepsThePositionOneLineAhead)
{
    // Progress is taken from the file position: during S2 lines it runs one line ahead.
    const std::string strS2a = "S20801000001020304EC\n";
    const std::string strS2b = "S20801000405060708D8\n";
    const std::string strS8 = "S804000000FB\n";
    CScratchDirectory dir;
    CImageReader reader;
    ASSERT_TRUE(reader.Open(dir.WriteFile("os.a0", strS2a + strS2b + strS8)));
    ASSERT_EQ(reader.CheckWholeImage(), VALID);
    CDownloadRecord record;
    const uint64_t positions[] = {strS2a.size() * 2, strS2a.size() * 2 + strS8.size(), strS2a.size() * 2 + strS8.size()};
    for (uint64_t nPosition : positions) {
        ASSERT_TRUE(reader.ReadNextRecord(record));
        EXPECT_EQ(reader.Position(), nPosition);
    }
    EXPECT_TRUE(record.EndsDownload());
}

TEST(CImageReader, ImageThatShrinksWhileReadIsCutShortNotSent)
{
    // A file cut after the check: the reader sees the end of the file and gives no record.
    const std::string strS1 = "S1050000AABB95\n";
    std::string strImage;
    // Data already buffered survives the cut, so the image must reach far beyond it for the cut to
    // be noticed at the exact line.
    for (int i = 0; i < 20000; ++i) strImage += strS1;   // far more than the file's own buffer
    CScratchDirectory dir;
    const std::string strPath = dir.WriteFile("os.a0", strImage + "S9030000FC\n");
    CImageReader reader;
    ASSERT_TRUE(reader.Open(strPath));
    ASSERT_EQ(reader.CheckWholeImage(), VALID);
    CDownloadRecord record;
    ASSERT_TRUE(reader.ReadNextRecord(record));
    // The 20000 lines of 15 bytes make 300000; the cut at 150006 leaves 10000 whole lines and the
    // six characters "S10500".
    std::filesystem::resize_file(strPath, strImage.size() / 2 + 6);   // a line cut in the middle
    // Counts the record read before the cut.
    int nRecords = 1;
    while (nRecords < 20000 && reader.ReadNextRecord(record)) ++nRecords;
    EXPECT_EQ(nRecords, 10000);
    EXPECT_FALSE(record.EndsDownload());
    // The end stays the end: asking again gives no record either.
    EXPECT_FALSE(reader.ReadNextRecord(record));
}

} // namespace
