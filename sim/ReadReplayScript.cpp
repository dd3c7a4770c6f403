/*
 * Turns the text of a session log into replay steps. The text is first checked for size and for a
 * complete last line, then searched for the last run header; from there one reader takes the lines
 * in order and appends steps to the caller's script. The reader carries the state that spans
 * lines: the last time, the exchange number, an open break and whether the format line was seen.
 * The first refused line ends the reading, and Finish judges the run as a whole. After a failure
 * the script may be partly filled.
 */
#include "sim/ReadReplayScript.h"

#include <cstdio>
#include <fstream>

namespace {

// How every run's header line begins and ends.
constexpr std::string_view kReplayRunMark = "=== ";
constexpr std::string_view kReplayRunMarkEnd = " ===";
// The format line this program reads: the version that writes records whole, its times in order.
constexpr std::string_view kReplayFormatText = "session log 2";
// Width of the kind column of a log line; a longer kind is followed by one space.
constexpr size_t kReplayKindWidth = 9;
// A line indented this far continues the entry above (a time has at most five spaces before it).
constexpr size_t kReplayContinuationIndent = 6;
// What the log shows in place of the access word.
constexpr std::string_view kReplayMask = "********";
// The note at the end of an exchange line cut at its bound: " ... (N more bytes)".
constexpr std::string_view kReplayCutStart = " ... (";
constexpr std::string_view kReplayCutEnd = " more bytes)";

std::string ReplayLineRef(size_t nLine) { return "line " + std::to_string(nLine) + " of the log"; }

bool ParseReplayUnsigned(std::string_view text, size_t& nValue)
{
    // Digits only, and few enough that no count overflows.
    if (text.empty() || text.size() > 12) return false;
    nValue = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        nValue = nValue * 10 + static_cast<size_t>(ch - '0');
    }
    return true;
}

int ReplayHexValue(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// The bytes of an escaped exchange text; masks receives where "********" stood (bMasks).
bool UnescapeReplayBytes(std::string_view text, bool bMasks, std::string& strBytes, std::vector<size_t>& masks,
              std::string& strWhy)
{
    for (size_t i = 0; i < text.size();) {
        if (bMasks && text.substr(i, kReplayMask.size()) == kReplayMask) {
            // The offset counts decoded bytes, not log characters, and the mask itself adds none:
            // AB********\r gives the bytes A, B, CR and the mask offset 2. In received text bMasks
            // is false and asterisks stay ordinary bytes.
            masks.push_back(strBytes.size());
            i += kReplayMask.size();
            continue;
        }
        const char ch = text[i];
        if (ch != '\\') {
            if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) {
                strWhy = "a byte the log never writes as it is";
                return false;
            }
            strBytes += ch;
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) {
            strWhy = "a backslash at the end";
            return false;
        }
        const char esc = text[i + 1];
        switch (esc) {
        case '\\': strBytes += '\\'; i += 2; continue;
        case 'r': strBytes += '\r'; i += 2; continue;
        case 'n': strBytes += '\n'; i += 2; continue;
        case 't': strBytes += '\t'; i += 2; continue;
        case 'x': {
            // The bound covers both digits, and a bad first digit makes nLow -1 as well, so the
            // one test below catches each case. \x1B gives 1 * 16 + 11 = 27.
            const int nHigh = i + 3 < text.size() ? ReplayHexValue(text[i + 2]) : -1;
            const int nLow = nHigh >= 0 ? ReplayHexValue(text[i + 3]) : -1;
            if (nLow < 0) {
                strWhy = "\\x without two hexadecimal digits";
                return false;
            }
            strBytes += static_cast<char>(nHigh * 16 + nLow);
            i += 4;
            continue;
        }
        default:
            strWhy = std::string("an unknown escape \\") + esc;
            return false;
        }
    }
    return true;
}

