#pragma once
// Plays a recorded run (ReplayScript) against the program: what the program sends, its breaks
// and the settings it sends at are matched in order with what the log says it did, and each
// recorded answer is handed back as the instrument gave it. Where the log left exchange lines
// out (the middle of a download), each download record the program sends is answered as the
// boot code's loader does (a line feed for a good record) and counted. The first divergence
// ends the replay with what the log expected and what came, by exchange number and time.
//
// The matcher holds no clock and no line: it is told what the program did and when, and tells
// its caller what to answer and when (Answer), so that tests use it in virtual time and
// firmlift-sim on a pseudo-terminal alike.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "sim/ReplayScript.h"

// How a replay ended, or that it has not yet.
struct ReplayOutcome {
    enum State {
        REPLAY_RUNNING,     // steps remain
        REPLAY_MATCHED,     // every step of the log matched
        REPLAY_DIVERGED,    // the program did something else than the log (or nothing)
    };
    State eState = REPLAY_RUNNING;
    size_t nExchange = 0;        // the exchange at which it diverged
    size_t nLogLine = 0;         // its line in the log
    uint64_t tLogMs = 0;         // its time in the log
    std::string strExpected;     // what the log has there
    std::string strGot;          // what the program did
    size_t nMatched = 0;         // exchange lines matched or answered as they were logged
    size_t nLeftOutAnswered = 0; // exchange lines of the parts left out, answered by the protocol

    // One line for a person: "every exchange matched ..." or "diverged at exchange N ...".
    std::string Text() const;
};

class CReplayMatcher {
public:
    // Bytes to hand to the program at tAtMs, sent at the given settings.
    using Answer = std::function<void(uint64_t tAtMs, const std::string& strBytes, const CommLineSettings& sentAt)>;

    // Time allowed beyond the recorded gap before a program that sends nothing is taken as
    // having diverged: the program's own waits vary with the machine, not by this much.
    static constexpr uint64_t kSilenceMarginMs = 10000;

    // bPaced: answers come after the recorded gap since the program's last matched step; else
    // at once (1 ms later, so that they follow what was sent).
    CReplayMatcher(ReplayScript script, bool bPaced, Answer answer);

    // The program's first step at tNowMs: the recorded answers before it are given.
    void Start(uint64_t tNowMs);

    // The program sent bytes at tNowMs at the settings sentAt.
    void OnSent(uint64_t tNowMs, const uint8_t* pData, size_t n, const CommLineSettings& sentAt);
    // The program held the line in break from tStartMs to tEndMs.
    void OnBreak(uint64_t tStartMs, uint64_t tEndMs);

    // The time by which the program must do its next step, none when nothing is awaited (also
    // before the program's first step).
    std::optional<uint64_t> DeadlineMs() const;
    // The program has done nothing more by tNowMs (it ended, or it waits past the deadline):
    // a replay with steps left diverges there.
    void Stop(uint64_t tNowMs);

    const ReplayOutcome& Outcome() const { return m_outcome; }
    bool HasEnded() const { return m_outcome.eState != ReplayOutcome::REPLAY_RUNNING; }
    // The settings the recorded instrument talks at now.
    const CommLineSettings& Settings() const { return m_settings; }

private:
    // Gives the answers and passes the steps the program is not matched on, up to the next
    // step of the program's (or the end).
    void Advance(uint64_t tNowMs);
    void TakeByte(uint64_t tNowMs, uint8_t by, const CommLineSettings& sentAt, const uint8_t* pRest, size_t nRest);
    void TakeLeftOutByte(uint64_t tNowMs, uint8_t by);
    void StepMatched(uint64_t tNowMs);
    void Diverge(const ReplayStep* pStep, std::string strExpected, std::string strGot);
    uint64_t AnswerTime(const ReplayStep& step, uint64_t tNowMs) const;
    const ReplayStep* Current() const { return m_nStep < m_script.steps.size() ? &m_script.steps[m_nStep] : nullptr; }
    // What the log expects next, for a message.
    std::string ExpectedText(const ReplayStep& step) const;

    ReplayScript m_script;
    bool m_bPaced;
    Answer m_answer;
    ReplayOutcome m_outcome;
    size_t m_nStep = 0;
    CommLineSettings m_settings;
    bool m_bStarted = false;

    // The sent step being matched: bytes matched so far, the place in its pattern.
    std::string m_strGot;
    size_t m_nPattern = 0;       // bytes of strBytes matched
    size_t m_nMask = 0;          // masks passed
    bool m_bInMask = false;      // inside the access word (any bytes up to the line end)
    size_t m_nMoreLeft = 0;      // bytes still to come beyond what the log shows

    // The last step of the program's matched: its time in the log and now.
    uint64_t m_tAnchorLogMs = 0;
    uint64_t m_tAnchorNowMs = 0;
    uint64_t m_tLastAnswerMs = 0;

    // A part left out: lines still to come, and the record being gathered.
    bool m_bLeftOut = false;
    size_t m_nLeftSent = 0;
    size_t m_nLeftReceived = 0;
    std::string m_strRecord;
};
