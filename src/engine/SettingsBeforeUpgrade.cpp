#include "engine/SettingsBeforeUpgrade.h"

#include "dialogue/BuildSerialParameterCommand.h"
#include "engine/SavedDataOwner.h"
#include "session/CFirmliftApp.h"

namespace {

// The parity codes the instrument has digits for: none, odd, even, mark, space.
constexpr int32_t kLastParityCode = 4;
// The stop-bits codes: one and two (one and a half has no digit).
constexpr int32_t kOneStopBit = 0;
constexpr int32_t kTwoStopBits = 2;

} // namespace

bool IsInstrumentLineSetting(const LineSettings& line)
{
    return KnownBaudRateDigit(line.nBaudRate).has_value() && line.nParity >= 0 && line.nParity <= kLastParityCode &&
           (line.nStopBits == kOneStopBit || line.nStopBits == kTwoStopBits);
}

void NoteConnectedSettings(SettingsBeforeUpgrade& before, const LineSettings& line)
{
    if (before.FromEarlierRun()) return;
    before.line = line;
}

void TakeSettingsOfSavedData(SettingsBeforeUpgrade& before, const std::string& strDataPath)
{
    if (before.FromEarlierRun()) return;
    const SavedDataOwner owner = ReadSavedDataOwner(strDataPath);
    before.strFirmwareOfSavedData = owner.strFirmwareBefore;
    before.nSerialOfSavedData = owner.nSerialNumber;
    // The run's result tells them: what this run finds is what the earlier run left.
    if (CFirmliftApp* pApp = CFirmliftApp::Current()) {
        pApp->m_runRecord.strFirmwareBeforeFirstRun = owner.strFirmwareBefore;
        pApp->m_runRecord.nSerialOfSavedData = owner.nSerialNumber;
    }
    if (owner.settingsBefore.IsKnown()) {
        before.line = owner.settingsBefore;
        before.eSource = SETTINGS_SAVED_DATA;
        return;
    }
    // The settings this run connected at are only where the cut left the instrument.
    before.eSource = owner.bSettingsBeforeUnusable ? SETTINGS_UNUSABLE : SETTINGS_NOT_RECORDED;
}

std::string FirmwareToRecord(const SettingsBeforeUpgrade* pBefore, const std::string& strThisRun)
{
    // What this run found is what the earlier run left, not what the user had.
    if (pBefore != nullptr && pBefore->FromEarlierRun()) return pBefore->strFirmwareOfSavedData;
    return strThisRun;
}

const LineSettings* SettingsToRecord(const SettingsBeforeUpgrade* pBefore)
{
    // Saved data that could not tell them must not make this run's settings look recorded.
    if (pBefore == nullptr || !pBefore->line.IsKnown()) return nullptr;
    if (pBefore->eSource != SETTINGS_THIS_RUN && pBefore->eSource != SETTINGS_SAVED_DATA) return nullptr;
    return &pBefore->line;
}
