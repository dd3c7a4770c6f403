// The whole-image check at start-up: which images are refused, and whether the message names
// the file, the line and what is wrong with it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/CImageReader.h"
#include "engine/CheckFirmwareImage.h"
#include "support/CScratchDirectory.h"

namespace {

// Writes S-record text to a scratch directory, runs CheckFirmwareImage on it and compares the
// complete fault text and the record count. A table of hand-made images covers accepted forms and
// individual faults, a second test covers paths that cannot be opened and a file over the size
// limit, and a third changes a valid image one digit at a time. The constants below are lines with
// correct checksums, so a table row that adds one bad line has just that fault.
const std::string kHeader = "S00600004844521B\n";   // S0, address 0000, "HDR"
// The last byte is the one's complement of the low byte of the sum of count, address and data:
// 08+01+00+00+01+02+03+04 is 13 hex, whose complement is EC. Edit any byte here and the checksum
// must be recomputed.
const std::string kS2a = "S20801000001020304EC\n";
const std::string kS2b = "S20801000405060708D8\n";
const std::string kS8 = "S804000000FB\n";

// "The firmware image PATH cannot be loaded.\n" + this.
std::string Loaded(const std::string& strPath, const std::string& strFault)
{
    return "The firmware image " + strPath + " cannot be loaded.\n" + strFault;
}

TEST(CheckFirmwareImage, FaultsAreNamedByLineBeforeAnythingIsSent)
{
    // One character over the limit of 158, so the length is what gets reported although the digits
    // are all hexadecimal.
    const std::string strTooLong = "S1" + std::string(157, '1');   // 159 characters
    struct Case {
        const char* szWhat;
        std::string strImage;
        std::string strFault;   // after "cannot be loaded.\n"; empty for a good image
        size_t nRecords;
    };
    // In the changed-digit row the bytes 08 01 00 04 05 06 07 09 sum to 28 hex, giving the
    // computed D7 against the stored D8. The binary row passes an explicit length of 8 to keep its
    // zero byte, and the split literals stop a hexadecimal escape from swallowing the letters
    // after it.
    const Case cases[] = {
        {"header, S2 lines and S8", kHeader + kS2a + kS2b + kS8, "", 4},
        {"what follows the end record is not read", "S1050000AABB95\nS9030000FC\nnot an S-record\n", "", 2},
        {"lower case, CR LF, no line feed at the end", "S2080100000a0b0c0dc8\r\nS804000000fb", "", 2},
        {"a data digit changed after the checksum was made", kHeader + kS2a + "S20801000405060709D8\n" + kS8,
         "Line 3: checksum D8 does not match its data (computed D7).", 0},
        {"a changed checksum on the end record", kHeader + kS2a + "S804000000FC\n",
         "Line 3: checksum FC does not match its data (computed FB).", 0},
        {"S2 lines with no end record: the file ends right after an S2 line", kHeader + kS2a + kS2b,
         "It ends after line 3 without an end record (S5, S8 or S9): it would be loaded only in part.", 0},
        {"S3 lines and an S7 alone: no record that ends the download", "S3090000000001020304EC\nS70500000000FA\n",
         "It ends after line 2 without an end record (S5, S8 or S9): it would be loaded only in part.", 0},
        {"empty file", "", "It is empty.", 0},
        {"blank first line", "\n" + kS2a + kS8, "Line 1: not an S-record line (it does not begin with \"S\").", 0},
        {"binary file", std::string("\x7F" "ELF\x02\x01\x01\0", 8) + std::string(300, '\0'),
         "Line 1: not an S-record line (it does not begin with \"S\").", 0},
        {"text after an S2 line", kS2a + "garbage\n" + kS8,
         "Line 2: not an S-record line (it does not begin with \"S\").", 0},
        {"a line cut after its type", kHeader + "S2\n" + kS8,
         "Line 2: too short to hold a record type and a byte count.", 0},
        {"a letter in the data", kHeader + kS2a + "S2080100040506070GD8\n" + kS8,
         "Line 3: character 18 ('G') is not a hexadecimal digit.", 0},
        {"a control byte in the data", kHeader + "S1050000AA\x01" "B95\n" + kS8,
         "Line 2: character 11 (byte 01) is not a hexadecimal digit.", 0},
        {"a count larger than the line", kHeader + kS2a + "S20901000405060708D8\n" + kS8,
         "Line 3: byte count 09 does not match the length of the line (16 digits after it, 18 expected).", 0},
        {"a count of zero", kHeader + "S100\n" + kS8,
         "Line 2: byte count 00 leaves no room for the checksum.", 0},
        {"a line longer than 158 characters", kHeader + strTooLong + "\n" + kS8,
         "Line 2: longer than 158 characters.", 0},
    };

    CScratchDirectory dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        const std::string strPath = dir.WriteFile("os.a0", c.strImage);
        const FirmwareImageCheck check = CheckFirmwareImage(strPath);
        // An empty expected fault means an accepted image, so the whole message must be empty too,
        // without the "cannot be loaded" sentence.
        EXPECT_EQ(check.strFault, c.strFault.empty() ? "" : Loaded(strPath, c.strFault));
        // A refused image reports 0 records even when valid lines precede the fault; an accepted
        // one counts its header and end record.
        EXPECT_EQ(check.nRecords, c.nRecords);
    }
}

