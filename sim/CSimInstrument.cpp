/*
 * Simulates an instrument at the far end of a serial line, on a microsecond timeline. Incoming
 * bytes and breaks get an arrival time, may be garbled or lost, and otherwise reach the handler of
 * the current mode. A handler calls BeginCommand first, which asks the fault script and sets
 * delay, noise and damage, and then Reply, which applies them and schedules the bytes. m_tNowUs is
 * the moment being handled, m_tOutFreeUs the end of the output scheduled so far, and
 * m_tDeafUntilUs the time before which input is lost. The state can be loaded at creation and
 * written out at the end.
 */
#include "sim/CSimInstrument.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/CClock.h"
#include "sim/SimDefaultNvram.h"
#include "sim/SimListings.h"
#include "sim/SimStateFile.h"

namespace {

// The bits one byte takes on the wire: start, 8 data, parity when there is one, stop bits.
int BitsPerByte(const CommLineSettings& s) { return 10 + (s.nParity != 0 ? 1 : 0) + (s.nStopBits == 2 ? 1 : 0); }

std::string DescribeSettings(const CommLineSettings& s)
{
    static const char kParity[] = {'N', 'O', 'E', 'M', 'S'};
    char sz[48];
    std::snprintf(sz, sizeof sz, "%d %d%c%d", s.nBaudRate, s.nByteSize,
                  (s.nParity >= 0 && s.nParity <= 4) ? kParity[s.nParity] : '?', s.nStopBits == 2 ? 2 : 1);
    return sz;
}

// A stream keeps its error state, so the one check after close covers opening, writing and the
// final flush.
bool WriteFile(const std::string& strPath, const std::string& bytes, std::string& strError)
{
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        strError = "cannot write " + strPath;
        return false;
    }
    return true;
}

// The two receivers of the line, the program's and the instrument's, draw their noise from the
// scenario's seed apart.
uint64_t ProgramNoiseSeed(uint32_t nSeed) { return (static_cast<uint64_t>(nSeed) << 1) | 1; }
uint64_t InstrumentNoiseSeed(uint32_t nSeed) { return static_cast<uint64_t>(nSeed) << 1; }

} // namespace

CSimInstrument::CSimInstrument(CClock& clock, const SimOptions& options)
    : m_clock(clock), m_options(options), m_faults(options.faults),
      m_receiver(InstrumentNoiseSeed(options.nNoiseSeed))
{
    m_state.firmware = options.firmware;
    m_state.boot = options.boot;
    m_state.bootRequired = options.bootRequired;
    m_state.nSerialNumber = options.nSerialNumber;
    m_state.bEeprom = options.bEeprom;
    m_state.strAccessWord = options.strAccessWord;
    m_state.eBanner = options.eBanner;
    m_state.bTempOffsetFailed = options.eBanner == BANNER_TEMP_OFFSET;
    m_state.matrix = options.matrix;
    m_state.kept = options.line;
    m_state.bAppValid = !options.bBootFirmware;
    m_state.eMode = m_state.bAppValid ? MODE_APPLICATION : MODE_BOOT_CODE;
    m_state.settings = m_state.bAppValid ? options.line : kSimBootCodeSettings;
    FillDefaultNvram(m_state.nvram, options);
    m_tNowUs = m_clock.NowMs() * 1000;
    // Starting the quiet spell now keeps the firmware from counting as idle since time zero.
    m_tLastInputUs = m_tNowUs;
}

