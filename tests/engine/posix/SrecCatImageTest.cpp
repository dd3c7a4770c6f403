// Images made by srec_cat (Debian package srecord) from random binary data, in the three
// address sizes, downloaded to the simulated instrument: its flash must then hold the binary
// byte for byte. Skipped where srec_cat is not installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../EngineFixture.h"
#include "engine/DownloadFirmware.h"

namespace {

bool HaveSrecCat() { return std::system("srec_cat --version >/dev/null 2>&1") == 0; }

class SrecCatImageTest : public EngineFixture {};

TEST_F(SrecCatImageTest, FlashHoldsTheBinaryByteForByte)
{
    if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat not installed (apt-get install srecord)";
    struct Case {
        const char* szForm;
        int nAddressLength;   // bytes of address: 2 gives S1/S9, 3 S2/S8, 4 S3/S7
        uint32_t nBase;
        size_t nBytes;
    };
    const Case cases[] = {
        {"S19", 2, 0x1000, 20000},
        {"S28", 3, 0x030000, 50000},
        {"S37", 4, 0x01000000, 50000},
    };
    std::mt19937 random(20261215);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szForm);
        SimOptions options;
        options.line = {115200, 8, 0, 0};
        Start(options);

        std::vector<uint8_t> data(c.nBytes);
        for (uint8_t& b : data) b = static_cast<uint8_t>(random());
        const std::string strBinary = m_dir.WriteFile("image.bin", std::string(data.begin(), data.end()));
        const std::string strImage = m_dir / (std::string("image.") + c.szForm);
        const std::string strCommand = "srec_cat '" + strBinary + "' -binary -offset " + std::to_string(c.nBase) +
                                       " -o '" + strImage + "' -motorola -address-length=" +
                                       std::to_string(c.nAddressLength) +
                                       " -execution-start-address=" + std::to_string(c.nBase);
        ASSERT_EQ(std::system(strCommand.c_str()), 0) << strCommand;

        ASSERT_FALSE(Ends([&] { DownloadFirmware(strImage); })) << LastError();
        EXPECT_EQ(m_pSim->Flash().Read(c.nBase, data.size()), data);
        EXPECT_EQ(m_pSim->Flash().ByteCount(), data.size());
        EXPECT_EQ(m_pSim->Mode(), MODE_APPLICATION);
    }
}

} // namespace
