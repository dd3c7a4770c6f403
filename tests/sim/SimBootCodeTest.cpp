// The simulated boot code against hand-written exchanges: entry, its rate command, the loader
// with its record acceptance into the flash image, the start of the application, the
// boot-firmware probe and a power failure in the middle of a download.

#include "SimFixture.h"

namespace {

class SimBootCodeTest : public SimFixture {
protected:
    // From the application firmware at 9600 into the boot code's loader at nRate, as the
    // download does it.
    void StartLoader(int nRate, const char* szRateCommand, const char* szLoader = "$\r")
    {
        EXPECT_TRUE(Has(Break(), "QUORVA"));
        EXPECT_TRUE(EndsWith(Send("CB411\r"), ">"));
        EXPECT_TRUE(EndsWith(Send("CK\r"), ">"));
        EXPECT_TRUE(EndsWith(Send("@N\r\r"), ">"));
        EXPECT_EQ(m_pSim->Mode(), MODE_BOOT_CODE);
        EXPECT_TRUE(EndsWith(Send(szRateCommand), ">"));  // answered at 9600
        AtRate(nRate);
        EXPECT_TRUE(EndsWith(Send("\r"), ">"));
        EXPECT_EQ(Send(szLoader), "\n");
        // The loader erases the flash before it reads again: carriage returns until it answers,
        // as the program retries them.
        int nTry = 0;
        while (nTry < 5 && !EndsWith(Send("\r"), ">")) ++nTry;
        EXPECT_GT(nTry, 0) << "the erase takes longer than one carriage return";
        EXPECT_LT(nTry, 5) << "the loader answers within the program's retries";
        EXPECT_EQ(m_pSim->Mode(), MODE_LOADER);
    }
};

TEST_F(SimBootCodeTest, SmallDownloadDecodesIntoTheFlashImage)
{
    SimOptions options;
    options.loadedFirmware = {16, 31};
    Start(options);
    StartLoader(115200, "B8\r");
    EXPECT_FALSE(m_pSim->HasApplication());

    EXPECT_EQ(Send(Record(0, 0x0000, 2, {'H', 'D', 'R'})), "\n");
    EXPECT_EQ(Send(Record(1, 0x1000, 2, {1, 2, 3, 4})), "\n");
    EXPECT_EQ(Send(Record(1, 0x1004, 2, {5, 6})), "\n");
    EXPECT_EQ(Send(Record(1, 0x2000, 2, {0xAA})), "\n");
    const std::string strEnd = Send(Record(9, 0x1000, 2, {}));
    EXPECT_EQ(strEnd.substr(0, 1), "\n");
    EXPECT_TRUE(EndsWith(strEnd, ">"));

    const CSimFlashImage& flash = m_pSim->Flash();
    EXPECT_EQ(flash.Read(0x1000, 7), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0xFF}));
    EXPECT_EQ(flash.ReadByte(0x2000), 0xAA);
    EXPECT_EQ(flash.ByteCount(), 7u);
    EXPECT_EQ(flash.ReadByte(0x0000), 0xFF);  // the header record carries no flash data
    EXPECT_EQ(flash.EntryAddress(), 0x1000u);
    EXPECT_EQ(m_pSim->RecordsAccepted(), 5);

    // The new application firmware runs at the kept 9600 baud and reports its version.
    EXPECT_TRUE(m_pSim->HasApplication());
    EXPECT_EQ(m_pSim->Mode(), MODE_APPLICATION);
    EXPECT_EQ(m_pSim->LineSettings(), (CommLineSettings{9600, 8, 0, 0}));
    AtRate(9600);
    EXPECT_TRUE(Has(Send("PS0\n"), "16.31"));
}

TEST_F(SimBootCodeTest, RecordWithBadChecksumIsRefused)
{
    Start();
    StartLoader(9600, "B4\r");
    const std::string strRefusal = Send(Record(1, 0x0100, 2, {9, 9, 9}, 1));
    EXPECT_FALSE(strRefusal.empty());
    EXPECT_NE(strRefusal[0], '\n');
    EXPECT_LE(strRefusal.size(), 25u);
    EXPECT_TRUE(Has(strRefusal, "Checksum"));
    EXPECT_TRUE(m_pSim->Flash().IsEmpty());
    // The loader goes on with the next record.
    EXPECT_EQ(Send(Record(1, 0x0100, 2, {9, 9, 9})), "\n");
    EXPECT_EQ(m_pSim->Flash().ReadByte(0x0102), 9);
}

