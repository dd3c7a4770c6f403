// The simulated engineering mode against hand-written exchanges: entry and exit, memory pages
// ("G"), numbered block reads ("R") and block writes ("W") with their acknowledges.

#include <algorithm>
#include <numeric>
#include <sstream>
#include <vector>

#include "SimFixture.h"
#include "sim/CSimEngineering.h"

namespace {

class SimEngineeringTest : public SimFixture {
protected:
    // Reads the 256-byte page at nAddress as the program does: "G", the address line, 16 lines
    // of 16 hexadecimal bytes after the echo, one more line, then "%".
    std::vector<uint8_t> ReadPage(uint32_t nAddress)
    {
        std::vector<uint8_t> page;
        EXPECT_TRUE(EndsWith(Send("G"), ":"));
        char szAddress[8];
        std::snprintf(szAddress, sizeof szAddress, "%04X\r", nAddress);
        const std::vector<std::string> lines = Lines(Send(szAddress));
        EXPECT_EQ(lines.size(), 19u);  // echo, 16 rows, closing line, prompt
        if (lines.size() != 19u) return page;
        EXPECT_EQ(lines[0] + "\r", szAddress);
        EXPECT_EQ(lines[18], "%");
        for (size_t nRow = 1; nRow <= 16; ++nRow) {
            std::istringstream in(lines[nRow]);
            unsigned nValue = 0;
            int nCount = 0;
            while (in >> std::hex >> nValue) {
                page.push_back(static_cast<uint8_t>(nValue));
                ++nCount;
            }
            EXPECT_EQ(nCount, 16) << lines[nRow];
        }
        return page;
    }

    // The reply to "R" and "%X\r" of nNumber, split into lines.
    std::vector<std::string> ReadBlock(int nNumber)
    {
        EXPECT_TRUE(EndsWith(Send("R"), ":"));
        char szNumber[8];
        std::snprintf(szNumber, sizeof szNumber, "%X\r", nNumber);
        return Lines(Send(szNumber));
    }

    // "W", the number, the data and the sum (high byte first); the replies to the number and to
    // the sum.
    std::pair<std::string, std::string> WriteBlock(uint8_t byNumber, const std::vector<uint8_t>& data, int nSumError = 0)
    {
        EXPECT_TRUE(EndsWith(Send("W", 2000), "\n"));
        // The data follow the acknowledge at once, as the program sends them.
        const std::string strNumberReply = Send(std::string(1, static_cast<char>(byNumber)), kAckQuietMs);
        const unsigned nSum = (std::accumulate(data.begin(), data.end(), 0u) + static_cast<unsigned>(nSumError)) & 0xFFFF;
        std::string bytes(data.begin(), data.end());
        bytes += static_cast<char>(nSum >> 8);
        bytes += static_cast<char>(nSum & 0xFF);
        return {strNumberReply, Send(bytes)};
    }

    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::string strLine;
        std::istringstream in(text.substr(text.compare(0, 2, "\r\n") == 0 ? 2 : 0));
        while (std::getline(in, strLine)) {
            if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
            lines.push_back(strLine);
        }
        return lines;
    }

    static const std::string kAck;
    // Long enough for the acknowledge, well within the instrument's patience between the bytes of
    // a block write.
    static constexpr uint32_t kAckQuietMs = 100;
};

const std::string SimEngineeringTest::kAck(1, static_cast<char>(CSimEngineering::kAck));

