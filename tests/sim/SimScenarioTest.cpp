// The simulated instrument's scenario: options from a command line, NVRAM from and to text,
// and the final state written out (flash as binary and S-records, NVRAM, matrix, state).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/CSimInstrument.h"
#include "sim/CSimRecordDecoder.h"
#include "sim/CVirtualClock.h"
#include "sim/SimArguments.h"
#include "support/ReadWholeFile.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) { return ReadWholeFile(path.string()); }

// A scratch directory removed at the end of the test.
class ScratchDir {
public:
    // The name joins the run's seed with the running test's name, so tests in one run get separate
    // directories. current_test_info() is null outside a running test, so an object of this class
    // must be created inside a test body, not as a global.
    ScratchDir()
        : m_path(std::filesystem::temp_directory_path() /
                 ("firmlift-sim-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::create_directories(m_path);
    }
    // Being a destructor, this also runs when a failed ASSERT returns early from the test.
    ~ScratchDir() { std::filesystem::remove_all(m_path); }
    // Gives back a string rather than a path so that the result can stand directly in the argument
    // lists, which hold strings.
    std::string operator/(const char* szName) const { return (m_path / szName).string(); }

private:
    std::filesystem::path m_path;
};

TEST(SimScenarioTest, OptionsFromTheCommandLine)
{
    SimOptions options;
    std::string strError;
    // The list mixes "--name value" with "--name=value" on purpose, and puts some options before
    // the ones they interact with: --boot-required precedes --firmware and --boot, and
    // --reply-delay precedes --fast.
    ASSERT_TRUE(ParseSimArguments({"--boot-required", "1.20", "--firmware=8.20", "--boot", "1.05", "--serial", "77",
                                   "--no-eeprom", "--rate", "115200", "--parity", "even", "--stop=2",
                                   "--banner", "temp-offset", "--access-word", "OPEN!", "--fault", "silence:CK:2",
                                   "--fault=refuse-record:3", "--delay", "PS=40", "--answer-late", "CK=2500", "--answer-late=AF=0", "--reply-delay", "9", "--fast", "--erase", "200", "--flash", "10000:8000",
                                   "--matrix", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,-16", "--state-out", "s.txt",
                                   "--seed", "4294967295"},
                                  options, strError))
        << strError;
    EXPECT_EQ(options.firmware, (SimVersion{8, 20}));
    EXPECT_EQ(options.boot, (SimVersion{1, 5}));
    EXPECT_EQ(options.bootRequired, (SimVersion{1, 20}));  // wherever it stands
    EXPECT_EQ(options.nSerialNumber, 77);
    EXPECT_FALSE(options.bEeprom);
    // The two 2s come from "--parity even" and "--stop=2". No option here gives the 8, so it has
    // to survive from the defaults.
    EXPECT_EQ(options.line, (CommLineSettings{115200, 8, 2, 2}));
    EXPECT_EQ(options.eBanner, BANNER_TEMP_OFFSET);
    EXPECT_EQ(options.strAccessWord, "OPEN!");
    // Fatal on a wrong count, because the next lines index into the list. "silence:CK:2" splits
    // into kind, command and occurrence, while "refuse-record:3" has no command and goes straight
    // to the occurrence.
    ASSERT_EQ(options.faults.size(), 2u);
    EXPECT_EQ(options.faults[0].eKind, SimFault::FAULT_SILENCE);
    EXPECT_EQ(options.faults[0].strCommand, "CK");
    EXPECT_EQ(options.faults[0].nOccurrence, 2);
    EXPECT_EQ(options.faults[1].eKind, SimFault::FAULT_REFUSE_RECORD);
    EXPECT_EQ(options.faults[1].nOccurrence, 3);
    ASSERT_EQ(options.commandDelays.size(), 1u);
    EXPECT_EQ(options.commandDelays[0].second, 40u);
    // Both spellings must reach the same list in the order given. In "--answer-late=AF=0" only the
    // first equals sign ends the option name, and a delay of 0 is kept as an entry rather than
    // dropped.
    EXPECT_EQ(options.lateAnswers, (std::vector<std::pair<std::string, uint32_t>>{{"CK", 2500}, {"AF", 0}}));
    // "--fast" first, wherever it stands; the single timings refine it.
    EXPECT_FALSE(options.bWireTime);
    // The 9 was given before --fast and the erase time of 200 after it; both must hold, so --fast
    // may not reset a timing already given.
    EXPECT_EQ(options.nReplyDelayMs, 9u);
    EXPECT_EQ(options.nWakeDelayMs, 50u);
    EXPECT_EQ(options.nLoaderEraseMs, 200u);
    EXPECT_EQ(options.nKeepWriteMs, 0u);
    // Base and size are read as hexadecimal without a prefix: "10000:8000" is 0x10000 and 0x8000,
    // not decimal numbers.
    EXPECT_EQ(options.nFlashBase, 0x10000u);
    EXPECT_EQ(options.nFlashSize, 0x8000u);
    EXPECT_EQ(options.matrix[15], -16);
    EXPECT_EQ(options.strStateOut, "s.txt");
    // The largest value 32 bits can hold; the bad list below has the next one, 4294967296, which
    // must be refused instead of wrapping to 0.
    EXPECT_EQ(options.nNoiseSeed, 4294967295u);

    // Each entry breaks one rule: unknown names, missing values, values given to plain switches
    // (--fast=1), too few or too many fields, or numbers out of range. "FFFFFFFF:2" parses field
    // by field, but base plus size runs past the end of the 32-bit address space.
    const std::vector<std::vector<std::string>> bad = {
        {"--colour", "red"}, {"--rate", "600"}, {"--rate"}, {"--parity", "odd-ish"}, {"--firmware", "16"},
        {"--stop", "3"}, {"--matrix", "1,2,3"}, {"--fault", "explode:CK"}, {"--fault", "silence"},
        {"--fault", "refuse-record"}, {"--fault", "garbage:CB:1:2:3"}, {"--no-eeprom=yes"}, {"stray"},
        {"--delay", "=5"}, {"--reply-delay", "-1"}, {"--fast=1"}, {"--erase", "x"}, {"--flash", "10000"},
        {"--flash", "FFFFFFFF:2"}, {"--seed", "4294967296"}, {"--seed", "-1"}, {"--seed", "7x"},
        {"--answer-late", "CK"}, {"--answer-late", "=5"}, {"--answer-late", "CK=600001"},
    };
    for (const auto& args : bad) {
        SimOptions ignored;
        // Cleared for each case, so that a message left by the previous one cannot satisfy the
        // check that an error was reported.
        strError.clear();
        EXPECT_FALSE(ParseSimArguments(args, ignored, strError)) << args[0];
        EXPECT_FALSE(strError.empty()) << args[0];
    }
    EXPECT_NE(SimModelUsage().find("--fault FAULT"), std::string::npos);
}

TEST(SimScenarioTest, ModelFromArgumentsRefusesUnknownOptionsAndMissingFiles)
{
    CVirtualClock clock;
    std::string strError;
    EXPECT_NE(CreateSimModelFromArguments({}, clock, strError), nullptr);
    EXPECT_EQ(CreateSimModelFromArguments({"--bogus"}, clock, strError), nullptr);
    EXPECT_NE(strError.find("--bogus"), std::string::npos);
    // The input file is read while the model is being created, so a missing one fails here and not
    // later.
    EXPECT_EQ(CreateSimModelFromArguments({"--nvram", "/nonexistent/nvram.txt"}, clock, strError), nullptr);
    EXPECT_NE(strError.find("nvram.txt"), std::string::npos);
}

TEST(SimScenarioTest, NvramTextRoundTripsAndRejectsBadLines)
{
    CVirtualClock clock;
    CSimInstrument instrument(clock, SimOptions{});
    const CSimNvram& original = instrument.Nvram();
    CSimNvram copy;
    std::string strError;
    ASSERT_TRUE(copy.LoadText(original.SaveText(), strError)) << strError;
    // Memory and numbered blocks are compared separately because the text holds them as different
    // kinds of line, "mem" and "block".
    EXPECT_EQ(copy.ReadMemory(0, CSimNvram::kMemorySize), original.ReadMemory(0, CSimNvram::kMemorySize));
    EXPECT_EQ(copy.NumberedBlocks(), original.NumberedBlocks());

    // In "mem FFFF: 01 02" the address itself fits, but the second byte would land at 10000, the
    // address the first case refuses. The others cover a non-hex digit, block number 0, a byte of
    // three digits, an unknown keyword and a missing colon.
    for (const char* szBad : {"mem 10000: 01", "mem FFFF: 01 02", "mem 00G0: 01", "block 0: 01", "block 15: 123",
                              "page 0000: 01", "mem 0000 01"}) {
        CSimNvram nvram;
        // The leading comment line must be accepted and still counted, which puts the bad line at
        // number 2 in the message.
        EXPECT_FALSE(nvram.LoadText(std::string("# comment\n") + szBad + "\n", strError)) << szBad;
        EXPECT_NE(strError.find("line 2"), std::string::npos) << strError;
    }
}

TEST(SimScenarioTest, FinalStateIsWrittenToTheNamedFiles)
{
    ScratchDir dir;
    {
        // The inner scope closes the stream, so the text is flushed to disk before the model reads
        // it.
        std::ofstream nvram(dir / "in.txt");
        nvram << "mem 0000: AA 8B 01 02\nblock 15: 0A 0B\n";
    }
    CVirtualClock clock;
    std::string strError;
    auto pModel = CreateSimModelFromArguments({"--nvram", dir / "in.txt", "--flash-out", dir / "flash.bin",
                                               "--flash-srec", dir / "flash.s19", "--nvram-out", dir / "nvram.txt",
                                               "--matrix-out", dir / "matrix.txt", "--state-out", dir / "state.txt",
                                               "--transcript-out", dir / "transcript.txt"},
                                              clock, strError);
    ASSERT_NE(pModel, nullptr) << strError;
    // The cast is unchecked: it holds only while the factory builds a CSimInstrument behind the
    // pointer it returns.
    auto& instrument = static_cast<CSimInstrument&>(*pModel);
    EXPECT_EQ(instrument.Nvram().NumberedBlock(15), (std::vector<uint8_t>{0x0A, 0x0B}));
    EXPECT_EQ(instrument.Nvram().ReadByte(0x0001), 0x8B);
    EXPECT_EQ(instrument.Nvram().ReadByte(0x1000), 0xFF);  // the file replaces the default set
    ASSERT_TRUE(pModel->WriteFinalState(strError)) << strError;

    // No flash contents were given or downloaded, so the binary comes out empty.
    EXPECT_EQ(ReadFile(dir / "flash.bin"), "");
    // The FF after the four loaded bytes shows that the line is written from memory, where unset
    // bytes read FF, and is not an echo of the input.
    EXPECT_NE(ReadFile(dir / "nvram.txt").find("mem 0000: AA 8B 01 02 FF"), std::string::npos);
    EXPECT_NE(ReadFile(dir / "nvram.txt").find("block 15: 0A 0B"), std::string::npos);
    // Nineteen characters cover the whole first row, its line break and the start of the second,
    // which fixes the layout at four numbers to a row.
    EXPECT_EQ(ReadFile(dir / "matrix.txt").substr(0, 19), "23946 -23946 0 0\n0 ");
    const std::string strState = ReadFile(dir / "state.txt");
    EXPECT_NE(strState.find("mode: application"), std::string::npos);
    EXPECT_NE(strState.find("kept: 9600 8N1"), std::string::npos);
    EXPECT_NE(strState.find("firmware: 16.30"), std::string::npos);

    std::string strBadError;
    // Creation succeeds although the directory does not exist, since the output path is first used
    // by WriteFinalState, which must then fail and name the file.
    auto pBad = CreateSimModelFromArguments({"--state-out", dir / "missing-dir/state.txt"}, clock, strBadError);
    ASSERT_NE(pBad, nullptr);
    EXPECT_FALSE(pBad->WriteFinalState(strBadError));
    EXPECT_NE(strBadError.find("state.txt"), std::string::npos);
}

TEST(SimScenarioTest, FlashImageWritesOutAsBinaryAndSRecords)
{
    CSimFlashImage flash;
    flash.Write(0x020010, {4, 5, 6});
    flash.Write(0x020000, {1, 2});
    // Covers 0x020002 to 0x020029, so it touches the pair at 0x020000 and overlays the three bytes
    // at 0x020010. The result is one segment of 2 + 40 = 42 bytes, and 0x020010 reads 9 instead of
    // 4.
    flash.Write(0x020002, std::vector<uint8_t>(40, 9));  // joins both neighbours
    flash.Write(0x020001, {7});                          // overwrites
    flash.SetEntryAddress(0x020000);
    ASSERT_EQ(flash.Segments().size(), 1u);
    EXPECT_EQ(flash.ReadByte(0x020001), 7);
    EXPECT_EQ(flash.ReadByte(0x020010), 9);

    std::vector<uint8_t> bytes;
    uint32_t nBase = 0;
    std::string strError;
    ASSERT_TRUE(flash.ToBinary(bytes, nBase, strError));
    EXPECT_EQ(nBase, 0x020000u);
    EXPECT_EQ(bytes, flash.Read(0x020000, 42));

    // Each S-record line, as the program would send it, decodes back into the same image.
    CSimFlashImage copy;
    std::istringstream lines(flash.ToSRecords());
    std::string strLine;
    int nEndType = 0;
    while (std::getline(lines, strLine)) {
        ASSERT_GE(strLine.size(), 4u);
        ASSERT_EQ(strLine[0], 'S');
        // A fresh decoder for each line, so no state carries over from one record to the next.
        CSimRecordDecoder decoder;
        decoder.Feed(CSimRecordDecoder::kStartMark);
        // The type goes in as a number, not as its ASCII digit; the rest of the line is then fed
        // as one byte for each pair of hex digits.
        decoder.Feed(static_cast<uint8_t>(strLine[1] - '0'));
        SimRecordCheck eCheck = RECORD_PENDING;
        for (size_t i = 2; i + 1 < strLine.size(); i += 2) {
            eCheck = decoder.Feed(static_cast<uint8_t>(std::stoul(strLine.substr(i, 2), nullptr, 16)));
        }
        // eCheck holds the answer to the last byte only, so the record must be complete exactly
        // where the line ends.
        ASSERT_EQ(eCheck, RECORD_ACCEPTED) << strLine;
        const SimDownloadRecord& record = decoder.Record();
        // Types 1 to 3 carry data and 7 to 9 end the file with the entry address; other types
        // leave the copy untouched.
        if (record.nType >= 1 && record.nType <= 3) copy.Write(record.nAddress, record.data);
        if (record.nType >= 7) nEndType = record.nType;
        if (record.nType >= 7) copy.SetEntryAddress(record.nAddress);
    }
    EXPECT_EQ(nEndType, 8);  // 24-bit addresses
    EXPECT_EQ(copy.Segments(), flash.Segments());
    EXPECT_EQ(copy.EntryAddress(), flash.EntryAddress());

    CSimFlashImage wide;
    wide.Write(0x00000000, {1});
    // One binary spanning both bytes would need 0xF0000001 bytes, nearly 4 GiB, so the conversion
    // must refuse with a message.
    wide.Write(0xF0000000, {2});
    EXPECT_FALSE(wide.ToBinary(bytes, nBase, strError));
    EXPECT_FALSE(strError.empty());
}

} // namespace