// "9600 8N1", "4800 8M1.5", "19200 8E2" into settings.
bool ParseReplaySettings(std::string_view text, CommLineSettings& settings)
{
    static constexpr std::string_view kParityLetters = "NOEMS";
    const size_t nSpace = text.find(' ');
    size_t nRate = 0;
    // The limit keeps the rate within int for the cast below.
    if (nSpace == std::string_view::npos || !ParseReplayUnsigned(text.substr(0, nSpace), nRate) || nRate > 10000000) {
        return false;
    }
    const std::string_view frame = text.substr(nSpace + 1);
    if (frame.size() < 3 || frame[0] < '5' || frame[0] > '8') return false;
    // The position of the letter is the parity code, so the order of kParityLetters matters: N is
    // 0, S is 4.
    const size_t nParity = kParityLetters.find(frame[1]);
    if (nParity == std::string_view::npos) return false;
    const std::string_view stop = frame.substr(2);
    // Stop bits are stored as a code, not a count: "4800 8M1.5" becomes rate 4800, 8 bits, parity
    // 3, stop code 1.
    int nStop = -1;
    if (stop == "1") nStop = 0;
    if (stop == "1.5") nStop = 1;
    if (stop == "2") nStop = 2;
    if (nStop < 0) return false;
    settings = {static_cast<int>(nRate), frame[0] - '0', static_cast<int>(nParity), nStop};
    return true;
}

// "382 exchange lines left out (191 sent, 191 received, 0 port events)".
bool ParseReplayLeftOut(std::string_view text, ReplayStep& step)
{
    // sscanf does not report whether literal text after its last conversion matched. Reading the
    // closing parenthesis as a fifth item does: a result of 5 proves the wording up to there.
    char szTail[8] = {};
    unsigned long nAll = 0, nSent = 0, nReceived = 0, nEvents = 0;
    const std::string strText(text);
    if (std::sscanf(strText.c_str(), "%lu exchange lines left out (%lu sent, %lu received, %lu port events%1[)]", &nAll,
                    &nSent, &nReceived, &nEvents, szTail) != 5) {
        return false;
    }
    // The parts must add up to the total, as 191 + 191 + 0 = 382; a mismatch refuses the line.
    if (nSent + nReceived + nEvents != nAll) return false;
    step.nLeftOutSent = nSent;
    step.nLeftOutReceived = nReceived;
    step.nLeftOutEvents = nEvents;
    return true;
}

// The time column: seconds with three decimals, right-aligned.
bool ParseReplayTime(std::string_view field, uint64_t& tMs)
{
    size_t nSpaces = 0;
    while (nSpaces < field.size() && field[nSpaces] == ' ') ++nSpaces;
    const std::string_view digits = field.substr(nSpaces);
    const size_t nDot = digits.find('.');
    size_t nSeconds = 0, nMillis = 0;
    // Exactly three decimals, so they can be added as milliseconds: "   12.345" gives 12 * 1000 +
    // 345 = 12345. Without digits before the dot the field is refused.
    if (nDot == std::string_view::npos || digits.size() != nDot + 4 || !ParseReplayUnsigned(digits.substr(0, nDot), nSeconds) ||
        !ParseReplayUnsigned(digits.substr(nDot + 1), nMillis)) {
        return false;
    }
    tMs = static_cast<uint64_t>(nSeconds) * 1000 + nMillis;
    return true;
}

// Holds references to the caller's script and error text, which must outlive it. Call Line for
// each line after the run header, in order, then Finish; after a false from Line the reading is
// over.
class CReplayScriptReader {
public:
    CReplayScriptReader(ReplayScript& script, std::string& strError) : m_script(script), m_strError(strError) {}

    bool Line(size_t nLine, std::string_view line);
    bool Finish();

private:
    bool Fail(size_t nLine, const std::string& strWhat)
    {
        m_strError = ReplayLineRef(nLine) + ": " + strWhat;
        return false;
    }
    bool PortLine(size_t nLine, uint64_t tMs, std::string_view text);
    bool ExchangeLine(size_t nLine, uint64_t tMs, ReplayStep::Kind eKind, std::string_view text);
    // The returned reference points into the steps vector and is good only until the next Add,
    // which may move the steps.
    ReplayStep& Add(ReplayStep::Kind eKind, size_t nLine, uint64_t tMs)
    {
        ReplayStep& step = m_script.steps.emplace_back();
        step.eKind = eKind;
        step.nLogLine = nLine;
        step.tMs = tMs;
        return step;
    }

