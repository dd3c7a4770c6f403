// What the check before an upgrade says an image would load: the records the download sends,
// the data records among them, their address range and bytes, and the digest of the file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/CheckFirmwareImage.h"
#include "engine/SummariseFirmwareImage.h"
#include "platform/Sha256.h"

namespace {

using SummariseFirmwareImageTest = EngineFixture;

} // namespace

TEST_F(SummariseFirmwareImageTest, CountsWhatTheDownloadSendsUpToTheEndRecord)
{
    // Records of every address width, in no order of address, one with no data byte at all, and
    // a record after the end record, which is never sent.
    const std::string strImage = SRecordLine(0, 0, 2, {'H', 'D', 'R'}) +
                                 SRecordLine(2, 0x010000, 3, std::vector<uint8_t>(32, 0x11)) +
                                 SRecordLine(1, 0x0100, 2, {1, 2, 3, 4}) +
                                 SRecordLine(3, 0xFFFFFFF0, 4, std::vector<uint8_t>(16, 0x22)) +
                                 SRecordLine(2, 0x000010, 3, {}) +
                                 SRecordLine(8, 0x010000, 3, {}) +
                                 SRecordLine(1, 0x0000, 2, {9, 9});
    const std::string strPath = m_dir.WriteFile("image.hex", strImage);

    const FirmwareImageSummary summary = SummariseFirmwareImage(strPath);
    EXPECT_EQ(summary.strFault, "");
    EXPECT_EQ(summary.nRecords, 6u);
    EXPECT_EQ(summary.nDataRecords, 3u);
    EXPECT_EQ(summary.nDataBytes, 52u);
    EXPECT_EQ(summary.nLowest, 0x0100u);
    EXPECT_EQ(summary.nHighest, 0xFFFFFFFFu);   // the last byte of the highest record, no wrap
    EXPECT_EQ(summary.nFileBytes, strImage.size());
    EXPECT_EQ(summary.strSha256, FileSha256Hex(strPath));
    EXPECT_EQ(summary.strSha256.size(), 64u);
}

TEST_F(SummariseFirmwareImageTest, ImageThatCannotBeLoadedGivesTheStartUpChecksMessage)
{
    for (const std::string& strImage : {SRecordLine(2, 0x10000, 3, {1, 2}, 1) + SRecordLine(8, 0, 3, {}),
                                        SRecordLine(2, 0x10000, 3, {1, 2}), std::string()}) {
        const std::string strPath = m_dir.WriteFile("image.hex", strImage);
        const FirmwareImageSummary summary = SummariseFirmwareImage(strPath);
        EXPECT_FALSE(summary.strFault.empty());
        EXPECT_EQ(summary.strFault, CheckFirmwareImage(strPath).strFault);
        EXPECT_EQ(summary.nRecords, 0u);
        EXPECT_EQ(summary.strSha256, "");
    }
}
