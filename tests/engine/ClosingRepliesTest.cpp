// Whole upgrades (configuration page and upgrade page) against an instrument that answers the
// closing commands as an independent one may: each command echoed at once, its text and its
// prompt late, and each line of the "AF" sequence with a prompt of its own. The read-back must
// hear only its own listing: a good upgrade completes, a bad one still fails.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "engine/GetSystemConfiguration.h"
#include "engine/RunUpgradeSequence.h"

namespace {

using LateAnswers = std::vector<std::pair<std::string, uint32_t>>;

class ClosingRepliesTest : public EngineFixture {
protected:
    // The configuration page on an instrument of options, for an image of the target version
    // (boot code 1.12 required, the instrument's own); the refusal, empty on success.
    std::string Configure(const SimOptions& options, SimVersion target)
    {
        Start(options);
        m_app.m_strVersion = std::to_string(target.nMajor) + "." + std::to_string(target.nMinor);
        m_app.m_nVersionMajor = static_cast<uint8_t>(target.nMajor);
        m_app.m_nVersionMinor = static_cast<uint8_t>(target.nMinor);
        m_app.m_nBootMajor = 1;
        m_app.m_nBootMinor = 12;
        m_app.m_strFirmwareFile = m_dir.WriteFile("os.a0", SRecordLine(0, 0, 2, {'F', 'W'}) +
                                                               SRecordLine(2, 0x10000, 3, std::vector<uint8_t>(32, 0x5A)) +
                                                               SRecordLine(8, 0x10000, 3, {}));
        return GetSystemConfiguration();
    }

    bool RunUpgrade() { return Ends([] { RunUpgradeSequence(); }); }

    // When the instrument last received, and last began to send, a text holding strPart.
    uint64_t LastReceivedMs(const std::string& strPart) const { return LastMs(SimTranscriptEntry::ENTRY_RECEIVED, strPart); }
    uint64_t LastSentMs(const std::string& strPart) const { return LastMs(SimTranscriptEntry::ENTRY_SENT, strPart); }

private:
    uint64_t LastMs(SimTranscriptEntry::Kind eKind, const std::string& strPart) const
    {
        uint64_t tMs = 0;
        for (const SimTranscriptEntry& entry : m_pSim->Transcript().Entries()) {
            if (entry.eKind != eKind) continue;
            if (std::string(entry.bytes.begin(), entry.bytes.end()).find(strPart) != std::string::npos) tMs = entry.tMs;
        }
        return tMs;
    }
};

} // namespace

TEST_F(ClosingRepliesTest, LateAnswersToTheClosingCommandsStillEndInAVerifiedUpgrade)
{
    struct Case {
        const char* pszName;
        SimVersion firmware;
        SimVersion target;
        SimBanner eBanner;
        LateAnswers late;
    };
    const Case cases[] = {
        // The replies to "CR1" and "CK" were still arriving when the read-back's "PS0" went out.
        {"family 10, each line of the AF sequence with its prompt", {10, 7}, {10, 20}, BANNER_NORMAL,
         {{"AF", 0}, {"CR1", 0}, {"CK", 0}}},
        {"family 10, every answer late", {10, 7}, {10, 20}, BANNER_NORMAL, {{"AF", 1500}, {"CR1", 1500}, {"CK", 2500}}},
        // "CK" answers after the session's 2 s, within its own reply time-out.
        {"family 16, CK after 2 s", {16, 3}, {16, 31}, BANNER_NORMAL, {{"CK", 2500}}},
        {"family 16, a failed temperature offset cleared late", {16, 3}, {16, 31}, BANNER_TEMP_OFFSET,
         {{"&k", 1500}, {"CR1", 1500}, {"CK", 8000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_ui = CRecordingUserInterface();
        SimOptions options;
        options.firmware = c.firmware;
        options.eBanner = c.eBanner;
        options.lateAnswers = c.late;
        options.loadedFirmware = c.target;
        ASSERT_EQ(Configure(options, c.target), "");
        ASSERT_EQ(m_app.m_bSendAfSequence != 0, c.firmware.nMajor == 10);
        const std::map<int, std::vector<uint8_t>> blocks = m_pSim->Nvram().NumberedBlocks();

        EXPECT_FALSE(RunUpgrade()) << LastError();
        EXPECT_TRUE(m_ui.Errors().empty()) << LastError();
        EXPECT_TRUE(m_app.m_bUpgradeCompleted);
        EXPECT_TRUE(m_app.m_runRecord.bVerified);
        EXPECT_EQ(m_pSim->FirmwareVersion(), c.target);
        EXPECT_EQ(m_pSim->Nvram().NumberedBlocks(), blocks);
        EXPECT_FALSE(Exists(m_app.m_strCalFilePath));
        // The read-back began once the last closing reply had been sent whole.
        EXPECT_GT(LastReceivedMs("PS0"), LastSentMs("[Parameters saved as USER defaults]"));
        m_app.m_serial.Close();
    }
}

TEST_F(ClosingRepliesTest, LateAnswersNeverPassForTheReadBacksListing)
{
    // The same late answers, and a read-back that must fail: its listing names no version, or
    // the old one. The late replies before it are never taken for the listing.
    struct Case {
        const char* pszName;
        SimVersion loaded;     // what the instrument reports after the download
        bool bCorruptListing;  // the read-back's "PS0" has a firmware line without a version
        const char* pszDifference;
    };
    const Case cases[] = {
        {"no version in the listing", {16, 31}, true, "could not be read back from the Keelmark to compare with what was saved:\n    the firmware version\n"},
        {"the old version", {16, 3}, false, "    the firmware version (16.03, not 16.31)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_ui = CRecordingUserInterface();
        SimOptions options;
        options.firmware = {16, 3};
        options.lateAnswers = {{"CR1", 0}, {"CK", 2500}};
        options.loadedFirmware = c.loaded;
        // The first "PS0" is the configuration page's, the second the read-back's.
        if (c.bCorruptListing) options.faults.push_back({SimFault::FAULT_CORRUPT, "PS0", 2, 0});
        ASSERT_EQ(Configure(options, {16, 31}), "");

        EXPECT_TRUE(RunUpgrade());
        EXPECT_EQ(m_ui.ExitStatus(), EXIT_FAILED);
        EXPECT_FALSE(m_app.m_bUpgradeCompleted);
        EXPECT_NE(LastError().find(c.pszDifference), std::string::npos) << LastError();
        EXPECT_TRUE(Exists(m_app.m_strCalFilePath));
        m_app.m_serial.Close();
    }
}
