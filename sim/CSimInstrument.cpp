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

} // namespace

CSimInstrument::CSimInstrument(CClock& clock, const SimOptions& options)
    : m_clock(clock), m_options(options), m_faults(options.faults)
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
}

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
}

// ---- The line --------------------------------------------------------------------------------

void CSimInstrument::OnReceive(CLoopbackLine& line, uint64_t tMs, const uint8_t* pData, size_t n,
                               const CommLineSettings& sentAt)
{
    m_pLine = &line;
    const uint64_t nByteUs = m_options.bWireTime ? ByteTimeUs(sentAt) : 0;
    uint64_t tByteUs = std::max(tMs * 1000, m_tInFreeUs);
    int nLost = 0;
    for (size_t i = 0; i < n; ++i) {
        tByteUs += nByteUs;
        m_tNowUs = tByteUs;
        // Read at the instrument's settings of this moment: a command may just have changed them.
        const bool bGarbled = !CLoopbackLine::ReadsAlike(sentAt, m_state.settings);
        const uint8_t b = bGarbled ? CLoopbackLine::Garble(pData[i]) : pData[i];
        m_transcript.AddReceived(tByteUs / 1000, b, bGarbled, m_state.settings);
        if (m_state.bSilent) continue;
        // A line in break carries nothing; a firmware that is waking up or busy reads nothing.
        if (m_bInBreak || tByteUs < m_tDeafUntilUs) {
            ++nLost;
            continue;
        }
        Dispatch(b);
    }
    m_tInFreeUs = tByteUs;
    m_transcript.EndReceivedRun();
    if (nLost > 0) {
        m_state.nOverruns += nLost;
        Note("overrun: " + std::to_string(nLost) + (nLost == 1 ? " byte" : " bytes") + " lost");
    }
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
    m_tNowUs = std::max(tEndMs * 1000, m_tInFreeUs);
    if (tEndMs - tStartMs < kMinBreakMs) {
        // Too short for the firmware's break detector: a zero byte with a framing error.
        Note("break of " + std::to_string(tEndMs - tStartMs) + " ms ignored");
        return;
    }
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
        m_boot.Reset();
        SetLineSettings(kSimBootCodeSettings);
        Reply(SimBootWakeUpReport(m_state));
    } else {
        EnterMode(MODE_APPLICATION);
        m_app.Reset();
        Reply(SimWakeUpReport(m_state));
    }
    // Whatever comes before the report has gone out is lost (the firmware is still starting).
    DeafUntilRepliesDone();
}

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
    m_tOutFreeUs = tOffUs;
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
        m_state.settings = m_state.kept;
    } else {
        m_state.eMode = MODE_BOOT_CODE;
        m_state.settings = kSimBootCodeSettings;
    }
    Note(std::string("power cycle: ") + SimModeName(m_state.eMode) + " at " + DescribeSettings(m_state.settings));
    m_nCommandDelayMs = CommandDelayMs("BREAK");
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
    const SimFaultEffects effects = m_faults.OnCommand(strCommand);
    m_nCommandDelayMs = CommandDelayMs(strCommand) + effects.nExtraDelayMs;
    m_nGarbageBytes = effects.nGarbageBytes;
    if (pbRefuse != nullptr) *pbRefuse = effects.bRefuse;
    if (effects.bPowerCycle) {
        Note("fault: the power fails at " + SimEscapeBytes({strCommand.begin(), strCommand.end()}));
        PowerUp();
        return false;
    }
    if (effects.bSilence) {
        Note("fault: silent from " + SimEscapeBytes({strCommand.begin(), strCommand.end()}));
        m_state.bSilent = true;
        return false;
    }
    return true;
}

void CSimInstrument::Reply(const std::string& text)
{
    std::string bytes;
    // Scripted line noise goes out ahead of the reply: bytes above 127, never a prompt.
    for (; m_nGarbageBytes > 0; --m_nGarbageBytes) {
        m_nNoiseSeed = m_nNoiseSeed * 1103515245u + 12345u;
        bytes += static_cast<char>(0x80 | ((m_nNoiseSeed >> 16) & 0x7F));
    }
    bytes += text;
    if (bytes.empty()) return;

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
        if (m_pLine != nullptr) m_pLine->Deliver((tUs + 999) / 1000, std::string_view(&c, 1), &m_state.settings);
    }
    m_tOutFreeUs = tUs;
}

void CSimInstrument::Busy(uint32_t nMs)
{
    m_tOutFreeUs = std::max(m_tOutFreeUs, m_tNowUs) + static_cast<uint64_t>(nMs) * 1000;
}

void CSimInstrument::DeafUntilRepliesDone()
{
    m_tDeafUntilUs = std::max(m_tDeafUntilUs, std::max(m_tOutFreeUs, m_tNowUs));
}

void CSimInstrument::SetLineSettings(const CommLineSettings& settings)
{
    m_state.settings = settings;
    Note("line settings " + DescribeSettings(settings));
}

void CSimInstrument::EnterMode(SimMode eMode)
{
    auto handlerOf = [](SimMode e) {
        if (e == MODE_ENGINEERING || e == MODE_ENGINEERING_SUB) return 1;
        if (e == MODE_BOOT_CODE || e == MODE_LOADER) return 2;
        return 0;
    };
    if (eMode == m_state.eMode) return;
    const bool bNewHandler = handlerOf(eMode) != handlerOf(m_state.eMode);
    m_state.eMode = eMode;
    Note(std::string("mode ") + SimModeName(eMode));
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

uint32_t CSimInstrument::CommandDelayMs(const std::string& strCommand) const
{
    for (const auto& [strPrefix, nMs] : m_options.commandDelays) {
        if (!strPrefix.empty() && strCommand.compare(0, strPrefix.size(), strPrefix) == 0) return nMs;
    }
    if (strCommand == "BREAK") return m_options.nWakeDelayMs;
    if (strCommand == "RECORD") return m_options.nRecordProgramMs;  // the record is programmed first
    return m_options.nReplyDelayMs;
}

uint64_t CSimInstrument::ByteTimeUs(const CommLineSettings& settings) const
{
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
        const int32_t* p = &m_state.matrix[nRow * 4];
        std::snprintf(sz, sizeof sz, "%d %d %d %d\n", p[0], p[1], p[2], p[3]);
        strOut += sz;
    }
    return strOut;
}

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