// A state file that opens takes precedence, and the NVRAM file is then not read. A state file that
// cannot be opened is no error, so a first run can name the file that WriteFinalState will create;
// an NVRAM file that cannot be opened is one. Returns null with strError set on failure.
std::unique_ptr<CSimInstrument> CSimInstrument::Create(CClock& clock, const SimOptions& options, std::string& strError)
{
    auto pInstrument = std::make_unique<CSimInstrument>(clock, options);
    if (!options.strStateFile.empty()) {
        std::ifstream in(options.strStateFile, std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            if (!pInstrument->LoadState(text.str(), strError)) {
                strError = options.strStateFile + ": " + strError;
                return nullptr;
            }
            return pInstrument;
        }
    }
    if (!options.strNvramFile.empty()) {
        std::ifstream in(options.strNvramFile, std::ios::binary);
        if (!in) {
            strError = "cannot read the NVRAM file " + options.strNvramFile;
            return nullptr;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (!pInstrument->m_state.nvram.LoadText(text.str(), strError)) return nullptr;
    }
    return pInstrument;
}

bool CSimInstrument::LoadState(const std::string& strText, std::string& strError)
{
    // Parsed into a copy, so a text that fails halfway leaves m_state as it was.
    SimState loaded = m_state;
    if (!SimStateFromText(strText, loaded, strError)) return false;
    m_state = loaded;
    // It comes back as it was left: the firmware in its mode at its settings; a loader that was
    // cut off has left the boot code at its power-up settings; engineering mode is not kept.
    if (m_state.eMode == MODE_LOADER || (!m_state.bAppValid && m_state.eMode != MODE_BOOT_CODE)) {
        m_state.eMode = MODE_BOOT_CODE;
        m_state.settings = kSimBootCodeSettings;
    } else if (m_state.eMode == MODE_ENGINEERING || m_state.eMode == MODE_ENGINEERING_SUB) {
        m_state.eMode = MODE_APPLICATION;
    }
    ResetHandlers();
    Note(std::string("state loaded: ") + SimModeName(m_state.eMode) + " at " + DescribeSettings(m_state.settings));
    return true;
}

void CSimInstrument::Attach(CLoopbackLine& line)
{
    m_pLine = &line;
    line.SetFarEnd(this);
    // The program's receiver hears the instrument at a wrong rate with noise of the scenario's seed.
    line.SeedNoise(ProgramNoiseSeed(m_options.nNoiseSeed));
}

// ---- The line --------------------------------------------------------------------------------

void CSimInstrument::OnReceive(CLoopbackLine& line, uint64_t tMs, const uint8_t* pData, size_t n,
                               const CommLineSettings& sentAt)
{
    m_pLine = &line;
    // Timed by the sender's settings, as the sender decides how long a byte occupies the line.
    // Without wire time every byte of the write arrives at the same moment.
    const uint64_t nByteUs = m_options.bWireTime ? ByteTimeUs(sentAt) : 0;
    // A write handed over while an earlier one is still arriving starts when that one has ended.
    uint64_t tByteUs = std::max(tMs * 1000, m_tInFreeUs);
    int nLost = 0;
    for (size_t i = 0; i < n; ++i) {
        // Read at the instrument's settings of this moment: a command may just have changed them.
        if (sentAt.nBaudRate != m_state.settings.nBaudRate) {
            // At another rate the rest of the write is a waveform the instrument's receiver
            // samples at its own rate: other bytes, spread over the time the write takes.
            const std::vector<uint8_t> heard = m_receiver.Hear(pData + i, n - i, sentAt, m_state.settings);
            const uint64_t tStartUs = tByteUs;
            const uint64_t nSpanUs = nByteUs * (n - i);
            for (size_t j = 0; j < heard.size(); ++j) {
                // Spaces the heard bytes evenly, the last one at the end of the write: 2 bytes
                // heard over 3000 us arrive at 1500 and 3000 us.
                tByteUs = tStartUs + nSpanUs * (j + 1) / heard.size();
                TakeByte(tByteUs, heard[j], true, nLost);
            }
            tByteUs = tStartUs + nSpanUs;
            // Hear was given all the remaining bytes, so the loop must end here or they would be
            // taken in twice.
            break;
        }
        tByteUs += nByteUs;
        // The rate matches here, so a difference in the other settings garbles byte by byte and
        // keeps the number of bytes.
        const bool bGarbled = !CLoopbackLine::ReadsAlike(sentAt, m_state.settings);
        TakeByte(tByteUs, bGarbled ? CLoopbackLine::Garble(pData[i]) : pData[i], bGarbled, nLost);
    }
    m_tInFreeUs = tByteUs;
    m_transcript.EndReceivedRun();
    if (nLost > 0) {
        m_state.nOverruns += nLost;
        Note("overrun: " + std::to_string(nLost) + (nLost == 1 ? " byte" : " bytes") + " lost");
    }
}

// The byte enters the transcript before anything can discard it. A silent instrument drops it
// without counting an overrun, while a byte lost to a break or a busy firmware adds to nLost.
// Neither moves m_tLastInputUs, so lost bytes do not keep the firmware awake.
void CSimInstrument::TakeByte(uint64_t tByteUs, uint8_t b, bool bGarbled, int& nLost)
{
    m_tNowUs = tByteUs;
    m_transcript.AddReceived(tByteUs / 1000, b, bGarbled, m_state.settings);
    if (m_state.bSilent) return;
    // A line in break carries nothing; a firmware that is waking up or busy reads nothing.
    if (m_bInBreak || tByteUs < m_tDeafUntilUs) {
        ++nLost;
        return;
    }
    // Has to come before m_tLastInputUs is updated, or the quiet spell would always measure zero.
    // If the firmware falls asleep here, Dispatch then ignores this byte.
    FallAsleepWhenIdle(tByteUs);
    m_tLastInputUs = tByteUs;
    Dispatch(b);
}

void CSimInstrument::FallAsleepWhenIdle(uint64_t tByteUs)
{
    // The application firmware powers down by itself after a quiet spell; only a break wakes it.
    const bool bFirmware = m_state.eMode == MODE_APPLICATION || m_state.eMode == MODE_ENGINEERING ||
                           m_state.eMode == MODE_ENGINEERING_SUB;
    if (m_options.nSleepAfterMs == 0 || !bFirmware) return;
    // The spell begins at the last input or the end of the last output, whichever is later. With
    // nSleepAfterMs 5000, input at 1 s and a reply ending at 3 s, a byte at 7 s still finds it
    // awake and one at 8 s does not.
    const uint64_t tActiveUs = std::max(m_tLastInputUs, m_tOutFreeUs);
    if (tByteUs < tActiveUs + static_cast<uint64_t>(m_options.nSleepAfterMs) * 1000) return;
    // EnterMode resets no handler on the way to MODE_ASLEEP, so half-received input is dropped
    // here.
    ResetHandlers();
    EnterMode(MODE_ASLEEP);
    Note("fell asleep after " + std::to_string((tByteUs - tActiveUs) / 1000) + " ms without a command");
}

void CSimInstrument::OnBreakStart(CLoopbackLine& line, uint64_t tStartMs)
{
    (void)tStartMs;
    m_pLine = &line;
    m_bInBreak = true;
}

void CSimInstrument::OnBreak(CLoopbackLine& line, uint64_t tStartMs, uint64_t tEndMs)
{
    m_pLine = &line;
    m_bInBreak = false;
    m_transcript.AddBreak(tStartMs, tEndMs);
    if (m_state.bSilent) return;
    // A break cannot be handled before the bytes already on the line have arrived.
    m_tNowUs = std::max(tEndMs * 1000, m_tInFreeUs);
    m_tLastInputUs = m_tNowUs;
    if (tEndMs - tStartMs < kMinBreakMs) {
        // Too short for the firmware's break detector: a zero byte with a framing error.
        Note("break of " + std::to_string(tEndMs - tStartMs) + " ms ignored");
        return;
    }
    // A break counts as the command "BREAK", so it can trigger scripted faults, and its delay is
    // in place before WakeUp replies. Breaks that are too short never get this far and are not
    // counted.
    if (!BeginCommand("BREAK", nullptr)) return;
    WakeUp();
}

void CSimInstrument::Dispatch(uint8_t b)
{
    switch (m_state.eMode) {
    case MODE_APPLICATION: m_app.OnByte(b); break;
    case MODE_ENGINEERING:
    case MODE_ENGINEERING_SUB: m_engineering.OnByte(b); break;
    case MODE_BOOT_CODE:
    case MODE_LOADER: m_boot.OnByte(b); break;
    case MODE_ASLEEP: break;
    }
}

void CSimInstrument::WakeUp()
{
    // A break ends engineering mode and wakes a powered-down firmware; the boot code abandons
    // its loader and returns to 9600 baud. Both answer with their wake-up report.
    if (m_state.eMode == MODE_BOOT_CODE || m_state.eMode == MODE_LOADER) {
        EnterMode(MODE_BOOT_CODE);
        // Going from the loader to the boot code stays within one handler, where EnterMode resets
        // nothing, so the reset is explicit.
        m_boot.Reset();
        // Must precede Reply, which sends at the settings in force when it is called.
        SetLineSettings(kSimBootCodeSettings);
        Reply(SimBootWakeUpReport(m_state));
    } else {
        EnterMode(MODE_APPLICATION);
        // Needed for a firmware that was asleep or already in application mode, as EnterMode does
        // not reset m_app in those cases.
        m_app.Reset();
        Reply(SimWakeUpReport(m_state));
    }
    // Whatever comes before the report has gone out is lost (the firmware is still starting).
    DeafUntilRepliesDone();
}

// A power cycle without an off period: replies already scheduled stay, and the wake-up report
// queues behind them.
void CSimInstrument::PowerCycle()
{
    m_tNowUs = std::max(m_clock.NowMs() * 1000, m_tInFreeUs);
    PowerUp();
}

void CSimInstrument::PowerCycleFor(uint32_t nOffMs)
{
    const uint64_t tOffUs = m_clock.NowMs() * 1000;
    if (m_pLine != nullptr) m_pLine->CancelAfter(tOffUs / 1000);
    Note("power off for " + std::to_string(nOffMs) + " ms");
    // Brings the end of the output back to the switch-off, so the report does not wait for replies
    // that were still scheduled.
    m_tOutFreeUs = tOffUs;
    // Moves the current moment to the return of power; the notes and the report delay in PowerUp
    // count from there, and input before it is lost.
    m_tNowUs = tOffUs + static_cast<uint64_t>(nOffMs) * 1000;
    m_tDeafUntilUs = m_tNowUs;
    PowerUp();
}

void CSimInstrument::PowerCycleOnDemand(CLoopbackLine& line)
{
    m_pLine = &line;
    PowerCycleFor(m_options.nPowerOffMs);
}

void CSimInstrument::PowerUp()
{
    ++m_state.nPowerCycles;
    m_state.bSilent = false;
    ResetHandlers();
    if (m_state.bAppValid) {
        m_state.eMode = MODE_APPLICATION;
        // Falls back to the kept settings; a change made through SetLineSettings alone does not
        // survive a power cycle.
        m_state.settings = m_state.kept;
    } else {
        m_state.eMode = MODE_BOOT_CODE;
        m_state.settings = kSimBootCodeSettings;
    }
    Note(std::string("power cycle: ") + SimModeName(m_state.eMode) + " at " + DescribeSettings(m_state.settings));
    // This path may not have come through BeginCommand, so the delay is set here; otherwise the
    // report would use that of the last command.
    m_nCommandDelayMs = CommandDelayMs("BREAK");
    // Drops noise that the interrupted command had still to send.
    m_nGarbageBytes = 0;
    Reply(m_state.bAppValid ? SimWakeUpReport(m_state) : SimBootWakeUpReport(m_state));
    DeafUntilRepliesDone();
}

void CSimInstrument::ResetHandlers()
{
    m_app.Reset();
    m_engineering.Reset();
    m_boot.Reset();
}

// ---- Services for the mode handlers ------------------------------------------------------------

bool CSimInstrument::BeginCommand(const std::string& strCommand, bool* pbRefuse)
{
    m_commandsBegun.push_back(strCommand);
    // Replaces the previous command's effects as a whole; they then hold for each reply until the
    // next command.
    m_effects = m_faults.OnCommand(strCommand);
    m_strCommand = strCommand;
    m_nCommandDelayMs = CommandDelayMs(strCommand) + m_effects.nExtraDelayMs;
    m_nGarbageBytes = m_effects.nGarbageBytes;
    // Written ahead of the early returns, so the caller's flag is set whatever the result.
    if (pbRefuse != nullptr) *pbRefuse = m_effects.bRefuse;
    const std::string strShown = SimEscapeBytes({strCommand.begin(), strCommand.end()});
    // The faults are checked in order of weight, and the first three that apply end the command. A
    // power failure comes before silence, since PowerUp would clear bSilent again.
    if (m_effects.bPowerCycle) {
        Note("fault: the power fails at " + strShown);
        if (m_effects.nOffMs == 0) {
            PowerUp();
        } else {
            Note("power off for " + std::to_string(m_effects.nOffMs) + " ms");
            if (m_pLine != nullptr) m_pLine->CancelAfter(m_tNowUs / 1000);
            m_tOutFreeUs = m_tNowUs;
            // Counts the off period from the byte being handled, whose arrival time can lie ahead
            // of the clock. PowerUp also resets the handlers, so the caller must not carry on with
            // its command.
            m_tNowUs += static_cast<uint64_t>(m_effects.nOffMs) * 1000;
            m_tDeafUntilUs = m_tNowUs;
            PowerUp();
        }
        return false;
    }
    if (m_effects.bSilence) {
        Note("fault: silent from " + strShown);
        m_state.bSilent = true;
        return false;
    }
    // Outside engineering mode there is nothing to leave, and the command continues with the
    // checks below.
    if (m_effects.bDropOut && (m_state.eMode == MODE_ENGINEERING || m_state.eMode == MODE_ENGINEERING_SUB)) {
        Note("fault: engineering mode left at " + strShown);
        EnterMode(MODE_APPLICATION);
        return false;
    }
    if (m_effects.bErrorReply) {
        Note("fault: error reply to " + strShown);
        // Goes through Reply, so delay, noise and a missing prompt apply to the error line as
        // well.
        Reply(ErrorReply());
        return false;
    }
    return true;
}

std::string CSimInstrument::ErrorReply() const
{
    // Each text ends with the prompt of its mode; the loader has none, so leaving out the prompt
    // changes nothing there.
    switch (m_state.eMode) {
    case MODE_ENGINEERING_SUB: return "\r\nERROR command failed\r\n%";
    case MODE_BOOT_CODE: return "\r\n?\r\n>";
    case MODE_LOADER: return "Flash Write Error\r\n";
    default: return "\r\nERR 011 command failed\r\n>";
    }
}

// Picks the damage by command and reply content, so that it looks like a plausible transmission
// error for that reply. The flags are cleared once damage is done, so one occurrence damages one
// reply. A reply that fits no case goes back unchanged with the flags still set, and a later reply
// to the same command can take the damage.
std::string CSimInstrument::DamagedReply(const std::string& text)
{
    std::string str = text;
    auto endOfLine = [&](size_t nFrom, int nLines) {
        size_t nAt = nFrom;
        for (int i = 0; i < nLines && nAt != std::string::npos; ++i) {
            nAt = str.find("\r\n", nAt);
            if (nAt != std::string::npos && i + 1 < nLines) nAt += 2;
        }
        return nAt;
    };
    // "G" and "R" damage their data reply, not the question before it.
    const bool bDataReply = str.size() > 5 && str.compare(str.size() - 3, 3, "\r\n%") == 0;
    if ((m_strCommand == "G" || m_strCommand == "R") && !bDataReply) return str;
    if (m_effects.bCorrupt && m_strCommand == "G") {
        // The sixth row of the page stops after ten values.
        const size_t nRowEnd = endOfLine(0, 7);
        const size_t nRowStart = nRowEnd == std::string::npos ? nRowEnd : str.rfind("\r\n", nRowEnd - 1);
        // The 2 skips the line end before the row; 29 characters are ten two-digit values with
        // nine separators between them.
        if (nRowStart != std::string::npos) str.erase(nRowStart + 2 + 29, nRowEnd - (nRowStart + 2 + 29));
    } else if ((m_effects.bCorrupt || m_effects.bLongReply) && m_strCommand == "R" &&
               str.find("Block ") != std::string::npos) {
        // The line of digit pairs of an "R" reply, one pair short or one too many.
        if (m_effects.bCorrupt) str.erase(str.size() - 5, 2);
        else str.insert(str.size() - 3, "00");
    } else if (m_effects.bCorrupt && m_strCommand == "PS3" && str.find("Q14") != std::string::npos) {
        // Every matrix row loses its last number.
        size_t nAt = str.find("\r\n", str.find("Q14"));
        for (int nRow = 0; nRow < 4 && nAt != std::string::npos; ++nRow) {
            const size_t nEnd = str.find("\r\n", nAt + 2);
            // A row needs at least nine characters after its leading line end (2 + 9 = 11), or the
            // erase would reach into the line before.
            if (nEnd == std::string::npos || nEnd < nAt + 11) break;
            str.erase(nEnd - 9, 9);
            // Searched again after the erase, because the row's end has moved nine characters
            // forward.
            nAt = str.find("\r\n", nAt + 2);
        }
    } else if (m_effects.bCorrupt && m_strCommand == "PS0" && str.find("CPU Firmware:") != std::string::npos) {
        const size_t nAt = str.find("CPU Firmware:") + 13;
        // Removes the version but keeps the label and the line end; 13 is the length of "CPU
        // Firmware:".
        str.erase(nAt, str.find("\r\n", nAt) - nAt);
    } else if (m_effects.bCorrupt && str.size() > 4) {
        // Overwriting keeps the length, while the long reply below inserts and grows by one.
        str[str.size() / 2] = '#';
    } else if (m_effects.bLongReply) {
        str.insert(str.size() / 2, "#");
    } else {
        return str;
    }
    Note("fault: reply to " + SimEscapeBytes({m_strCommand.begin(), m_strCommand.end()}) + " damaged");
    m_effects.bCorrupt = m_effects.bLongReply = false;
    return str;
}

void CSimInstrument::Reply(const std::string& textAsMeant)
{
    std::string text = DamagedReply(textAsMeant);
    // Tested after the damage and on the last character only, so a reply that ends without a
    // prompt goes out whole.
    if (m_effects.bNoPrompt && !text.empty() && (text.back() == '>' || text.back() == '%')) {
        Note("fault: prompt left out");
        text.pop_back();
    }
    std::string bytes;
    // Scripted line noise goes out ahead of the reply: bytes above 127, never a prompt.
    for (; m_nGarbageBytes > 0; --m_nGarbageBytes) {
        // A seeded generator makes the noise repeatable. The loop counts m_nGarbageBytes down to
        // zero, so only the first reply of a command carries it.
        m_nNoiseSeed = m_nNoiseSeed * 1103515245u + 12345u;
        bytes += static_cast<char>(0x80 | ((m_nNoiseSeed >> 16) & 0x7F));
    }
    bytes += text;
    if (bytes.empty()) return;

    // The later of two times: the command's delay from now, or the end of the output before. At
    // 5000 ms with a delay of 20 ms and output busy until 5030 ms, the reply starts at 5030 ms.
    const uint64_t tStartUs = std::max(m_tNowUs + static_cast<uint64_t>(m_nCommandDelayMs) * 1000, m_tOutFreeUs);
    m_transcript.AddSent(tStartUs / 1000, bytes, m_state.settings);
    // A byte reaches the program's queue at the first whole millisecond after its stop bit.
    if (!m_options.bWireTime) {
        if (m_pLine != nullptr) m_pLine->Deliver((tStartUs + 999) / 1000, bytes, &m_state.settings);
        m_tOutFreeUs = tStartUs;
        return;
    }
    const uint64_t nByteUs = ByteTimeUs(m_state.settings);
    uint64_t tUs = tStartUs;
    for (char c : bytes) {
        tUs += nByteUs;
        // At 9600 baud and 10 bits a byte takes 1041 us, so bytes of a reply starting at 0 arrive
        // at 2 ms and 3 ms.
        if (m_pLine != nullptr) m_pLine->Deliver((tUs + 999) / 1000, std::string_view(&c, 1), &m_state.settings);
    }
    m_tOutFreeUs = tUs;
}

void CSimInstrument::Busy(uint32_t nMs)
{
    // Extends the output time, so a DeafUntilRepliesDone called afterwards also covers the busy
    // spell.
    m_tOutFreeUs = std::max(m_tOutFreeUs, m_tNowUs) + static_cast<uint64_t>(nMs) * 1000;
}

void CSimInstrument::DeafUntilRepliesDone()
{
    // Takes the maximum, so a longer deaf period already set is never cut short.
    m_tDeafUntilUs = std::max(m_tDeafUntilUs, std::max(m_tOutFreeUs, m_tNowUs));
}

void CSimInstrument::SetLineSettings(const CommLineSettings& settings)
{
    m_state.settings = settings;
    Note("line settings " + DescribeSettings(settings));
}

void CSimInstrument::EnterMode(SimMode eMode)
{
    // Groups the modes by the handler that serves them; 0 stands for application and asleep alike.
    auto handlerOf = [](SimMode e) {
        if (e == MODE_ENGINEERING || e == MODE_ENGINEERING_SUB) return 1;
        if (e == MODE_BOOT_CODE || e == MODE_LOADER) return 2;
        return 0;
    };
    if (eMode == m_state.eMode) return;
    const bool bNewHandler = handlerOf(eMode) != handlerOf(m_state.eMode);
    m_state.eMode = eMode;
    Note(std::string("mode ") + SimModeName(eMode));
    // Moving within a group, such as from engineering to its sub mode, keeps the handler's partly
    // received input.
    if (!bNewHandler) return;
    if (eMode == MODE_APPLICATION) m_app.Reset();
    else if (handlerOf(eMode) == 1) m_engineering.Reset();
    else if (handlerOf(eMode) == 2) m_boot.Reset();
}

void CSimInstrument::StartApplication()
{
    EnterMode(MODE_APPLICATION);
    SetLineSettings(m_state.kept);
}

void CSimInstrument::BlockWriteAccepted()
{
    if (m_faults.OnBlockWriteAccepted()) {
        Note("fault: engineering mode left after a block write");
        EnterMode(MODE_APPLICATION);
    }
}

void CSimInstrument::Note(const std::string& strNote) { m_transcript.AddEvent(m_tNowUs / 1000, strNote); }

// The first matching entry wins, so a longer name must precede a shorter one: with "P" at 50 ms
// ahead of "PS3" at 200 ms, "PS3" answers after 50 ms. The list is searched before the defaults
// and can therefore override "BREAK" and "RECORD" too.
uint32_t CSimInstrument::CommandDelayMs(const std::string& strCommandAsNamed) const
{
    // The number and the sum of a block write answer with the delay of its "W".
    const bool bBlockWrite = strCommandAsNamed.rfind("BLOCK", 0) == 0 || strCommandAsNamed.rfind("SUM", 0) == 0;
    const std::string strCommand = bBlockWrite ? "W" : strCommandAsNamed;
    for (const auto& [strPrefix, nMs] : m_options.commandDelays) {
        if (!strPrefix.empty() && strCommand.compare(0, strPrefix.size(), strPrefix) == 0) return nMs;
    }
    if (strCommand == "BREAK") return m_options.nWakeDelayMs;
    if (strCommand == "RECORD") return m_options.nRecordProgramMs;  // the record is programmed first
    return m_options.nReplyDelayMs;
}

uint64_t CSimInstrument::ByteTimeUs(const CommLineSettings& settings) const
{
    // Avoids a division by zero; such a line takes no time.
    if (settings.nBaudRate <= 0) return 0;
    return static_cast<uint64_t>(BitsPerByte(settings)) * 1000000u / static_cast<uint64_t>(settings.nBaudRate);
}

// ---- Final state ---------------------------------------------------------------------------------

std::string CSimInstrument::FinalStateText() const
{
    char sz[256];
    std::string strOut;
    std::snprintf(sz, sizeof sz, "mode: %s%s\n", SimModeName(m_state.eMode), m_state.bSilent ? " (silent)" : "");
    strOut += sz;
    strOut += "line: " + DescribeSettings(m_state.settings) + "\n";
    strOut += "kept: " + DescribeSettings(m_state.kept) + "\n";
    // The minor number is padded to two digits, so 2 and 5 print as 2.05.
    std::snprintf(sz, sizeof sz, "firmware: %d.%02d\nboot: %d.%02d\napplication: %s\n", m_state.firmware.nMajor,
                  m_state.firmware.nMinor, m_state.boot.nMajor, m_state.boot.nMinor,
                  m_state.bAppValid ? "complete" : "missing");
    strOut += sz;
    strOut += "flash-bytes: " + std::to_string(m_state.flash.ByteCount()) + "\n";
    strOut += "records-accepted: " + std::to_string(m_state.nRecordsAccepted) + "\n";
    strOut += "block-writes: " + std::to_string(m_state.nBlockWritesAccepted) + "\n";
    strOut += "power-cycles: " + std::to_string(m_state.nPowerCycles) + "\n";
    strOut += "overruns: " + std::to_string(m_state.nOverruns) + "\n";
    strOut += "flash-overwrites: " + std::to_string(m_state.nFlashOverwrites) + "\n";
    strOut += "flash-outside: " + std::to_string(m_state.nFlashOutside) + "\n";
    return strOut;
}

std::string CSimInstrument::PersistentStateText() const { return SimStateToText(m_state); }

std::string CSimInstrument::MatrixText() const
{
    std::string strOut;
    char sz[80];
    for (size_t nRow = 0; nRow < 4; ++nRow) {
        // The matrix is stored row by row, so the row with index 2 starts at element 8.
        const int32_t* p = &m_state.matrix[nRow * 4];
        std::snprintf(sz, sizeof sz, "%d %d %d %d\n", p[0], p[1], p[2], p[3]);
        strOut += sz;
    }
    return strOut;
}

// Writes each output whose path is given and stops at the first failure, leaving files already
// written in place. The state file comes first, so trouble with a later output does not cost the
// state that Create loads in the next run.
bool CSimInstrument::WriteFinalState(std::string& strError)
{
    if (!m_options.strStateFile.empty() && !WriteFile(m_options.strStateFile, PersistentStateText(), strError)) {
        return false;
    }
    if (!m_options.strFlashBinaryOut.empty()) {
        std::vector<uint8_t> bytes;
        uint32_t nBase = 0;
        if (!m_state.flash.ToBinary(bytes, nBase, strError)) return false;
        if (!WriteFile(m_options.strFlashBinaryOut, std::string(bytes.begin(), bytes.end()), strError)) return false;
    }
    if (!m_options.strFlashSrecOut.empty() &&
        !WriteFile(m_options.strFlashSrecOut, m_state.flash.ToSRecords(), strError)) {
        return false;
    }
    if (!m_options.strNvramOut.empty() && !WriteFile(m_options.strNvramOut, m_state.nvram.SaveText(), strError)) {
        return false;
    }
    if (!m_options.strMatrixOut.empty() && !WriteFile(m_options.strMatrixOut, MatrixText(), strError)) return false;
    if (!m_options.strStateOut.empty() && !WriteFile(m_options.strStateOut, FinalStateText(), strError)) return false;
    if (!m_options.strTranscriptOut.empty() &&
        !WriteFile(m_options.strTranscriptOut, m_transcript.ToText(), strError)) {
        return false;
    }
    return true;
}