TEST(CheckFirmwareImage, MissingAndOversizedImagesAreNamed)
{
    CScratchDirectory dir;
    const std::string strMissing = dir / "missing.a0";
    EXPECT_EQ(CheckFirmwareImage(strMissing).strFault,
              "The firmware image " + strMissing + " cannot be opened: it is missing, or it is not a file that can be read.");
    EXPECT_EQ(CheckFirmwareImage(dir.PathText()).strFault,   // a folder where the image should be
              "The firmware image " + dir.PathText() + " cannot be opened: it is missing, or it is not a file that can be read.");

    // The content is a valid image before it is enlarged, leaving the size as the fault to report.
    const std::string strLarge = dir.WriteFile("large.a0", kHeader + kS8);
    std::filesystem::resize_file(strLarge, CImageReader::kMaxImageBytes + 1);   // sparse: costs no disk
    EXPECT_EQ(CheckFirmwareImage(strLarge).strFault,
              "The firmware image " + strLarge + " is too large to be a firmware image (67108865 bytes; at most 67108864).");
}

TEST(CheckFirmwareImage, EveryChangedDigitIsRefusedNamingItsLine)
{
    // One hexadecimal digit changed anywhere from a line's count to its checksum: the line's own
    // checksum (or its count) no longer fits, and the message names that line. The type digit is
    // left alone: S-records do not cover it with their checksum.
    std::string strImage = SRecordLine(0, 0x0000, 2, {'F', 'W'});
    for (uint8_t i = 0; i < 3; ++i) strImage += SRecordLine(2, 0x010000 + 32u * i, 3, std::vector<uint8_t>(32, i));
    strImage += SRecordLine(8, 0x010000, 3, {});
    CScratchDirectory dir;
    // The unchanged image must pass first, otherwise the refusals below would prove nothing about
    // the changed digit.
    ASSERT_EQ(CheckFirmwareImage(dir.WriteFile("os.a0", strImage)).nRecords, 5u);

    size_t nLine = 1;
    size_t nColumn = 0;
    for (size_t i = 0; i < strImage.size(); ++i, ++nColumn) {
        const char c = strImage[i];
        if (c == '\n') {
            ++nLine;
            // The loop's ++nColumn wraps this back to 0 for the first character of the next line.
            nColumn = static_cast<size_t>(-1);
            continue;
        }
        // Columns 0 and 1 hold the "S" and the type digit, which are skipped.
        if (nColumn < 2 || c == '\r') continue;
        std::string strChanged = strImage;
        // The replacement always differs and is still hexadecimal, so the refusal has to come from
        // the count or checksum. One digit shifts a byte by less than 256, so the sum's low byte
        // cannot stay the same.
        strChanged[i] = c == '0' ? '1' : '0';
        const FirmwareImageCheck check = CheckFirmwareImage(dir.WriteFile("os.a0", strChanged));
        ASSERT_NE(check.strFault.find("\nLine " + std::to_string(nLine) + ": "), std::string::npos)
            << "line " << nLine << ", character " << nColumn + 1 << ": " << check.strFault;
        EXPECT_EQ(check.nRecords, 0u);
    }
    // Counting starts at 1 and rises at each of the five line feeds, hence 6.
    EXPECT_EQ(nLine, 6u);   // every line was visited
}

} // namespace
