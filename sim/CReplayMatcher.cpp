/*
 * Plays a logged run against what a program does: bytes and breaks are compared in order with a
 * list of steps, and logged answers go out through a callback. OnSent, OnBreak and Stop call Start
 * first, so answers and settings ahead of the program's first step are dealt with before any
 * comparison. Advance passes the steps that need nothing from the program and halts at a sent
 * step, a break or a left-out part. Bytes go singly to TakeByte or TakeLeftOutByte; a completed
 * step moves the time anchors and calls Advance again. Running out of steps means matched; a
 * difference ends in Diverge.
 */
#include "sim/CReplayMatcher.h"

#include <algorithm>

#include "sim/ReadReplayScript.h"

namespace {

// The first byte of a download record, and the bytes before its address (mark, type, count).
constexpr uint8_t kReplayRecordStartMark = 0x7F;
constexpr size_t kReplayRecordHeadBytes = 3;
// The loader's answer to a good record.
constexpr const char* kReplayRecordAccepted = "\n";

// Gives for example "9600 8N1" for 9600 baud, 8 data bits, parity code 0 and stop code 0. A parity
// or stop code outside its table becomes "?" instead of an index out of bounds.
std::string ReplaySettingsText(const CommLineSettings& settings)
{
    static constexpr char kParityLetters[] = "NOEMS";
    static constexpr const char* kStopBits[] = {"1", "1.5", "2"};
    std::string strText = std::to_string(settings.nBaudRate) + " " + std::to_string(settings.nByteSize);
    strText += settings.nParity >= 0 && settings.nParity <= 4 ? kParityLetters[settings.nParity] : '?';
    strText += settings.nStopBits >= 0 && settings.nStopBits <= 2 ? kStopBits[settings.nStopBits] : "?";
    return strText;
}

std::string ReplaySecondsText(uint64_t tMs)
{
    // The three decimals are taken digit by digit to keep their leading zeros: 12034 ms gives 12,
    // then 0, 3 and 4, so "12.034 s".
    return std::to_string(tMs / 1000) + "." + std::to_string(tMs % 1000 / 100) + std::to_string(tMs % 100 / 10) +
           std::to_string(tMs % 10) + " s";
}

// A record whose checksum is the one's complement of the sum of its count, address and data.
bool IsGoodReplayRecord(const std::string& strRecord)
{
    // The sum starts at the count (index 2), so mark and type stay out of it, and it stops before
    // the checksum. Only the low byte counts: count 03 and address 10 00 sum to 13 hex, so the
    // checksum must be EC. A record with count 0 has no checksum byte of its own and fails, as its
    // last byte is the count 00 and not FF.
    unsigned nSum = 0;
    for (size_t i = 2; i + 1 < strRecord.size(); ++i) nSum += static_cast<uint8_t>(strRecord[i]);
    return static_cast<uint8_t>(~nSum) == static_cast<uint8_t>(strRecord.back());
}

} // namespace

std::string ReplayOutcome::Text() const
{
    const std::string strCounts = std::to_string(nMatched) + " exchange lines as logged" +
                                  (nLeftOutAnswered > 0 ? ", " + std::to_string(nLeftOutAnswered) +
                                                              " lines the log left out answered as the boot code does"
                                                        : std::string());
    switch (eState) {
    case REPLAY_MATCHED: return "replay matched: every step of the log matched (" + strCounts + ")";
    case REPLAY_DIVERGED:
        return "replay diverged at exchange " + std::to_string(nExchange) + " (line " + std::to_string(nLogLine) +
               " of the log, " + ReplaySecondsText(tLogMs) + " into the run): expected " + strExpected + "; got " + strGot +
               " (" + strCounts + " before it)";
    case REPLAY_RUNNING: break;
    }
    return "replay running (" + strCounts + " so far)";
}

CReplayMatcher::CReplayMatcher(ReplayScript script, bool bPaced, Answer answer)
    : m_script(std::move(script)), m_bPaced(bPaced), m_answer(std::move(answer))
{
}