    ReplayScript& m_script;
    std::string& m_strError;
    bool m_bFormat = false;
    uint64_t m_tLast = 0;
    // Number of the last exchange so far; sent and received lines count, also those left out of
    // the log, and so do breaks.
    size_t m_nExchanges = 0;
    bool m_bBreak = false;
    uint64_t m_tBreakStart = 0;
};

bool CReplayScriptReader::Line(size_t nLine, std::string_view line)
{
    // 1. Blank lines, continuations of a note, and the note of a log shortened in front.
    if (line.empty() || line.substr(0, kReplayContinuationIndent) == std::string_view("      ") || line.front() == '(') return true;

    // 2. Time, kind and text.
    const size_t nTimeEnd = line.find('.');
    // Three decimals and a blank must follow the first dot; the length test comes first so that
    // index nTimeEnd + 4 exists.
    if (nTimeEnd == std::string_view::npos || nTimeEnd + 5 > line.size() || line[nTimeEnd + 4] != ' ') {
        return Fail(nLine, "not a line the session log writes (no time in front)");
    }
    uint64_t tMs = 0;
    if (!ParseReplayTime(line.substr(0, nTimeEnd + 4), tMs)) return Fail(nLine, "its time cannot be read");
    if (tMs < m_tLast) return Fail(nLine, "its time is earlier than the line before (was the log edited?)");
    m_tLast = tMs;
    m_script.tEndMs = tMs;
    const std::string_view rest = line.substr(nTimeEnd + 5);
    const size_t nKindEnd = rest.find(' ');
    const std::string_view kind = rest.substr(0, nKindEnd);
    std::string_view text;
    if (nKindEnd != std::string_view::npos) {
        // Short kinds are padded to 9 columns and a blank follows, so the text of "port" starts at
        // offset 10. A kind of 11 characters has its text at offset 12.
        const size_t nTextAt = kind.size() < kReplayKindWidth ? kReplayKindWidth + 1 : kind.size() + 1;
        text = rest.size() > nTextAt ? rest.substr(nTextAt) : std::string_view();
    }

    // 3. Only the version that this replay knows.
    if (kind == "format") {
        if (text != kReplayFormatText) {
            return Fail(nLine, "the log is of another format (\"" + std::string(text) + "\", this replay reads \"" +
                                   std::string(kReplayFormatText) + "\")");
        }
        m_bFormat = true;
        return true;
    }
    // Must come before the kinds are compared: a kind such as "port#2" would match none of them
    // and be skipped silently.
    if (kind.find('#') != std::string_view::npos) {
        return Fail(nLine, "two ports were open at once (" + std::string(kind) +
                               "); a replay plays the log of one port");
    }
    if (kind == "port") return PortLine(nLine, tMs, text);
    if (kind == "sent") return ExchangeLine(nLine, tMs, ReplayStep::STEP_SENT, text);
    if (kind == "received") return ExchangeLine(nLine, tMs, ReplayStep::STEP_RECEIVED, text);
    if (kind == "..." && text.find(" exchange lines left out") != std::string_view::npos) {
        ReplayStep& step = Add(ReplayStep::STEP_LEFT_OUT, nLine, tMs);
        if (!ParseReplayLeftOut(text, step)) return Fail(nLine, "the count of lines left out cannot be read");
        // The step takes the number of the first line left out, and the count moves past the sent
        // and received ones but not the port events. After exchange 20, a gap of 191 and 191 gets
        // number 21 and the next exchange 403.
        step.nExchange = m_nExchanges + 1;
        m_nExchanges += step.nLeftOutSent + step.nLeftOutReceived;
        return true;
    }
    // Every other entry (messages, questions, progress, the outcome) is the program's own.
    return true;
}

