/*
 * Checks when the collection of a reply ends and what it has gathered by then. The tests schedule
 * bytes on the line at chosen times, run a collection, and compare the clock and the gathered
 * reply with exact values. Waiting moves the clock, so the expected end times are sums of delivery
 * times and time-outs.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogue/CommandFixture.h"

namespace {

class ReplyCollectionTest : public CommandFixture {};

TEST_F(ReplyCollectionTest, ReplyEndsExactly100MsAfterItsPrompt)
{
    const uint64_t t0 = Now();
    m_line.Deliver(t0, "OK\r\n");
    m_line.Deliver(t0 + 30, ">");
    m_command.ReadResponse(ReplyModeNormal);
    // The prompt comes at 30 ms and 100 ms of silence must follow it, so the end is at 30 + 100 =
    // 130.
    EXPECT_EQ(Now(), t0 + 130);
    EXPECT_EQ(Response(), "OK\r\n>");
    EXPECT_EQ(m_command.ValidateResponse(true), RESPONSE_OK);
}

TEST_F(ReplyCollectionTest, StopAtPromptEndsTheCollectionAtThePrompt)
{
    const uint64_t t0 = Now();
    // The text after the prompt is due at the same moment, so it is the stop at the prompt, not a
    // time-out, that keeps it out of the reply.
    m_line.Deliver(t0, "OK\r\n>more");
    m_command.ReadResponse(ReplyModeNormal, true);
    EXPECT_EQ(Now(), t0);
    EXPECT_EQ(Response(), "OK\r\n>");
}

TEST_F(ReplyCollectionTest, SilenceEndsTheCollectionAfterTheModesFirstByteTimeout)
{
    const struct {
        ReplyMode eMode;
        uint64_t nEndMs;
    } cases[] = {
        {ReplyModeNormal, 1000},
        {ReplyModeSlow, 1000},
        {ReplyModeWakeup, 3000},
        {static_cast<ReplyMode>(7), 1000},   // an unknown mode waits as the normal one
    };
    for (const auto& c : cases) {
        const uint64_t t0 = Now();
        m_command.ReadResponse(c.eMode);
        EXPECT_EQ(Now() - t0, c.nEndMs) << c.eMode;
        EXPECT_EQ(m_command.GetResponseLength(), 0) << c.eMode;
        EXPECT_EQ(m_command.ValidateResponse(false), RESPONSE_MISSING) << c.eMode;
    }
}

TEST_F(ReplyCollectionTest, GapBetweenBytesEndsTheCollectionAfterTheModesNextByteTimeout)
{
    // A reply without its prompt, then a byte that comes too late.
    const struct {
        ReplyMode eMode;
        uint64_t nNextMs;
    } cases[] = {
        {ReplyModeNormal, 100},
        {ReplyModeSlow, 1500},
        {ReplyModeWakeup, 2000},
    };
    for (const auto& c : cases) {
        const uint64_t t0 = Now();
        m_line.Deliver(t0, "part");
        m_line.Deliver(t0 + c.nNextMs - 5, "ly");   // just in time
        // In normal mode the bytes come at 0, 95 and 195 ms. The first gap of 95 is within the
        // limit; the second is exactly 100, so a byte arriving at the limit itself is already too
        // late.
        m_line.Deliver(t0 + 2 * c.nNextMs - 5, "!"); // one gap too long
        m_command.ReadResponse(c.eMode);
        EXPECT_EQ(Now() - t0, 2 * c.nNextMs - 5) << c.eMode;
        EXPECT_EQ(Response(), "partly") << c.eMode;
        EXPECT_EQ(m_command.ValidateResponse(true), RESPONSE_NO_PROMPT) << c.eMode;
        // Left on the line, it would become the first byte of the next mode's reply.
        m_command.ReadAvailable();   // the late byte
    }
}

TEST_F(ReplyCollectionTest, CharacterAfterThePromptReappliesTheNextByteLimit)
{
    // Slow mode: 1500 ms between bytes, but only 100 ms after a prompt.
    const uint64_t t0 = Now();
    m_line.Deliver(t0, "CK>");
    m_line.Deliver(t0 + 50, "x");
    m_command.ReadResponse(ReplyModeSlow);
    // The x comes within the 100 ms after the prompt, so the prompt no longer ends the reply and
    // the full 1500 ms count from the x.
    EXPECT_EQ(Now(), t0 + 50 + 1500);
    EXPECT_EQ(Response(), "CK>x");

    // A byte more than 100 ms after the prompt is not part of the reply.
    const uint64_t t1 = Now();
    m_line.Deliver(t1, "CK>");
    m_line.Deliver(t1 + 150, "y");
    m_command.ReadResponse(ReplyModeSlow);
    EXPECT_EQ(Now(), t1 + 100);
    EXPECT_EQ(Response(), "CK>");
}

TEST_F(ReplyCollectionTest, SetTimeoutsChangeTheirModeOnly)
{
    m_command.SetNormalTimeouts(200, 20);
    m_command.SetSlowTimeouts(400, 40);
    m_command.SetWakeupTimeouts(600, 60);
    const struct {
        ReplyMode eMode;
        uint64_t nFirstMs, nNextMs;
    } cases[] = {
        {ReplyModeNormal, 200, 20},
        {ReplyModeSlow, 400, 40},
        {ReplyModeWakeup, 600, 60},
    };
    for (const auto& c : cases) {
        uint64_t t0 = Now();
        m_command.ReadResponse(c.eMode);
        EXPECT_EQ(Now() - t0, c.nFirstMs) << c.eMode;

        t0 = Now();
        m_line.Deliver(t0, "a");
        m_command.ReadResponse(c.eMode);
        EXPECT_EQ(Now() - t0, c.nNextMs) << c.eMode;
    }
}

TEST_F(ReplyCollectionTest, EndlessStreamEndsAt1023Characters)
{
    const uint64_t t0 = Now();
    m_line.DeliverSpaced(t0, std::string(3000, 'x'), 10);
    m_command.ReadResponse(ReplyModeWakeup);
    EXPECT_EQ(m_command.GetResponseLength(), 1023);
    // The first character comes at t0, so number 1023 comes 1022 steps of 10 ms later; the
    // collection ends on it without waiting for more.
    EXPECT_EQ(Now(), t0 + 1022 * 10);
    EXPECT_EQ(m_command.ValidateResponse(false), RESPONSE_TOO_LONG);

    char szReply[CNautrecSerialCommand::kReplyCapacity + 1];
    EXPECT_EQ(m_command.GetResponse(szReply, sizeof szReply), 1023);
    EXPECT_EQ(szReply[1023], '\0');
}

TEST_F(ReplyCollectionTest, BinaryStreamWithPromptsEndsAt1023Characters)
{
    // Every byte value, prompts and zero bytes among them, on and on: a first-byte time-out
    // of 0 (no limit) still ends at the cap.
    std::string strNoise;
    // 7 is odd, so each run of 256 steps gives every byte value once. The first byte is zero and
    // the first prompt, 62, comes at i = 82 (574 - 512), so 83 characters are expected up to it.
    for (int i = 0; i < 2048; ++i) strNoise += static_cast<char>((i * 7) & 0xFF);
    const uint64_t t0 = Now();
    m_line.DeliverSpaced(t0, strNoise, 10);
    m_command.CollectResponse(0, 100, false);
    EXPECT_EQ(m_command.GetResponseLength(), 1023);
    EXPECT_EQ(Response(), strNoise.substr(0, 1023));
    EXPECT_EQ(m_command.ValidateResponse(true), RESPONSE_NOT_PRINTABLE);

    // The reply up to the first prompt, zero bytes included.
    const size_t nPrompt = strNoise.find('>');
    std::string strToPrompt;
    EXPECT_EQ(m_command.GetReplyToPrompt(strToPrompt), static_cast<int>(nPrompt + 1));
    EXPECT_EQ(strToPrompt, strNoise.substr(0, nPrompt + 1));
}

TEST_F(ReplyCollectionTest, GarbageWithoutPromptEndsAtTheNextByteTimeout)
{
    const uint64_t t0 = Now();
    // The length is given because the text holds a zero byte, which would otherwise end it after
    // ten characters.
    m_line.Deliver(t0, std::string_view("\xFF\xFE\x80garbage\x00\x01", 12));
    m_command.ReadResponse(ReplyModeNormal);
    EXPECT_EQ(Now(), t0 + 100);
    EXPECT_EQ(m_command.GetResponseLength(), 12);
    EXPECT_EQ(m_command.ValidateResponse(true), RESPONSE_NOT_PRINTABLE);
    // A banner may hold bytes above 127, so the same reply now fails on its missing prompt.
    EXPECT_EQ(m_command.ValidateResponse(false), RESPONSE_NO_PROMPT);
}

TEST_F(ReplyCollectionTest, EachCollectionStartsWithAnEmptyReply)
{
    m_line.Deliver(Now(), "first>");
    m_command.ReadResponse(ReplyModeNormal);
    EXPECT_EQ(Response(), "first>");
    m_command.ReadResponse(ReplyModeNormal);
    EXPECT_EQ(Response(), "");
}

} // namespace