// Only the first call has an effect. It ties the log time of the first step to tNowMs, the base
// for paced answers and the deadline until a step of the program's matches.
void CReplayMatcher::Start(uint64_t tNowMs)
{
    if (m_bStarted) return;
    m_bStarted = true;
    m_tAnchorNowMs = tNowMs;
    m_tAnchorLogMs = m_script.steps.empty() ? 0 : m_script.steps.front().tMs;
    Advance(tNowMs);
}

// The latest of three times: 1 ms from now, the recorded gap after the anchor (when paced), and
// the previous answer's time, so that answers keep their order. With the anchor at log 5000 and
// now 200, a step logged at 5300 is due at 500; if it is already 600, it goes out at 601.
uint64_t CReplayMatcher::AnswerTime(const ReplayStep& step, uint64_t tNowMs) const
{
    uint64_t tAt = tNowMs + 1;
    // The comparison also keeps the unsigned subtraction from wrapping for a step logged before
    // the anchor.
    if (m_bPaced && step.tMs > m_tAnchorLogMs) tAt = std::max(tAt, m_tAnchorNowMs + (step.tMs - m_tAnchorLogMs));
    return std::max(tAt, m_tLastAnswerMs);
}

void CReplayMatcher::Advance(uint64_t tNowMs)
{
    // A left-out part ends the loop as well, but only after m_nStep has moved past its step;
    // TakeLeftOutByte and Stop therefore find that step at m_nStep - 1.
    while (!HasEnded() && !m_bLeftOut) {
        const ReplayStep* pStep = Current();
        if (pStep == nullptr) {
            m_outcome.eState = ReplayOutcome::REPLAY_MATCHED;
            return;
        }
        switch (pStep->eKind) {
        case ReplayStep::STEP_OPEN:
        case ReplayStep::STEP_PURGE:
        case ReplayStep::STEP_CLOSE: break;
        // From here on answers are sent at these settings, and the program's bytes are compared
        // with them.
        case ReplayStep::STEP_SETTINGS: m_settings = pStep->settings; break;
        case ReplayStep::STEP_RECEIVED:
            m_tLastAnswerMs = AnswerTime(*pStep, tNowMs);
            if (m_answer) m_answer(m_tLastAnswerMs, pStep->strBytes, m_settings);
            ++m_outcome.nMatched;
            break;
        case ReplayStep::STEP_LEFT_OUT:
            if (pStep->nLeftOutEvents > 0) {
                Diverge(pStep, "nothing past this point",
                        "the log left out port events here (opens, settings, breaks): a replay cannot follow past them");
                return;
            }
            m_bLeftOut = true;
            m_nLeftSent = pStep->nLeftOutSent;
            m_nLeftReceived = pStep->nLeftOutReceived;
            m_tAnchorLogMs = pStep->tMs;
            // An acceptance owed before the next record.
            while (m_nLeftReceived > m_nLeftSent) {
                if (m_answer) m_answer(std::max(tNowMs + 1, m_tLastAnswerMs), kReplayRecordAccepted, m_settings);
                --m_nLeftReceived;
                ++m_outcome.nLeftOutAnswered;
            }
            // Without records to wait for, the part is already over and the loop goes on with the
            // next step.
            if (m_nLeftSent == 0) m_bLeftOut = false;
            break;
        case ReplayStep::STEP_SENT:
        // Returns without moving m_nStep: the step stays current until StepMatched passes it.
        case ReplayStep::STEP_BREAK: return;
        }
        ++m_nStep;
    }
}

