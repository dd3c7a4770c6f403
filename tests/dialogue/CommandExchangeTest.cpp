/*
 * Drives CNautrecSerialCommand over a loopback line in virtual time and checks both what it puts
 * on the line and what it makes of the bytes that come back. The fixture has already opened the
 * port when a test begins. An exchange sends a command or a break, collects the answer with
 * ReadResponse, then judges it with ValidateResponse and copies it out. The early tests place
 * bytes on the line by hand, while a later one attaches a scripted far end that answers by itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/CommandFixture.h"
#include "sim/LoopbackErrors.h"

namespace {

class CommandExchangeTest : public CommandFixture {};

TEST_F(CommandExchangeTest, OpenUsesTheSettingsAnd1024ByteBuffers)
{
    m_command.Open("COM1", 19200, 2, 2);
    EXPECT_TRUE(m_command.IsOpen());
    // Open is passed no data bits; the 8 comes from the command class, between the rate and the
    // parity.
    EXPECT_EQ(m_line.DeviceSettings(), (CommLineSettings{19200, 8, 2, 2}));
    EXPECT_EQ(m_line.RequestedInQueue(), 1024u);
    EXPECT_EQ(m_line.RequestedOutQueue(), 1024u);
    m_command.Close();
    EXPECT_FALSE(m_line.IsDeviceOpen());
}

TEST_F(CommandExchangeTest, OpenKeepsAtMost25CharactersOfThePortName)
{
    const std::string strLong = "COM1" + std::string(40, 'x');
    m_command.Open(strLong, 9600, 0, 0);
    // The 25 characters are "COM1" and 21 of the 40 x's. The cut name matches no port, so the
    // command ends up closed although the fixture had opened it.
    EXPECT_EQ(m_factory.OpenedPaths().back(), strLong.substr(0, 25));
    EXPECT_FALSE(m_command.IsOpen());
}

TEST_F(CommandExchangeTest, SendTakesUpTo1023Characters)
{
    const std::string strText(1024, 'a');

    EXPECT_EQ(m_command.Send(strText.c_str(), 1023), 1);
    EXPECT_EQ(m_line.Written().size(), 1023u);
    m_line.ClearEvents();

    // One character over the limit refuses the whole text instead of cutting it, which is why
    // nothing is written below.
    EXPECT_EQ(m_command.Send(strText.c_str(), 1024), 0);
    EXPECT_EQ(m_command.Send(strText.c_str()), 0);   // its own length, 1024
    // Only 0 stands for the text's own length; a negative length is refused.
    EXPECT_EQ(m_command.Send(strText.c_str(), -1), 0);
    EXPECT_EQ(m_command.SendCommand(strText), 0);
    EXPECT_TRUE(m_line.Written().empty());

    EXPECT_EQ(m_command.SendCommand(strText.substr(0, 1023)), 1);
    EXPECT_EQ(m_line.Written().size(), 1023u);
    m_line.ClearEvents();

    // Length 0 is the text's own length; the text goes out unchanged, nothing added.
    EXPECT_EQ(m_command.Send("CK\n"), 1);
    EXPECT_EQ(m_command.SendCommand("CB411\r"), 1);
    EXPECT_EQ(m_line.WrittenText(), "CK\nCB411\r");
}

TEST_F(CommandExchangeTest, RefusedWriteStillCountsAsSent)
{
    // The transmit buffer is nearly full: the device refuses the write.
    m_line.SetOutQueueCount(1020);
    // With 1020 bytes queued of 1024, the 6 characters do not fit. The result 1 therefore does not
    // prove that anything reached the line; callers learn that from the reply.
    EXPECT_EQ(m_command.SendCommand("CB411\r"), 1);
    EXPECT_TRUE(m_line.Written().empty());

    // A closed port: the failure shows up as a missing reply.
    m_command.Close();
    EXPECT_EQ(m_command.Send("CK\n"), 1);
    m_command.ReadResponse(ReplyModeNormal);
    EXPECT_EQ(m_command.ValidateResponse(true), RESPONSE_MISSING);
}

TEST_F(CommandExchangeTest, ReadAvailableReportsWhatArrivedWithoutWaiting)
{
    const uint64_t t0 = Now();
    // The results seen in this test: 1 when nothing new came, 3 when bytes came without a prompt,
    // 0 when the prompt was reached, 5 when the reply buffer is full.
    EXPECT_EQ(m_command.ReadAvailable(), 1);
    m_line.Deliver(t0, "ab");
    EXPECT_EQ(m_command.ReadAvailable(), 3);
    EXPECT_EQ(m_command.ReadAvailable(), 1);   // nothing new, though the reply holds "ab"
    m_line.Deliver(t0, "c>d");
    EXPECT_EQ(m_command.ReadAvailable(), 0);   // stops at the prompt
    EXPECT_EQ(Response(), "abc>");
    // The "d" had stayed on the line behind the prompt. The result is 3, not 0, because only newly
    // read bytes are searched for a prompt, not the one already held.
    EXPECT_EQ(m_command.ReadAvailable(), 3);
    EXPECT_EQ(Response(), "abc>d");
    EXPECT_EQ(Now(), t0);

    // A full reply buffer: 1024 characters, the rest stays on the line.
    m_command.ClearResponse();
    m_line.Deliver(t0, std::string(1100, 'x'));
    EXPECT_EQ(m_command.ReadAvailable(), 5);
    EXPECT_EQ(m_command.GetResponseLength(), 1024);
    EXPECT_EQ(m_command.ReadAvailable(), 5);
    // 1100 - 1024 = 76, so the second call on the full buffer took nothing off the line.
    EXPECT_EQ(m_line.PendingCount(), 76u);
    char szReply[CNautrecSerialCommand::kReplyCapacity + 1];
    EXPECT_EQ(m_command.GetResponse(szReply, sizeof szReply), 1024);
    EXPECT_EQ(szReply[1024], '\0');
}

TEST_F(CommandExchangeTest, GetReplyToPromptCopiesThroughTheFirstPrompt)
{
    char szReply[CNautrecSerialCommand::kReplyCapacity + 1];
    std::string strReply;

    LoadReply("abc\r\n>def>");
    // The count includes the prompt but not the terminator: three letters, CR, LF and ">" make 6.
    EXPECT_EQ(m_command.GetReplyToPrompt(szReply, sizeof szReply), 6);
    EXPECT_STREQ(szReply, "abc\r\n>");
    EXPECT_EQ(m_command.GetReplyToPrompt(strReply), 6);
    EXPECT_EQ(strReply, "abc\r\n>");
    // Copying up to the prompt consumes nothing, so the whole reply of 10 characters is still
    // there.
    EXPECT_EQ(m_command.GetResponse(szReply, sizeof szReply), 10);
    EXPECT_STREQ(szReply, "abc\r\n>def>");

    // A buffer smaller than the reply gets what fits, terminated.
    char szSmall[4];
    // Four bytes hold three characters and the terminator. The result is the number copied, so it
    // does not reveal that the reply was longer.
    EXPECT_EQ(m_command.GetReplyToPrompt(szSmall, sizeof szSmall), 3);
    EXPECT_STREQ(szSmall, "abc");
    EXPECT_EQ(m_command.GetResponse(szSmall, sizeof szSmall), 3);
    EXPECT_STREQ(szSmall, "abc");

    LoadReply("abc\r\n");
    // Without a prompt nothing is copied, and the buffer is emptied so that the earlier text
    // cannot pass for a reply.
    EXPECT_EQ(m_command.GetReplyToPrompt(szReply, sizeof szReply), 0);
    EXPECT_STREQ(szReply, "");
    EXPECT_EQ(m_command.GetReplyToPrompt(strReply), 0);
    EXPECT_EQ(strReply, "");

    m_command.ClearResponse();
    EXPECT_EQ(m_command.GetResponse(strReply), 0);
    EXPECT_EQ(strReply, "");
}

TEST_F(CommandExchangeTest, BreakHolds300MsAfterDiscardingInput)
{
    const uint64_t t0 = Now();
    m_line.Deliver(t0, "stale");
    EXPECT_EQ(m_command.SendBreak(), 1);
    EXPECT_EQ(Now(), t0 + 300);
    EXPECT_EQ(m_line.PendingCount(), 0u);
    EXPECT_EQ(m_line.Events().back().eKind, LineEvent::LINE_BREAK);
    // The break starts at t0 itself, so discarding the old input costs no time and the full 300 ms
    // belong to the break.
    EXPECT_EQ(m_line.Events().back().tBreakStartMs, t0);

    m_line.SetBreakError(kLoopbackErrInvalid);
    // Unlike Send, SendBreak does report a failure of the device or a closed port.
    EXPECT_EQ(m_command.SendBreak(), 0);
    m_command.Close();
    EXPECT_EQ(m_command.SendBreak(), 0);
}

// The instrument's side of a short exchange: a banner after each break, ">" for "CB411\r",
// an error reply for any other command.
class CScriptedInstrument : public CLineFarEnd {
public:
    static constexpr const char* kBanner =
        "\r\n\r\n[BREAK Wakeup A]\r\nKeelmark Broadband ADCP Version 16.30\r\n"
        "QUORVA INSTRUMENTS (c) 1996-2003\r\nAll rights reserved.\r\n>";
    static constexpr const char* kErrorReply = "ERR 010:  UNRECOGNIZED COMMAND\r\n>";
    static constexpr uint64_t kBannerDelayMs = 40;
    static constexpr uint64_t kReplyDelayMs = 20;

    void OnReceive(CLoopbackLine& line, uint64_t tMs, const uint8_t* pData, size_t n, const CommLineSettings&) override
    {
        // A command may arrive in pieces, so bytes gather here until its carriage return is in.
        m_strPending.append(reinterpret_cast<const char*>(pData), n);
        // Takes one complete command per pass: "CB411\rCB9" would get one reply and leave "CB9"
        // waiting. A text ending only in a line feed would not be answered.
        for (size_t nEnd; (nEnd = m_strPending.find('\r')) != std::string::npos;) {
            const std::string strCommand = m_strPending.substr(0, nEnd + 1);
            m_strPending.erase(0, nEnd + 1);
            // The carriage return is kept in strCommand, so the comparison has to include it.
            line.Deliver(tMs + kReplyDelayMs, strCommand == "CB411\r" ? ">" : kErrorReply);
        }
    }

    void OnBreak(CLoopbackLine& line, uint64_t, uint64_t tEndMs) override
    {
        m_nBreaks++;
        // The delay runs from the end of the break, not its start.
        line.Deliver(tEndMs + kBannerDelayMs, kBanner);
    }

    int m_nBreaks = 0;

private:
    std::string m_strPending;
};

TEST_F(CommandExchangeTest, WakeupAndSerialParameterCommandWithScriptedInstrument)
{
    CScriptedInstrument instrument;
    m_line.SetFarEnd(&instrument);

    // Wake the instrument: the banner names the maker and ends with the prompt; the
    // collection polls every 50 ms until it starts and ends 100 ms after the prompt.
    const uint64_t t0 = Now();
    EXPECT_EQ(m_command.SendBreak(), 1);
    EXPECT_EQ(instrument.m_nBreaks, 1);
    m_command.ReadResponse(ReplyModeWakeup);
    // The break ends at t0 + 300 and the banner lands at t0 + 340, between two polls. The poll at
    // t0 + 350 is the first to see it, and the closing 100 ms lead to t0 + 450.
    EXPECT_EQ(Now(), t0 + 300 + 50 + 100);
    EXPECT_EQ(Response(), CScriptedInstrument::kBanner);
    EXPECT_EQ(m_command.ValidateResponse(false), RESPONSE_OK);

    // The serial-parameter command is answered by the prompt alone.
    EXPECT_EQ(m_command.SendCommand("CB411\r"), 1);
    m_command.ReadResponse(ReplyModeNormal);
    // Passing true accepts a reply without the maker's name, here a lone prompt.
    EXPECT_EQ(m_command.ValidateResponse(true), RESPONSE_OK);
    std::string strReply;
    EXPECT_EQ(m_command.GetReplyToPrompt(strReply), 1);
    EXPECT_EQ(strReply, ">");

    // A command the instrument does not know gets its error reply.
    EXPECT_EQ(m_command.SendCommand("CB9\r"), 1);
    m_command.ReadResponse(ReplyModeNormal);
    EXPECT_EQ(m_command.ValidateResponse(true), RESPONSE_ERROR_MESSAGE);
    // The error line has 30 characters; CR, LF and the prompt bring it to 33.
    EXPECT_EQ(m_command.GetReplyToPrompt(strReply), 33);

    EXPECT_EQ(m_line.WrittenText(), "CB411\rCB9\r");
    m_command.Close();
    EXPECT_FALSE(m_line.IsDeviceOpen());
    // The line was given the address of a local object, so it must be detached before that object
    // goes out of scope.
    m_line.SetFarEnd(nullptr);
}

TEST_F(CommandExchangeTest, BreakWithoutAnInstrumentGivesAMissingBannerAfter3000Ms)
{
    EXPECT_EQ(m_command.SendBreak(), 1);
    // Taken after the break, so the 3000 ms below measure the read alone and not the 300 ms of the
    // break.
    const uint64_t t0 = Now();
    m_command.ReadResponse(ReplyModeWakeup);
    EXPECT_EQ(Now(), t0 + 3000);
    EXPECT_EQ(m_command.ValidateResponse(false), RESPONSE_MISSING);
    EXPECT_EQ(CNautrecSerialCommand::GetStatusText(m_command.ValidateResponse(false)),
              "The response is missing or incomplete");
}

} // namespace