TEST_F(SimEngineeringTest, EntersAndLeavesTheModesWithTheirPrompts)
{
    Start();
    EXPECT_TRUE(EndsWith(Send("ENGRON\r"), ":"));
    EXPECT_TRUE(EndsWith(Send("MARLINS!\r"), ">"));
    EXPECT_EQ(m_pSim->Mode(), MODE_ENGINEERING);
    for (const char* szSelector : {"@F\r", "@E\r"}) {
        EXPECT_TRUE(EndsWith(Send(szSelector), "%"));
        EXPECT_EQ(m_pSim->Mode(), MODE_ENGINEERING_SUB);
        EXPECT_TRUE(EndsWith(Send("\r\r\r\r"), "%"));
        EXPECT_TRUE(EndsWith(Send("X"), ">"));
        EXPECT_EQ(m_pSim->Mode(), MODE_ENGINEERING);
    }
    EXPECT_TRUE(EndsWith(Send("@E\r"), "%"));
    EXPECT_TRUE(EndsWith(Send("Y"), "%"));
    EXPECT_TRUE(EndsWith(Send("X"), ">"));
    EXPECT_TRUE(Has(Send("@A\r"), "ERR"));  // no such sub-mode
    EXPECT_EQ(m_pSim->Mode(), MODE_ENGINEERING);
    EXPECT_TRUE(EndsWith(Send("ENGROFF\r"), ">"));
    EXPECT_EQ(m_pSim->Mode(), MODE_APPLICATION);

    // A wrong access word keeps the firmware at its prompt.
    EXPECT_TRUE(EndsWith(Send("ENGRON\r"), ":"));
    EXPECT_TRUE(Has(Send("marlins!\r"), "ERR"));
    EXPECT_EQ(m_pSim->Mode(), MODE_APPLICATION);

    // A break leaves the sub-mode for the firmware's prompt.
    EnterSubMode();
    EXPECT_TRUE(Has(Break(), "QUORVA"));
    EXPECT_EQ(m_pSim->Mode(), MODE_APPLICATION);
}

TEST_F(SimEngineeringTest, KeysBelongToTheirSubMode)
{
    // Memory pages are read in sub-mode "F" only, numbered blocks read and written in "E" only:
    // a key of the other sub-mode gets no answer, so a wrong selector shows as missed waits.
    Start();
    EnterSubMode("@F");
    for (const char* szKey : {"R", "W", "Y"}) EXPECT_EQ(Send(szKey), "") << szKey;
    EXPECT_TRUE(EndsWith(Send("G"), ":"));
    EXPECT_TRUE(EndsWith(Send("0000\r"), "%"));
    EXPECT_TRUE(EndsWith(Send("X"), ">"));
    EXPECT_TRUE(EndsWith(Send("@E\r"), "%"));
    EXPECT_EQ(Send("G"), "");
    EXPECT_TRUE(EndsWith(Send("Y"), "%"));
    EXPECT_TRUE(EndsWith(Send("R"), ":"));
    EXPECT_TRUE(EndsWith(Send("F\r"), "%"));
    EXPECT_EQ(m_pSim->Mode(), MODE_ENGINEERING_SUB);
}

TEST_F(SimEngineeringTest, MemoryPagesHoldTheBlocksPutThere)
{
    Start();
    CSimNvram& nvram = m_pSim->Nvram();
    nvram.WriteMemory(0x0000, std::vector<uint8_t>(256, 0x00));
    nvram.WriteMemory(0x0000, {0xAA});
    nvram.PutTaggedBlock(0x0001, 0x81, std::vector<uint8_t>(20, 0x11));
    nvram.PutTaggedBlock(0x0040, 0x82, std::vector<uint8_t>(125, 0x22));
    nvram.WriteMemory(0x0080, {0xFF});
    EnterSubMode("@F");

    const std::vector<uint8_t> page = ReadPage(0x0000);
    ASSERT_EQ(page.size(), 256u);
    EXPECT_EQ(page, nvram.ReadMemory(0x0000, 256));
    EXPECT_EQ(page[0x00], 0xAA);
    EXPECT_EQ(page[0x01], 0x81);
    EXPECT_EQ(page[0x40], 0x82);
    EXPECT_EQ(page[0x80], 0xFF);

    // A block's own address gives a dump that starts with its tag; reads wrap at 64 KiB.
    const std::vector<uint8_t> dump = ReadPage(0x0040);
    ASSERT_EQ(dump.size(), 256u);
    EXPECT_EQ(dump[0], 0x82);
    EXPECT_EQ(dump[1], 0x22);
    EXPECT_EQ(ReadPage(0xFFF0), nvram.ReadMemory(0xFFF0, 256));
}

