#include "sim/CSimBootCode.h"

#include "sim/CSimHost.h"
#include "sim/SimCalibrationLoss.h"
#include "sim/SimLineDigits.h"

namespace {

constexpr const char* kBootPrompt = "\r\n>";
constexpr const char* kUnknown = "\r\n?\r\n>";
constexpr const char* kRecordAccepted = "\n";              // a bare line feed accepts a record
constexpr const char* kRefusedChecksum = "Checksum Error\r\n";
constexpr const char* kRefusedMalformed = "Bad Record\r\n";
constexpr const char* kRefusedFlash = "Flash Write Error\r\n";
constexpr const char* kStartApplication = "J020100";       // jump to the application's entry

bool EndsDownload(int nType) { return nType == 5 || nType == 8 || nType == 9; }

} // namespace

void CSimBootCode::Reset()
{
    m_input.Reset();
    m_decoder.Reset();
    m_byPrevious = 0;
}

void CSimBootCode::OnByte(uint8_t b)
{
    if (m_host.State().eMode == MODE_LOADER) {
        OnLoaderByte(b);
        return;
    }
    const uint8_t byPrevious = m_byPrevious;
    m_byPrevious = b;
    if (b == 0x00) {
        // The boot-firmware probe: a zero byte right after a carriage return; a zero byte on its
        // own is nothing to the boot code.
        if (byPrevious != '\r') return;
        if (!m_host.BeginCommand("PROBE")) return;
        m_host.Reply("X");
        return;
    }
    if (m_input.Feed(b)) OnLine(m_input.Line(), m_input.Overflowed());
}

void CSimBootCode::OnLine(const std::string& strLine, bool bOverflowed)
{
    if (!m_host.BeginCommand(strLine)) return;
    SimState& state = m_host.State();

    if (bOverflowed) {
        m_host.Reply(kUnknown);
    } else if (strLine.empty()) {
        m_host.Reply(kBootPrompt);
    } else if (strLine.size() == 2 && strLine[0] == 'B' && SimBaudRateFromDigit(strLine[1])) {
        // The rate command: answered at the old rate, then the boot code switches.
        m_host.Reply(kBootPrompt);
        m_host.SetLineSettings(CommLineSettings{*SimBaudRateFromDigit(strLine[1]), 8, 0, 0});
    } else if (strLine == "%" || strLine == "$") {
        // The loader erases the application: until its end record arrives there is none.
        m_bLoaderCarriesBootCode = strLine == "%";
        state.bAppValid = false;
        state.flash.Clear();
        m_decoder.Reset();
        m_host.EnterMode(MODE_LOADER);
        m_host.Note(m_bLoaderCarriesBootCode ? "loader started (with boot code)" : "loader started");
        // The line feed comes first; the flash is erased after it, and the loader reads nothing
        // until the erase is over.
        m_host.Reply("\n");
        m_host.Busy(m_host.Options().nLoaderEraseMs);
        m_host.DeafUntilRepliesDone();
    } else if (strLine == kStartApplication) {
        m_host.Reply(kBootPrompt);
        if (state.bAppValid) m_host.StartApplication();
        else m_host.Note("no application to start");
    } else {
        m_host.Reply(kUnknown);
    }
}

void CSimBootCode::OnLoaderByte(uint8_t b)
{
    const uint64_t tNow = m_host.NowMs();
    if (m_decoder.InRecord() && tNow - m_tLastRecordByteMs > kRecordGapMs) {
        m_host.Note("partial record dropped");
        m_decoder.Reset();
    }
    m_tLastRecordByteMs = tNow;
    if (!m_decoder.InRecord()) {
        if (b == '\r') {
            if (m_host.BeginCommand("\r")) m_host.Reply(kBootPrompt);
            return;
        }
        if (b != CSimRecordDecoder::kStartMark) return;  // anything else between records is ignored
    }
    const SimRecordCheck eCheck = m_decoder.Feed(b);
    if (eCheck != RECORD_PENDING) OnRecord(eCheck);
}

