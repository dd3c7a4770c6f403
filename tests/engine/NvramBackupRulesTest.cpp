// The rules of the backup that need no instrument: the page scan, the record of a block found,
// the reply lines, and the backup file format as the restore reads it back.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/CParameterBlockSearch.h"
#include "engine/CalibrationBackupFormat.h"
#include "engine/NvramReplyParsing.h"

namespace {

using Page = uint8_t[kMemoryPageSize];

// Gathers the offsets of every slot for one comparison, so an unexpected hit in a slot the test
// does not name fails too. An offset of 0 stands for no block on the page scanned last.
std::vector<int> Offsets(const CParameterBlockSearch& search)
{
    std::vector<int> offsets;
    for (size_t nSlot = 0; nSlot < kSearchSlots; ++nSlot) offsets.push_back(search.Offset(nSlot));
    return offsets;
}

} // namespace

TEST(NvramBackupRulesTest, PageScanKeepsTheFirstCopyOfEachBlock)
{
    CParameterBlockSearch search;
    search.Reset();
    Page page0 = {};
    page0[0] = 0x83;       // the very first byte: found, but offset 0 means "none", never saved
    page0[5] = 0x82;
    page0[9] = 0x82;       // a second copy in the same page
    page0[12] = 0x91;      // User Configuration is never searched for
    page0[13] = 0xAA;
    page0[20] = 0x8C;
    page0[30] = 0xFF;      // the end of the page's blocks
    page0[31] = 0x81;
    EXPECT_EQ(search.ScanMemoryPage(page0, 0x0000), 0x1000u);
    // The 16 must equal kSearchSlots, or the vectors differ in length and the comparison fails.
    // Tag 0x82 lands in slot 1 and 0x8C in slot 15. The 0x81 behind the end mark leaves slot 0 at
    // 0.
    std::vector<int> expected(16, 0);
    expected[1] = 5;
    expected[15] = 20;
    EXPECT_EQ(Offsets(search), expected);

    // The next page: a tag found before is passed over, a new one is taken.
    Page page1 = {};
    page1[3] = 0x82;
    page1[4] = 0x81;
    EXPECT_EQ(search.ScanMemoryPage(page1, 0x1000), 0x0100u);
    // Offsets belong to the page just scanned, so slots 1 and 15 go back to 0, while the search
    // still remembers that their tags were found.
    expected.assign(16, 0);
    expected[0] = 4;
    EXPECT_EQ(Offsets(search), expected);
    // The text covers both pages together: Tilt Data came from the first and Beam Data from the
    // second, so neither is listed.
    EXPECT_EQ(search.MissingRequiredText(),
              "Factory Fluxgate Data not found.\nTemperature Offset not found.\nPressure Offset not found.\n"
              "Feature Data not found.\n");

    // A page that starts with the end mark holds no block; the last page is followed by itself.
    Page erased;
    std::memset(erased, 0xFF, sizeof erased);
    erased[1] = 0x85;
    EXPECT_EQ(search.ScanMemoryPage(erased, 0x0100), 0x1100u);
    EXPECT_EQ(Offsets(search), std::vector<int>(16, 0));
    EXPECT_EQ(search.ScanMemoryPage(erased, 0x1100), 0x1100u);

    // A new search finds everything again.
    search.Reset();
    // The 0x82 at offset 3 of this same page was passed over earlier. It is taken now because
    // Reset forgets the tags already found.
    search.ScanMemoryPage(page1, 0x0000);
    EXPECT_EQ(search.Offset(1), 3);
}

TEST(NvramBackupRulesTest, RecordOfABlockFoundStaysInsideItsDump)
{
    struct Case {
        const char* pszWhat;
        size_t nSlot;
        uint8_t byFirst;
        int nLength;    // -1: no record
        size_t nFrom;
    };
    // The length is 255 minus the first byte: 255 - 0x82 (130) = 125. Slot 0 also leaves out 34
    // leading bytes, so 255 - 129 - 34 = 92 bytes from index 35. There 221 gives exactly 0, still
    // a record, and 222 gives -1, which is none. In slot 1 a first byte of 0xFF gives no record
    // either.
    const Case cases[] = {
        {"Tilt Data", 1, 0x82, 125, 1},
        {"Beam Data", 0, 0x81, 92, 35},
        {"ExpertMode", 15, 0x8C, 115, 1},
        {"a dump that starts with 0xFF", 1, 0xFF, -1, 1},
        {"Beam Data whose first byte is 221", 0, 221, 0, 35},
        {"Beam Data whose first byte is 222", 0, 222, -1, 35},
        {"Beam Data whose first byte is 0xFE", 0, 0xFE, -1, 35},
        {"a first byte of 0x00 (255 bytes)", 2, 0x00, 255, 1},
    };
    for (const Case& c : cases) {
        Page dump;
        // Each byte holds its own index, so data copied from a wrong start or with a wrong length
        // shows up in the comparison.
        for (size_t i = 0; i < kMemoryPageSize; ++i) dump[i] = static_cast<uint8_t>(i);
        dump[0] = c.byFirst;
        std::vector<uint8_t> file;
        EXPECT_EQ(CParameterBlockSearch::AppendFoundBlock(c.nSlot, dump, file), c.nLength >= 0) << c.pszWhat;
        // A refused block must leave the file untouched. The expected record is not built here,
        // since a length of -1 would give a reversed range.
        if (c.nLength < 0) {
            EXPECT_TRUE(file.empty()) << c.pszWhat;
            continue;
        }
        // A record is the block number (slot + 1), the length, the data and a closing zero. The
        // longest case, 255 bytes from index 1, reads up to dump[255].
        std::vector<uint8_t> expected = {static_cast<uint8_t>(c.nSlot + 1), static_cast<uint8_t>(c.nLength)};
        expected.insert(expected.end(), dump + c.nFrom, dump + c.nFrom + c.nLength);
        expected.push_back(0x00);
        EXPECT_EQ(file, expected) << c.pszWhat;
    }
}