TEST_F(SimEngineeringTest, DefaultPagesMakeTheSearchWalkOverEveryKindOfByte)
{
    // The four pages walked as the backup walks them, byte by byte with found flags kept across
    // pages: 0xFF ends a page, 0x00 and 0xAA are passed over, a tag found before is passed over.
    // The blocks hold all of these bytes inside them, and the walk still finds each block at its
    // place and nothing else.
    struct Case {
        int nFamily;
        std::vector<uint8_t> tags;
    };
    const Case cases[] = {
        {16, {0x81, 0x82, 0x83, 0x85, 0x84, 0x86, 0x87, 0x88}},
        {8, {0x81, 0x82, 0x83, 0x85, 0x84, 0x86, 0x87, 0x8B}},
    };
    for (const Case& c : cases) {
        SimOptions options;
        options.firmware = {c.nFamily, 30};
        Start(options);
        EnterSubMode("@F");
        std::vector<uint8_t> found;
        int nInsideFillers = 0, nInsideTags = 0, nInsideEndMarks = 0;
        for (uint32_t nBase : {0x0000u, 0x1000u, 0x0100u, 0x1100u}) {
            const std::vector<uint8_t> page = ReadPage(nBase);
            ASSERT_EQ(page.size(), 256u);
            for (size_t i = 0; i < page.size() && page[i] != 0xFF; ++i) {
                const uint8_t b = page[i];
                const bool bBlockTag = b >= 0x81 && b <= 0x8C;
                if (b == 0x00 || b == 0xAA || !bBlockTag) continue;
                if (std::find(found.begin(), found.end(), b) != found.end()) continue;
                found.push_back(b);
                EXPECT_EQ(m_pSim->Nvram().FindTaggedBlock(b), nBase + i) << std::hex << int(b);
            }
            // Inside the page's two blocks (offsets 1 and 0x80).
            for (size_t i = 2; i < page.size(); ++i) {
                if (i == 0x80) continue;
                nInsideFillers += page[i] == 0xAA || (i > 0x80 && page[i] == 0x00);
                nInsideTags += page[i] >= 0x81 && page[i] <= 0x8C;
                nInsideEndMarks += i > 0x80 && page[i] == 0xFF;
            }
        }
        EXPECT_EQ(found, c.tags) << "family " << c.nFamily;
        EXPECT_GT(nInsideFillers, 0);
        EXPECT_GT(nInsideTags, 0);
        EXPECT_GT(nInsideEndMarks, 0);
        m_pDevice->Close();
    }
}

TEST_F(SimEngineeringTest, NumberedBlocksReadAsHexadecimalPairs)
{
    Start();
    EnterSubMode("@E");
    const std::vector<std::string> block15 = ReadBlock(15);
    ASSERT_EQ(block15.size(), 4u);
    EXPECT_EQ(block15[0], "F");
    EXPECT_FALSE(Has(block15[1], "ERROR"));
    EXPECT_EQ(block15[2].size(), 32u);
    EXPECT_EQ(block15[3], "%");
    const std::vector<std::string> block17 = ReadBlock(17);
    ASSERT_EQ(block17.size(), 4u);
    EXPECT_EQ(block17[0], "11");
    EXPECT_EQ(block17[2].size(), 12u);

    SimOptions options;
    options.bBlock17 = false;
    m_pDevice->Close();
    Start(options);
    EnterSubMode("@E");
    const std::vector<std::string> absent = ReadBlock(17);
    ASSERT_GE(absent.size(), 2u);
    EXPECT_TRUE(Has(absent[1], "ERROR"));
    EXPECT_EQ(absent.back(), "%");
}