TEST_F(SimBootCodeTest, AddressSizeFollowsTheRecordType)
{
    SimOptions options;
    options.nFlashSize = 0x400000;   // 4 MiB
    Start(options);
    StartLoader(57600, "B7\r");
    EXPECT_EQ(Send(Record(2, 0x012345, 3, {0x11, 0x22})), "\n");
    EXPECT_EQ(Send(Record(3, 0x003FFFFF, 4, {0x33, 0x44})), "\n");   // its second byte lies past the flash
    EXPECT_EQ(Send(Record(2, 0x012346, 3, {0x55})), "\n");             // written a second time
    EXPECT_EQ(Send(Record(7, 0x00400000, 4, {})), "\n");
    // A reserved type and a count too small for the address are refused.
    EXPECT_NE(Send(Record(4, 0x0000, 2, {1})).substr(0, 1), "\n");
    EXPECT_NE(Send(Record(3, 0x0102, 2, {})).substr(0, 1), "\n");
    EXPECT_EQ(m_pSim->Mode(), MODE_LOADER);  // S7 does not end the loader
    const std::string strEnd = Send(Record(8, 0x012345, 3, {}));
    EXPECT_TRUE(EndsWith(strEnd, ">"));

    const CSimFlashImage& flash = m_pSim->Flash();
    EXPECT_EQ(flash.Read(0x012345, 2), (std::vector<uint8_t>{0x11, 0x55}));
    EXPECT_EQ(flash.Read(0x3FFFFF, 2), (std::vector<uint8_t>{0x33, 0xFF}));
    EXPECT_EQ(flash.EntryAddress(), 0x012345u);
    // Both show in the final state.
    EXPECT_EQ(m_pSim->FlashOverwrites(), 1);
    EXPECT_EQ(m_pSim->FlashOutside(), 1);
    EXPECT_TRUE(Has(m_pSim->FinalStateText(), "flash-overwrites: 1\nflash-outside: 1\n"));
}

TEST_F(SimBootCodeTest, PowerFailureDuringTheDownloadLeavesTheBootCode)
{
    SimOptions options;
    options.faults.push_back({SimFault::FAULT_POWER_CYCLE, "RECORD", 2, 0});
    Start(options);
    StartLoader(38400, "B6\r");
    EXPECT_EQ(Send(Record(1, 0x0000, 2, {1})), "\n");
    EXPECT_NE(Send(Record(1, 0x0001, 2, {2})), "\n");
    EXPECT_EQ(m_pSim->Mode(), MODE_BOOT_CODE);
    EXPECT_FALSE(m_pSim->HasApplication());
    EXPECT_EQ(m_pSim->LineSettings(), (CommLineSettings{9600, 8, 0, 0}));

    // The next session finds boot firmware at 9600: its report ends "*\r\n>" without the maker.
    AtRate(9600);
    const std::string strReport = Break();
    EXPECT_TRUE(EndsWith(strReport, "*\r\n>"));
    EXPECT_FALSE(Has(strReport, "Quorva") || Has(strReport, "QUORVA"));
    EXPECT_TRUE(Has(Send(std::string("\r\0", 2)), "X"));
    // With no application to start, "J020100" leaves it in the boot code.
    EXPECT_TRUE(EndsWith(Send("J020100\r"), ">"));
    EXPECT_EQ(m_pSim->Mode(), MODE_BOOT_CODE);
}

TEST_F(SimBootCodeTest, BootFirmwareAnswersItsProbeAndRateCommand)
{
    SimOptions options;
    options.bBootFirmware = true;
    Start(options);
    const std::string strReport = Break();
    EXPECT_TRUE(EndsWith(strReport, "*\r\n>"));
    EXPECT_FALSE(Has(strReport, "Quorva") || Has(strReport, "QUORVA"));
    EXPECT_TRUE(Has(Send(std::string("\r\0", 2)), "X"));
    EXPECT_EQ(Send("CB?\n"), "");  // the boot code ends its lines with a carriage return only
    EXPECT_TRUE(EndsWith(Send("\r"), "?\r\n>"));  // and knows no "CB?"
    EXPECT_TRUE(EndsWith(Send("B5\r"), ">"));
    EXPECT_EQ(Send("\r"), "");
    AtRate(19200);
    EXPECT_TRUE(EndsWith(Send("\r"), ">"));
    // A break brings the boot code back to 9600.
    AtRate(9600);
    EXPECT_TRUE(EndsWith(Break(), "*\r\n>"));

    // The application firmware answers the probe's carriage return but never with "X".
    m_pDevice->Close();
    Start();
    EXPECT_FALSE(Has(Send(std::string("\r\0", 2)), "X"));
}