std::string CReplayMatcher::ExpectedText(const ReplayStep& step) const
{
    if (step.eKind == ReplayStep::STEP_BREAK) return "a break of " + std::to_string(step.tEndMs - step.tMs) + " ms";
    std::string strText;
    size_t nMask = 0;
    // Runs one past the last byte so that a mask standing at the very end is shown too. A mask is
    // an offset into strBytes: with "ab" and a mask at 1, the text is "a********b".
    for (size_t i = 0; i <= step.strBytes.size(); ++i) {
        while (nMask < step.masks.size() && step.masks[nMask] == i) {
            strText += "********";
            ++nMask;
        }
        if (i < step.strBytes.size()) strText += ReplayEscape(std::string_view(&step.strBytes[i], 1));
    }
    if (step.nMoreBytes > 0) strText += " ... (" + std::to_string(step.nMoreBytes) + " more bytes)";
    return "sent \"" + strText + "\" at " + ReplaySettingsText(m_settings);
}

// Ends the replay. A null pStep stands for a place past the last step; the exchange and line
// numbers are then worked out from the end of the script.
void CReplayMatcher::Diverge(const ReplayStep* pStep, std::string strExpected, std::string strGot)
{
    m_outcome.eState = ReplayOutcome::REPLAY_DIVERGED;
    if (pStep != nullptr) {
        m_outcome.nExchange = pStep->nExchange;
        m_outcome.nLogLine = pStep->nLogLine;
        m_outcome.tLogMs = pStep->tMs;
    } else {
        // Past the end of the log: the exchange after its last.
        size_t nLast = 0;
        for (const ReplayStep& step : m_script.steps) {
            // A left-out step stands for a run of exchanges starting at its own number: number 10
            // with 4 sent and 5 received reaches 10 + 9 - 1 = 18, so the exchange after it is 19.
            nLast = std::max(nLast, step.nExchange + (step.eKind == ReplayStep::STEP_LEFT_OUT
                                                          ? step.nLeftOutSent + step.nLeftOutReceived - 1
                                                          : 0));
        }
        m_outcome.nExchange = nLast + 1;
        m_outcome.nLogLine = m_script.steps.empty() ? 0 : m_script.steps.back().nLogLine + 1;
        m_outcome.tLogMs = m_script.tEndMs;
    }
    m_outcome.strExpected = std::move(strExpected);
    m_outcome.strGot = std::move(strGot);
}

void CReplayMatcher::StepMatched(uint64_t tNowMs)
{
    const ReplayStep& step = m_script.steps[m_nStep];
    // A break is anchored at its end, as OnBreak passes the end of the program's break as tNowMs;
    // the next gap is thus measured from the same point on both sides.
    m_tAnchorLogMs = step.eKind == ReplayStep::STEP_BREAK ? step.tEndMs : step.tMs;
    m_tAnchorNowMs = tNowMs;
    ++m_outcome.nMatched;
    ++m_nStep;
    // The matching state must be empty before the next sent step: TakeByte recognises a step's
    // first byte by m_strGot holding just one.
    m_strGot.clear();
    m_nPattern = 0;
    m_nMask = 0;
    m_bInMask = false;
    m_nMoreLeft = 0;
    Advance(tNowMs);
}

void CReplayMatcher::OnSent(uint64_t tNowMs, const uint8_t* pData, size_t n, const CommLineSettings& sentAt)
{
    Start(tNowMs);
    if (pData == nullptr || n == 0) return;
    const std::string strWrite(reinterpret_cast<const char*>(pData), n);
    // A finished replay can still turn into a diverged one when the program sends more afterwards.
    if (m_outcome.eState == ReplayOutcome::REPLAY_MATCHED) {
        Diverge(nullptr, "nothing more (the log ends here)", "sent \"" + ReplayEscape(strWrite) + "\"");
        return;
    }
    if (HasEnded()) return;
    // The settings are part of what is matched: bytes at another rate are not what was logged.
    const ReplayStep* pStep = Current();
    // Checked only where bytes are expected. If a break is due instead, TakeByte reports the wrong
    // kind of step.
    if (sentAt != m_settings && (m_bLeftOut || (pStep != nullptr && pStep->eKind == ReplayStep::STEP_SENT))) {
        Diverge(pStep, m_bLeftOut ? "a download record at " + ReplaySettingsText(m_settings) : ExpectedText(*pStep),
                "sent \"" + ReplayEscape(strWrite) + "\" at " + ReplaySettingsText(sentAt));
        return;
    }
    // Writes need not line up with logged steps: one write may complete several, and one step may
    // take several writes. The branch is chosen anew for each byte because a byte can begin or end
    // a left-out part.
    for (size_t i = 0; i < n && !HasEnded(); ++i) {
        if (m_bLeftOut) {
            TakeLeftOutByte(tNowMs, pData[i]);
        } else {
            TakeByte(tNowMs, pData[i], sentAt, pData + i + 1, n - i - 1);
        }
    }
}