TEST_F(SimEngineeringTest, BlockWriteIsStoredOnlyWithTheRightSum)
{
    Start();
    EnterSubMode("@E");
    const std::vector<uint8_t> before = *m_pSim->Nvram().NumberedBlock(15);
    const std::vector<uint8_t> data = {0xFF, 0x01, 0x80, 0x7F, 0, 0, 0, 0, 9, 8, 7, 6, 5, 4, 3, 0xFE};

    auto [strNumberAck, strSumAck] = WriteBlock(15, data, 1);
    EXPECT_EQ(strNumberAck, kAck);
    EXPECT_EQ(strSumAck, "");
    EXPECT_EQ(m_pSim->Nvram().NumberedBlock(15), before);
    // The program gives up and sends carriage returns: the sub-mode answers them.
    m_clock.Sleep(2000);
    EXPECT_TRUE(EndsWith(Send("\r\r\r\r"), "%"));

    std::tie(strNumberAck, strSumAck) = WriteBlock(15, data);
    EXPECT_EQ(strNumberAck, kAck);
    EXPECT_EQ(strSumAck, kAck);
    EXPECT_EQ(m_pSim->Nvram().NumberedBlock(15), data);
    EXPECT_EQ(m_pSim->BlockWritesAccepted(), 1);
    EXPECT_TRUE(EndsWith(Send("\r"), "%"));

    // A block the instrument does not have gets no acknowledge.
    EXPECT_TRUE(EndsWith(Send("W", 2000), "\n"));
    EXPECT_EQ(Send(std::string(1, '\x07')), "");
}

TEST_F(SimEngineeringTest, TaggedBlockWriteLandsInMemory)
{
    Start();
    EnterSubMode("@E");
    const uint32_t nAddress = *m_pSim->Nvram().FindTaggedBlock(0x82);
    std::vector<uint8_t> data(125);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 3);
    const auto [strNumberAck, strSumAck] = WriteBlock(2, data);
    EXPECT_EQ(strSumAck, kAck);
    EXPECT_EQ(m_pSim->Nvram().ReadMemory(nAddress, 1)[0], 0x82);
    EXPECT_EQ(m_pSim->Nvram().ReadMemory(nAddress + 1, 125), data);
}

TEST_F(SimEngineeringTest, BlocksSavedByTheirTagsWriteBackUnchanged)
{
    // The block search of a family-8 backup: pages walked for tags, each block read again at its
    // address, its length taken as 255 minus its first byte (Beam Data: 34 less, from offset 35).
    SimOptions options;
    options.firmware = {8, 20};
    Start(options);
    const std::vector<uint8_t> memoryBefore = m_pSim->Nvram().ReadMemory(0, CSimNvram::kMemorySize);
    EnterSubMode("@F");
    const uint8_t tags[16] = {0x81, 0x82, 0x83, 0x85, 0xFF, 0x88, 0, 0, 0, 0x89, 0x8A, 0x84, 0x86, 0x87, 0x8B, 0x8C};
    bool found[16] = {};
    std::vector<std::pair<int, std::vector<uint8_t>>> saved;
    for (uint32_t nBase : {0x0000u, 0x1000u, 0x0100u, 0x1100u}) {
        const std::vector<uint8_t> page = ReadPage(nBase);
        ASSERT_EQ(page.size(), 256u);
        uint32_t offsets[16] = {};
        for (size_t i = 0; i < page.size() && page[i] != 0xFF; ++i) {
            for (int nSlot = 0; nSlot < 16; ++nSlot) {
                if (page[i] != 0x00 && page[i] != 0xAA && page[i] == tags[nSlot] && !found[nSlot]) {
                    found[nSlot] = true;
                    offsets[nSlot] = static_cast<uint32_t>(i);
                }
            }
        }
        for (int nSlot = 0; nSlot < 16; ++nSlot) {
            if (offsets[nSlot] == 0) continue;
            const std::vector<uint8_t> dump = ReadPage(nBase + offsets[nSlot]);
            ASSERT_EQ(dump.size(), 256u);
            size_t n = static_cast<uint8_t>(255 - dump[0]);
            const size_t nFrom = nSlot == 0 ? 35 : 1;
            if (nSlot == 0) n -= 34;
            saved.emplace_back(nSlot + 1, std::vector<uint8_t>(dump.begin() + nFrom, dump.begin() + nFrom + n));
        }
    }
    std::vector<std::pair<int, size_t>> lengths;
    for (const auto& [nNumber, data] : saved) lengths.emplace_back(nNumber, data.size());
    EXPECT_EQ(lengths, (std::vector<std::pair<int, size_t>>{
                           {1, 92}, {2, 125}, {3, 124}, {4, 122}, {12, 123}, {13, 121}, {14, 120}, {15, 116}}));

    // The blocks are written in sub-mode "E".
    EXPECT_TRUE(EndsWith(Send("X"), ">"));
    EXPECT_TRUE(EndsWith(Send("@E\r"), "%"));
    for (const auto& [nNumber, data] : saved) {
        const auto [strNumberAck, strSumAck] = WriteBlock(static_cast<uint8_t>(nNumber), data);
        EXPECT_EQ(strNumberAck, kAck) << nNumber;
        EXPECT_EQ(strSumAck, kAck) << nNumber;
        EXPECT_TRUE(EndsWith(Send("\r"), "%"));
    }
    EXPECT_EQ(m_pSim->Nvram().ReadMemory(0, CSimNvram::kMemorySize), memoryBefore);
}

