#include "identification/InstrumentWakeUp.h"

#include <cstring>

#include "dialogue/MakerName.h"
#include "dialogue/InstrumentPrompt.h"
#include "identification/CBoundedLineReader.h"
#include "identification/QuitRequested.h"
#include "serial/CSerial.h"

namespace {

constexpr int kReportLineSize = 512;  // line buffer of the report
// The wake-up report is a handful of lines ending with the prompt; an instrument that sends
// more, or nothing for this long, is not one that can be upgraded.
constexpr int kMaxWakeUpLines = 40;
constexpr uint32_t kWakeUpTimeLimitMs = 10000;
// The boot firmware answers a carriage return followed by a zero byte with "X". It takes the
// carriage return for an empty command line first, so the "X" may follow a line end and its
// prompt. Only that answer counts: an application firmware that takes the probe for a command
// answers with text of its own, which may hold an "X" (an error message).
constexpr uint8_t kBootProbe[] = {0x0D, 0x00};
constexpr char kBootProbeAnswer = 'X';
constexpr int kBootProbes = 3;
constexpr const char* kProbeAnswerFrame = "\r\n>";   // all that may stand around the "X"
// The rest of the boot firmware's answer, if any, follows the "X" at once; text that follows
// it within this time belongs to the same answer.
constexpr unsigned kProbeAnswerTailMs = 200;
constexpr unsigned kMaxProbeAnswer = 255;            // characters read of an answer, each side of the "X"

// The text holds nothing but line ends and prompts.
bool IsProbeAnswerFrame(const char* pszText) { return std::strspn(pszText, kProbeAnswerFrame) == std::strlen(pszText); }

// One probe: true when the answer is the boot firmware's, an "X" with nothing but line ends
// and prompts around it. Each character of the answer up to the "X" may take nTimeoutMs; what
// follows the "X" is read up to a prompt or a short silence.
bool ProbeAnswered(CSerial& serial, unsigned nTimeoutMs)
{
    char szBefore[kMaxProbeAnswer + 1];
    if (serial.ReadUntil(kBootProbeAnswer, szBefore, kMaxProbeAnswer, nTimeoutMs) < 0) return false;
    const size_t nLength = std::strlen(szBefore);
    // Silence, a full buffer or a quit request before any "X".
    if (nLength == 0 || szBefore[nLength - 1] != kBootProbeAnswer) return false;
    szBefore[nLength - 1] = '\0';
    if (!IsProbeAnswerFrame(szBefore)) return false;

    char szAfter[kMaxProbeAnswer + 1];
    serial.ReadUntil(kInstrumentPrompt, szAfter, kMaxProbeAnswer, kProbeAnswerTailMs);
    return IsProbeAnswerFrame(szAfter);
}

} // namespace

bool ReadWakeUpReport(CSerial& serial, bool& bMaker)
{
    CBoundedLineReader reader(serial, kMaxWakeUpLines, kWakeUpTimeLimitMs);
    char szLine[kReportLineSize];
    bMaker = false;
    while (reader.ReadLine(szLine, kReportLineSize)) {
        if (NamesMaker(szLine)) bMaker = true;
        if (LineContains(szLine, kInstrumentPromptText)) return true;
    }
    return false;
}

bool ProbeBootFirmware(CSerial& serial, unsigned nTimeoutMs)
{
    for (int n = 0; n < kBootProbes; ++n) {
        serial.Write(kBootProbe, sizeof kBootProbe);
        if (ProbeAnswered(serial, nTimeoutMs)) return true;
        if (QuitRequested()) return false;
    }
    return false;
}