TEST(NvramBackupRulesTest, ReplyLinesGiveBytesOnlyWhenWhole)
{
    const struct {
        const char* pszLine;
        bool bWhole;
    } pageLines[] = {
        {"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", true},
        {"  0 1 2 3 4 5 6 7 8 9 a b c d e f  trailing text", true},
        {"100 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", true},   // low 8 bits of 0x100
        {"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E", false},      // 15 values
        {"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0G", false},   // not hexadecimal
        {"00 01 02 03 04 05 06 07 ?? 09 0A 0B 0C 0D 0E 0F", false},
        {"", false},
    };
    for (const auto& c : pageLines) {
        uint8_t values[kPageLineValues] = {};
        EXPECT_EQ(ParseMemoryPageLine(c.pszLine, values), c.bWhole) << c.pszLine;
        if (c.bWhole) {
            // Checks both ends of the line at once: the first value must be 0x00 and the sixteenth
            // 0x0F, which makes 0x0F00.
            EXPECT_EQ(values[0] | (values[15] << 8), 0x0F00) << c.pszLine;
        }
    }
    EXPECT_EQ(ParseHexPairs("0aFf10"), (std::vector<uint8_t>{0x0A, 0xFF, 0x10}));
    // A digit without a partner is dropped, and the pairs before it are kept.
    EXPECT_EQ(ParseHexPairs("0aF"), (std::vector<uint8_t>{0x0A}));
    // Parsing stops at the first pair that is not two hexadecimal digits, here the space, so the
    // later Ff is not picked up.
    EXPECT_EQ(ParseHexPairs("0a Ff"), (std::vector<uint8_t>{0x0A}));
    EXPECT_TRUE(ParseHexPairs("").empty());
}

TEST(NvramBackupRulesTest, BackupFileIsReadBackWholeOrNotAtAll)
{
    std::vector<uint8_t> file;
    const std::vector<uint8_t> tilt(125, 0x33);
    AppendCalibrationRecord(file, 2, tilt.data(), tilt.size());
    AppendCalibrationRecord(file, 13, nullptr, 0);          // a record of length 0
    // Each record adds 3 bytes to its data: 125 + 3 = 128 for tilt, and 3 for the empty one.
    EXPECT_EQ(file.size(), 128u + 3u);
    std::vector<CalibrationRecord> records;
    std::string strReason;
    ASSERT_TRUE(ParseCalibrationBackup(file, records, strReason)) << strReason;
    // ASSERT rather than EXPECT, because the lines below index into records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].nNumber, 2);
    EXPECT_EQ(records[0].data, tilt);
    EXPECT_EQ(records[1].nNumber, 13);
    EXPECT_TRUE(records[1].data.empty());
    EXPECT_TRUE(ParseCalibrationBackup({}, records, strReason)) << "an empty file holds no records";
    // The two records of the previous call are gone: parsing replaces the contents of the vector
    // and does not append to it.
    EXPECT_TRUE(records.empty());

    // Bytes that name no block (0, 18, 0xFF) are passed over, before and between records.
    ASSERT_TRUE(ParseCalibrationBackup({0, 15, 1, 5, 0, 18, 0xFF, 0, 13, 0, 0}, records, strReason)) << strReason;
    // The first 0 is skipped, 15, 1, 5, 0 is a record, 18, 0xFF, 0 are skipped, and 13, 0, 0 is an
    // empty record.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].nNumber, 15);
    EXPECT_EQ(records[0].data, std::vector<uint8_t>{5});
    EXPECT_EQ(records[1].nNumber, 13);
    EXPECT_TRUE(records[1].data.empty());
    EXPECT_TRUE(ParseCalibrationBackup({0, 18, 0xFF}, records, strReason));
    EXPECT_TRUE(records.empty());

    // The first case keeps 121 of 131 bytes, so the tilt record, which needs 128, is cut. The last
    // case is all zeros, which would otherwise be passed over, so only the size limit can refuse
    // it.
    const struct {
        const char* pszWhat;
        std::vector<uint8_t> bytes;
        const char* pszReason;
    } broken[] = {
        {"cut inside the data", std::vector<uint8_t>(file.begin(), file.end() - 10), "ends inside the record of block 2"},
        {"cut after the number", {15}, "ends inside the record of block 15"},
        {"cut before the closing zero", {15, 2, 1, 2}, "ends inside the record of block 15"},
        {"a stray byte, then a record cut short", {0, 1, 5, 0}, "ends inside the record of block 1"},
        {"no closing zero", {15, 1, 5, 7}, "does not end with a zero byte"},
        {"far too long", std::vector<uint8_t>(kMaxBackupFileBytes + 1, 0), "larger than any calibration backup"},
    };
    for (const auto& c : broken) {
        // Cleared so that a reason left by the case before cannot satisfy the search below.
        strReason.clear();
        EXPECT_FALSE(ParseCalibrationBackup(c.bytes, records, strReason)) << c.pszWhat;
        EXPECT_NE(strReason.find(c.pszReason), std::string::npos) << c.pszWhat << ": " << strReason;
    }
}