// Tests for the failure note first, because a failed open would otherwise be taken for a
// successful one by its first word. Texts it does not know are accepted without a step.
bool CReplayScriptReader::PortLine(size_t nLine, uint64_t tMs, std::string_view text)
{
    // A failed call is noted with "failed,": it changed nothing on the line.
    if (text.find(" failed, ") != std::string_view::npos) return true;
    if (text.rfind("open ", 0) == 0) {
        Add(ReplayStep::STEP_OPEN, nLine, tMs);
        return true;
    }
    if (text.rfind("settings ", 0) == 0) {
        CommLineSettings settings;
        if (!ParseReplaySettings(text.substr(9), settings)) return Fail(nLine, "the settings cannot be read");
        Add(ReplayStep::STEP_SETTINGS, nLine, tMs).settings = settings;
        return true;
    }
    if (text == "break on") {
        // No step yet: the end is unknown until "break off". A break still on at the end of the
        // run leaves no step.
        m_bBreak = true;
        m_tBreakStart = tMs;
        return true;
    }
    if (text == "break off") {
        if (!m_bBreak) return Fail(nLine, "a break ends that never began");
        m_bBreak = false;
        // The step is placed where the break ended but carries its start in tMs, so tMs can be
        // earlier than in the step before it.
        ReplayStep& step = Add(ReplayStep::STEP_BREAK, nLine, m_tBreakStart);
        step.tEndMs = tMs;
        step.nExchange = ++m_nExchanges;
        return true;
    }
    if (text == "receive side purged") {
        Add(ReplayStep::STEP_PURGE, nLine, tMs);
        return true;
    }
    if (text == "closed" || text == "released") Add(ReplayStep::STEP_CLOSE, nLine, tMs);
    return true;
}

bool CReplayScriptReader::ExchangeLine(size_t nLine, uint64_t tMs, ReplayStep::Kind eKind, std::string_view text)
{
    ReplayStep& step = Add(eKind, nLine, tMs);
    step.nExchange = ++m_nExchanges;
    // A line cut at its bound: the count of the bytes beyond it.
    if (text.size() > kReplayCutEnd.size() && text.substr(text.size() - kReplayCutEnd.size()) == kReplayCutEnd) {
        // rfind takes the last note, so the same wording within the data is kept as bytes. "AB ...
        // (12 more bytes)" leaves the text AB and nMoreBytes 12.
        const size_t nStart = text.rfind(kReplayCutStart);
        if (nStart != std::string_view::npos &&
            ParseReplayUnsigned(text.substr(nStart + kReplayCutStart.size(), text.size() - kReplayCutEnd.size() - nStart - kReplayCutStart.size()),
                          step.nMoreBytes)) {
            text = text.substr(0, nStart);
        }
    }
    std::string strWhy;
    if (!UnescapeReplayBytes(text, eKind == ReplayStep::STEP_SENT, step.strBytes, step.masks, strWhy)) return Fail(nLine, strWhy);
    // A sent line that is only a mask has no bytes but still counts as an exchange.
    if (step.strBytes.empty() && step.masks.empty()) return Fail(nLine, "an exchange line without bytes");
    return true;
}

bool CReplayScriptReader::Finish()
{
    if (!m_bFormat) {
        m_strError = "the run has no \"format\" line: it was written by an earlier version of Firmlift, which a "
                     "replay cannot follow";
        return false;
    }
    bool bOpened = false, bSent = false;
    for (const ReplayStep& step : m_script.steps) {
        bOpened = bOpened || step.eKind == ReplayStep::STEP_OPEN;
        bSent = bSent || step.eKind == ReplayStep::STEP_SENT;
    }
    if (!bOpened || !bSent) {
        m_strError = bOpened ? "the run sent nothing to an instrument: there is nothing to replay"
                             : "the run never opened a port: there is nothing to replay";
        return false;
    }
    return true;
}

} // namespace

