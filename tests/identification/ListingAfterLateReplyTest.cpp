// The system listing read by its content when a reply to an earlier command is still arriving
// as "PS0" goes out: the late reply's lines and prompts come first and never end the listing
// nor count as it; a listing that does not follow is given up soon, not at the listing's time
// limit.

#include <gtest/gtest.h>

#include "ConfigurationFixture.h"
#include "identification/ReadFirmwareVersion.h"
#include "identification/ReadSystemListing.h"

namespace {

constexpr const char* kLateKeep = "CK\r\n[Parameters saved as USER defaults]\r\n>";
constexpr const char* kLateDefaults = "CR1\r\n[Parameters set to FACTORY defaults]\r\n>";
constexpr const char* kUnknownCommand = "\r\nERR 010 unknown command\r\n>";

std::string ListingWith(const std::string& strFirmwareLine)
{
    return "\r\n    Instrument S/N:  4471\r\n       Frequency:  614400 HZ\r\n" + strFirmwareLine +
           "   Boot Code Ver:  Required:  1.12   Actual:  1.12\r\n>";
}

const std::string kGoodListing = ListingWith("    CPU Firmware:  16.31 [0]\r\n");

struct LateReplyCase {
    const char* pszName;
    std::string strReply;   // what follows "PS0"
    bool bVersion;          // the firmware version 16.31 is read
};

const LateReplyCase kLateReplyCases[] = {
    {"the listing alone", kGoodListing, true},
    {"a late reply first", kLateKeep + kGoodListing, true},
    {"two late replies, prompts in a row", std::string(kLateDefaults) + kLateKeep + kGoodListing, true},
    {"a late reply, then the listing without its firmware line", kLateKeep + ListingWith(""), false},
    {"a late reply, then a firmware line without a version",
     kLateKeep + ListingWith("    CPU Firmware:  16.31\r\n"), false},
    {"a late reply, then an error instead of the listing", std::string(kLateKeep) + kUnknownCommand, false},
    {"a late reply and nothing else", kLateKeep, false},
};

// The session's port open on the scripted instrument, which answers "PS0" with strReply.
void OpenOnScripted(CConfigurationWorld& world, const std::string& strReply)
{
    world.m_scripted.m_strSystemListing = strReply;
    world.StartScripted();
    CSerial& serial = world.m_app.m_serial;
    serial.SetPortName("COM1");
    serial.SetBaudRate(9600);
    ASSERT_EQ(serial.Open(), 1);
}

} // namespace

TEST(ListingAfterLateReply, FirmwareVersionComesOnlyFromTheListing)
{
    for (const LateReplyCase& c : kLateReplyCases) {
        SCOPED_TRACE(c.pszName);
        CConfigurationWorld world;
        OpenOnScripted(world, c.strReply);
        const uint64_t tStart = world.Now();
        uint8_t nMajor = 0;
        uint8_t nMinor = 0;
        EXPECT_EQ(ReadFirmwareVersion(world.m_app.m_serial, nMajor, nMinor), c.bVersion);
        if (c.bVersion) {
            EXPECT_EQ(nMajor, 16);
            EXPECT_EQ(nMinor, 31);
        }
        // Well before the listing's own limit of 30 s, whatever came.
        EXPECT_LT(world.Now() - tStart, 10000u);
    }
}

TEST(ListingAfterLateReply, SystemListingEntriesComeOnlyFromTheListing)
{
    for (const LateReplyCase& c : kLateReplyCases) {
        SCOPED_TRACE(c.pszName);
        CConfigurationWorld world;
        OpenOnScripted(world, c.strReply);
        const uint64_t tStart = world.Now();
        const SystemListingEntries entries = ReadSystemListing(world.m_app.m_serial);
        EXPECT_EQ(entries.bFirmwareFound, c.bVersion);
        EXPECT_EQ(entries.IsComplete(), c.bVersion);
        EXPECT_LT(world.Now() - tStart, 10000u);
    }
}