// Matches one byte against the current sent step, with the progress kept in members between calls.
// pRest and nRest are the unread remainder of the write and serve only the divergence message.
void CReplayMatcher::TakeByte(uint64_t tNowMs, uint8_t by, const CommLineSettings& sentAt, const uint8_t* pRest,
                              size_t nRest)
{
    (void)sentAt;
    const ReplayStep* pStep = Current();
    m_strGot += static_cast<char>(by);
    const auto got = [&] {
        return "sent \"" + ReplayEscape(m_strGot) + ReplayEscape(std::string_view(reinterpret_cast<const char*>(pRest), nRest)) +
               "\"";
    };
    if (pStep == nullptr || pStep->eKind != ReplayStep::STEP_SENT) {
        Diverge(pStep, pStep == nullptr ? "nothing more" : ExpectedText(*pStep), got());
        return;
    }
    if (m_strGot.size() == 1) m_nMoreLeft = pStep->nMoreBytes;
    const bool bLineEnd = by == '\r' || by == '\n';

    // 1. The access word: any bytes up to the line end (the log never holds it).
    if (m_bInMask) {
        // The line end closes the word and falls through, since it is itself matched against the
        // pattern below.
        if (!bLineEnd) return;
        // With "P \r" and a mask at 2, "P " matches, the next byte opens the mask, and "\r" closes
        // it and matches the third pattern byte.
        m_bInMask = false;
    } else if (m_nMask < pStep->masks.size() && pStep->masks[m_nMask] == m_nPattern && !bLineEnd) {
        m_bInMask = true;
        ++m_nMask;
        return;
    }

    // 2. The bytes the log shows, then as many more as it counted.
    if (m_nPattern < pStep->strBytes.size()) {
        // The second test catches a mask still pending at this place: a line end arriving where
        // the word should begin is a divergence, so an empty word does not match.
        if (static_cast<uint8_t>(pStep->strBytes[m_nPattern]) != by ||
            (m_nMask < pStep->masks.size() && pStep->masks[m_nMask] == m_nPattern)) {
            Diverge(pStep, ExpectedText(*pStep), got());
            return;
        }
        ++m_nPattern;
    } else if (m_nMoreLeft > 0) {
        // These bytes are counted but not compared, as the step holds only their number.
        --m_nMoreLeft;
    } else {
        Diverge(pStep, ExpectedText(*pStep), got());
        return;
    }
    if (m_nPattern == pStep->strBytes.size() && m_nMask == pStep->masks.size() && m_nMoreLeft == 0) {
        StepMatched(tNowMs);
    }
}