TEST_F(SimEngineeringTest, ShortBlockWriteIsAbandonedWhenTheLineGoesQuiet)
{
    Start();
    EnterSubMode("@E");
    EXPECT_TRUE(EndsWith(Send("W", 2000), "\n"));
    EXPECT_EQ(Send("\x0F", kAckQuietMs), kAck);
    EXPECT_EQ(Send(std::string(10, '\x01')), "");  // 10 of 16 bytes, then nothing
    m_clock.Sleep(2000);
    EXPECT_TRUE(EndsWith(Send("\r\r\r\r"), "%"));
    EXPECT_EQ(m_pSim->BlockWritesAccepted(), 0);
}

TEST_F(SimEngineeringTest, LateAcknowledgeDoesNotAbandonTheBlockWrite)
{
    // The number's acknowledge goes out 900 ms late; the data that follow it at once belong to
    // the write, which the instrument only abandons after a quiet line counted from its answer.
    SimOptions options;
    SimUseFastTiming(options);  // no wire time: the delay alone
    options.commandDelays = {{"W", 900}};
    Start(options);
    EnterSubMode("@E");
    EXPECT_TRUE(EndsWith(Send("W", 2000), "\n"));
    auto write = [&](const std::string& bytes) {
        size_t nWritten = 0;
        m_pDevice->Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nWritten);
    };
    write("\x0F");
    const uint64_t tNumber = Now();
    ASSERT_TRUE(m_pDevice->WaitForInput(1000));
    uint8_t byAck = 0;
    size_t n = 0;
    m_pDevice->Read(&byAck, 1, n);
    EXPECT_EQ(byAck, CSimEngineering::kAck);
    EXPECT_EQ(Now() - tNumber, 900u);
    // 16 data bytes of 0x5A (sum 0x05A0), then the sum, as soon as the acknowledge is in.
    write(std::string(16, '\x5A') + "\x05\xA0");
    EXPECT_EQ(Collect(1000), kAck);
    EXPECT_EQ(m_pSim->Nvram().NumberedBlock(15), std::vector<uint8_t>(16, 0x5A));
}

TEST_F(SimEngineeringTest, ScriptedFaultLeavesEngineeringModeAfterABlockWrite)
{
    SimOptions options;
    options.faults.push_back({SimFault::FAULT_LEAVE_ENGINEERING, "", 1, 0});
    Start(options);
    EnterSubMode("@E");
    EXPECT_EQ(WriteBlock(17, {1, 2, 3, 4, 5, 6}).second, kAck);
    const std::string strReply = Send("\r");
    EXPECT_TRUE(EndsWith(strReply, ">"));
    EXPECT_FALSE(Has(strReply, "%"));
    EXPECT_EQ(m_pSim->Mode(), MODE_APPLICATION);
}

} // namespace