TEST_F(SimBootCodeTest, StartApplicationReturnsToTheKeptSettings)
{
    Start();
    Send("CB811\r");
    AtRate(115200);
    Send("CK\n");
    EXPECT_TRUE(EndsWith(Send("@N\r"), ">"));  // acknowledged at 115200
    AtRate(9600);
    EXPECT_TRUE(EndsWith(Break(), "*\r\n>"));
    EXPECT_TRUE(EndsWith(Send("\r"), ">"));
    EXPECT_TRUE(EndsWith(Send("J020100\r"), ">"));
    EXPECT_EQ(m_pSim->Mode(), MODE_APPLICATION);
    AtRate(115200);
    EXPECT_TRUE(Has(Send("CB?\n"), "CB = 811"));
}

TEST_F(SimBootCodeTest, LoaderWithBootCodeReportsTheLoadedBootVersion)
{
    SimOptions options;
    options.loadedBoot = {1, 16};
    Start(options);
    StartLoader(9600, "B4\r", "%\r");
    Send(Record(1, 0x0000, 2, {1}));
    Send(Record(5, 0x0001, 2, {}));
    EXPECT_EQ(m_pSim->BootVersion(), (SimVersion{1, 16}));
    EXPECT_TRUE(Has(Send("PS0\n"), "Actual:  1.16"));
}

TEST_F(SimBootCodeTest, CutOffDownloadMeetsTheNextRunThroughTheStateFile)
{
    // The power fails at the third record; the state a run leaves behind brings back the same
    // instrument: in its boot code at 9600, the flash as far as it got, the calibration kept.
    SimOptions options;
    options.faults.push_back({SimFault::FAULT_POWER_CYCLE, "RECORD", 3, 0});
    options.firmware = {16, 3};
    Start(options);
    StartLoader(38400, "B6\r");
    EXPECT_EQ(Send(Record(1, 0x0000, 2, {1, 2})), "\n");
    EXPECT_EQ(Send(Record(1, 0x0002, 2, {3})), "\n");
    Send(Record(1, 0x0003, 2, {4}));
    const std::string strState = m_pSim->PersistentStateText();

    CVirtualClock clock;
    CSimInstrument next(clock, SimOptions{});
    std::string strError;
    ASSERT_TRUE(next.LoadState(strState, strError)) << strError;
    EXPECT_EQ(next.Mode(), MODE_BOOT_CODE);
    EXPECT_FALSE(next.HasApplication());
    EXPECT_EQ(next.LineSettings(), (CommLineSettings{9600, 8, 0, 0}));
    EXPECT_EQ(next.KeptSettings(), (CommLineSettings{9600, 8, 0, 0}));
    EXPECT_EQ(next.FirmwareVersion(), (SimVersion{16, 3}));
    EXPECT_EQ(next.Flash().Read(0x0000, 4), (std::vector<uint8_t>{1, 2, 3, 0xFF}));
    EXPECT_EQ(next.Nvram().NumberedBlocks(), m_pSim->Nvram().NumberedBlocks());
    EXPECT_EQ(next.Nvram().ReadMemory(0, CSimNvram::kMemorySize), m_pSim->Nvram().ReadMemory(0, CSimNvram::kMemorySize));
    EXPECT_EQ(next.Matrix(), m_pSim->Matrix());
    EXPECT_EQ(next.PersistentStateText(), strState);

    for (const char* szBad : {"mode: dancing\n", "kept: 9N1\n", "matrix: 1 2 3\n", "firmware: 16\n", "colour: red\n",
                              "flash 0000: 01\n"}) {
        EXPECT_FALSE(next.LoadState(szBad, strError)) << szBad;
        EXPECT_NE(strError.find("line 1"), std::string::npos) << strError;
    }
}

} // namespace