void CReplayMatcher::TakeLeftOutByte(uint64_t tNowMs, uint8_t by)
{
    m_strRecord += static_cast<char>(by);
    const ReplayStep* pStep = m_nStep > 0 ? &m_script.steps[m_nStep - 1] : nullptr;
    if (static_cast<uint8_t>(m_strRecord[0]) != kReplayRecordStartMark) {
        Diverge(pStep, "a download record (" + std::to_string(m_nLeftSent) + " of those the log left out still to come)",
                "sent \"" + ReplayEscape(m_strRecord) + "\"");
        return;
    }
    // The first test keeps the read of the count at index 2 in bounds. The count covers all that
    // follows it, checksum included: a count of 5 makes a record of 8 bytes.
    if (m_strRecord.size() < kReplayRecordHeadBytes ||
        m_strRecord.size() < kReplayRecordHeadBytes + static_cast<uint8_t>(m_strRecord[2])) {
        return;
    }
    // A whole record: the loader takes a good one with a line feed.
    if (!IsGoodReplayRecord(m_strRecord)) {
        Diverge(pStep, "a download record with its checksum", "a record whose checksum is wrong: \"" +
                                                                   ReplayEscape(m_strRecord) + "\"");
        return;
    }
    m_strRecord.clear();
    --m_nLeftSent;
    ++m_outcome.nLeftOutAnswered;
    // Its acceptance follows at once, unless the log kept it (the first line after the part).
    if (m_nLeftReceived > 0) {
        m_tLastAnswerMs = std::max(tNowMs + 1, m_tLastAnswerMs);
        if (m_answer) m_answer(m_tLastAnswerMs, kReplayRecordAccepted, m_settings);
        --m_nLeftReceived;
        ++m_outcome.nLeftOutAnswered;
    }
    // No acceptance is still owed after the last record, as Advance left no more acceptances than
    // records. The log anchor was set on entering the part; its counterpart in present time is set
    // here.
    if (m_nLeftSent > 0) return;
    m_bLeftOut = false;
    m_tAnchorNowMs = tNowMs;
    Advance(tNowMs);
}

// The length of the break is not compared with the log, it only appears in the message. tEndMs
// must not be before tStartMs, as the difference is unsigned.
void CReplayMatcher::OnBreak(uint64_t tStartMs, uint64_t tEndMs)
{
    Start(tStartMs);
    const std::string strGot = "a break of " + std::to_string(tEndMs - tStartMs) + " ms";
    if (m_outcome.eState == ReplayOutcome::REPLAY_MATCHED) {
        Diverge(nullptr, "nothing more (the log ends here)", strGot);
        return;
    }
    if (HasEnded()) return;
    const ReplayStep* pStep = Current();
    if (m_bLeftOut || pStep == nullptr || pStep->eKind != ReplayStep::STEP_BREAK || !m_strGot.empty()) {
        Diverge(pStep, m_bLeftOut ? std::string("a download record") : pStep == nullptr ? "nothing more" : ExpectedText(*pStep),
                strGot);
        return;
    }
    StepMatched(tEndMs);
}

std::optional<uint64_t> CReplayMatcher::DeadlineMs() const
{
    // Before the program's first step there is nothing to measure from: the replay waits for it.
    if (HasEnded() || !m_bStarted) return std::nullopt;
    // The gap stays 0 inside a left-out part, which has no times for its records. With the anchor
    // at 200, a gap of 300 and the last answer at 700, the deadline is 700 + 10000 = 10700.
    uint64_t tGap = 0;
    const ReplayStep* pStep = Current();
    if (!m_bLeftOut && pStep != nullptr && pStep->tMs > m_tAnchorLogMs) tGap = pStep->tMs - m_tAnchorLogMs;
    return std::max(m_tAnchorNowMs + tGap, m_tLastAnswerMs) + kSilenceMarginMs;
}

void CReplayMatcher::Stop(uint64_t tNowMs)
{
    // A program that never did anything: the recorded answers up to its first step are due.
    Start(tNowMs);
    // A log without any step of the program's has run to its end in Start and counts as matched.
    if (HasEnded()) return;
    const ReplayStep* pStep = Current();
    if (m_bLeftOut) {
        Diverge(m_nStep > 0 ? &m_script.steps[m_nStep - 1] : nullptr,
                "the rest of the download (" + std::to_string(m_nLeftSent) + " records the log left out)",
                "nothing more from the program");
        return;
    }
    // Bytes of a step that was begun but not completed are quoted, which tells a cut-off write
    // from plain silence.
    Diverge(pStep, pStep == nullptr ? "nothing more" : ExpectedText(*pStep),
            m_strGot.empty() ? "nothing more from the program" : "only \"" + ReplayEscape(m_strGot) + "\"");
}