bool ReadReplayScript(std::string_view text, ReplayScript& script, std::string& strError)
{
    script = ReplayScript{};
    if (text.size() > kMaxReplayLogBytes) {
        strError = "the log is " + std::to_string(text.size()) + " bytes, more than any session log grows to (" +
                   std::to_string(kMaxReplayLogBytes) + "): cut the run to replay out of it";
        return false;
    }
    if (text.empty()) {
        strError = "the log is empty";
        return false;
    }
    // The loops below rely on the final line feed: without it find would return npos, and npos + 1
    // is 0, which would start them over without end.
    if (text.back() != '\n') {
        strError = "the log ends in the middle of a line (was it cut while it was written?)";
        return false;
    }

    // 1. The last run: from its header line on.
    size_t nStart = std::string_view::npos;
    size_t nStartLine = 0;
    size_t nLine = 0;
    for (size_t nAt = 0; nAt < text.size(); nAt = text.find('\n', nAt) + 1) {
        ++nLine;
        const std::string_view line = text.substr(nAt, text.find('\n', nAt) - nAt);
        // The header must hold at least one character between the marks. Later headers overwrite
        // earlier ones, so earlier runs are never parsed and may be of another format.
        if (line.rfind(kReplayRunMark, 0) == 0 && line.size() > kReplayRunMark.size() + kReplayRunMarkEnd.size() &&
            line.substr(line.size() - kReplayRunMarkEnd.size()) == kReplayRunMarkEnd) {
            nStart = nAt;
            nStartLine = nLine;
        }
    }
    if (nStart == std::string_view::npos) {
        strError = "no run header (\"=== Firmlift ..., run started ... ===\"): cut the run out from its header on";
        return false;
    }

    // 2. Its lines in order.
    CReplayScriptReader reader(script, strError);
    // Counting goes on from the header's place in the whole text, so that messages name the line
    // of the file and not of the run.
    nLine = nStartLine;
    const size_t nHeaderEnd = text.find('\n', nStart);
    script.strProgram = std::string(text.substr(nStart + kReplayRunMark.size(), nHeaderEnd - nStart - kReplayRunMark.size() - kReplayRunMarkEnd.size()));
    for (size_t nAt = nHeaderEnd + 1; nAt < text.size(); nAt = text.find('\n', nAt) + 1) {
        ++nLine;
        if (!reader.Line(nLine, text.substr(nAt, text.find('\n', nAt) - nAt))) return false;
    }
    return reader.Finish();
}

bool ReadReplayScriptFile(const std::string& strPath, ReplayScript& script, std::string& strError)
{
    std::ifstream in(strPath, std::ios::binary);
    if (!in) {
        strError = strPath + " cannot be read";
        return false;
    }
    // Bounded: one byte more than taken tells a text too large.
    std::string strText(kMaxReplayLogBytes + 1, '\0');
    in.read(strText.data(), static_cast<std::streamsize>(strText.size()));
    strText.resize(static_cast<size_t>(in.gcount()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case here; only
    // badbit tells of a read error.
    if (in.bad()) {
        strError = strPath + " cannot be read";
        return false;
    }
    if (!ReadReplayScript(strText, script, strError)) {
        strError = strPath + ": " + strError;
        return false;
    }
    return true;
}

// The reverse of UnescapeReplayBytes without masks: the two must agree on the escapes and on the
// printable range 0x20 to 0x7E.
std::string ReplayEscape(std::string_view bytes)
{
    std::string strOut;
    char sz[8];
    for (char ch : bytes) {
        const unsigned char by = static_cast<unsigned char>(ch);
        switch (by) {
        case '\r': strOut += "\\r"; continue;
        case '\n': strOut += "\\n"; continue;
        case '\t': strOut += "\\t"; continue;
        case '\\': strOut += "\\\\"; continue;
        default: break;
        }
        if (by >= 0x20 && by <= 0x7E) {
            strOut += ch;
        } else {
            std::snprintf(sz, sizeof sz, "\\x%02X", static_cast<unsigned>(by));
            strOut += sz;
        }
    }
    return strOut;
}