void CSimBootCode::OnRecord(SimRecordCheck eCheck)
{
    bool bRefuse = false;
    if (!m_host.BeginCommand("RECORD", &bRefuse)) return;
    if (eCheck == RECORD_ACCEPTED && m_host.CommandFaults().bFlip) {
        m_host.Note("fault: a byte of the record flipped on the line");
        eCheck = RECORD_BAD_CHECKSUM;
    }
    AnswerRecord(eCheck, bRefuse);
    // Stop and wait: the loader reads the next record only once its answer has gone out; bytes
    // that come before are lost.
    m_host.DeafUntilRepliesDone();
}

void CSimBootCode::AnswerRecord(SimRecordCheck eCheck, bool bRefuse)
{
    if (eCheck == RECORD_BAD_CHECKSUM) {
        m_host.Note("record refused: checksum");
        m_host.Reply(kRefusedChecksum);
        return;
    }
    if (eCheck == RECORD_MALFORMED) {
        m_host.Note("record refused: malformed");
        m_host.Reply(kRefusedMalformed);
        return;
    }
    if (bRefuse) {
        m_host.Note("record refused by the fault script");
        m_host.Reply(kRefusedFlash);
        return;
    }
    SimState& state = m_host.State();
    const SimDownloadRecord& record = m_decoder.Record();
    if (record.nType >= 1 && record.nType <= 3) ProgramFlash(record.nAddress, record.data);
    if (record.nType >= 7 && record.nType <= 9) state.flash.SetEntryAddress(record.nAddress);
    ++state.nRecordsAccepted;
    m_host.Reply(kRecordAccepted);
    if (EndsDownload(record.nType)) FinishDownload();
}

void CSimBootCode::ProgramFlash(uint32_t nAddress, const std::vector<uint8_t>& data)
{
    // Bytes outside the flash go nowhere; bytes written twice are counted (the last one stays).
    SimState& state = m_host.State();
    const SimOptions& options = m_host.Options();
    const uint64_t nFlashEnd = static_cast<uint64_t>(options.nFlashBase) + options.nFlashSize;
    std::vector<uint8_t> inside;
    uint32_t nInsideStart = 0;
    int nOutside = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        const uint64_t nAt = static_cast<uint64_t>(nAddress) + i;
        if (nAt < options.nFlashBase || nAt >= nFlashEnd) {
            ++nOutside;
            continue;
        }
        if (inside.empty()) nInsideStart = static_cast<uint32_t>(nAt);
        inside.push_back(data[i]);
    }
    if (nOutside > 0) {
        state.nFlashOutside += nOutside;
        m_host.Note(std::to_string(nOutside) + " bytes addressed outside the flash");
    }
    if (inside.empty()) return;
    const int nOverwritten = static_cast<int>(state.flash.WrittenIn(nInsideStart, inside.size()));
    if (nOverwritten > 0) {
        state.nFlashOverwrites += nOverwritten;
        m_host.Note(std::to_string(nOverwritten) + " flash bytes written again");
    }
    state.flash.Write(nInsideStart, inside);
}

void CSimBootCode::FinishDownload()
{
    SimState& state = m_host.State();
    const SimOptions& options = m_host.Options();
    state.bAppValid = true;
    // The new firmware's first start resets what its layout does not keep.
    const std::string strLost = SimLoseCalibration(state, options.eCalibrationLoss, state.firmware, options.loadedFirmware);
    if (!strLost.empty()) m_host.Note("calibration lost: " + strLost);
    if (options.loadedFirmware.nMajor != 0) state.firmware = options.loadedFirmware;
    if (m_bLoaderCarriesBootCode && options.loadedBoot.nMajor != 0) state.boot = options.loadedBoot;
    m_host.Note("download complete: " + std::to_string(state.flash.ByteCount()) + " bytes in flash");
    m_host.Reply("\r\nDownload complete\r\n>");
    m_host.StartApplication();
}
