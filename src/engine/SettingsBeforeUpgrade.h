#pragma once
// The rate, parity and stop bits at which the instrument answered the user before an upgrade
// changed anything: where the user's data logger or deck unit expects it, and where the
// instrument is put back once the upgrade is over, also when that upgrade was cut off and a
// later run completes it.
//
// The first run takes them from the connection page (the settings the user connected at) and
// records them with the saved data (SavedDataOwner.h). A run that takes saved data of an
// earlier run takes them from its owner file instead: it found the instrument where the cut
// left it (often the upgrade rate), not where the user had it. The value goes from the
// configuration page to the upgrade page and on to the restore after the wizard, each taking
// it as an argument.

#include <cstdint>
#include <string>

// A line's settings without its port, in the serial port's codes: parity 0 none, 1 odd,
// 2 even, 3 mark, 4 space; stop bits 0 one, 2 two.
struct LineSettings {
    int32_t nBaudRate = 0;   // 0: not known
    int32_t nParity = 0;
    int32_t nStopBits = 0;

    bool IsKnown() const { return nBaudRate > 0; }
    bool operator==(const LineSettings&) const = default;
};

// Settings the instrument has a command for: one of its eight rates, a parity code 0 to 4,
// one or two stop bits.
bool IsInstrumentLineSetting(const LineSettings& line);

enum SettingsSource : int {
    SETTINGS_THIS_RUN,       // where the user connected in this run (not known before connecting)
    SETTINGS_SAVED_DATA,     // recorded with saved data of an earlier run that this run took
    SETTINGS_NOT_RECORDED,   // this run took saved data whose owner file records none (an older
                             // version's)
    SETTINGS_UNUSABLE,       // this run took saved data whose owner file records settings the
                             // instrument has no command for
};

struct SettingsBeforeUpgrade {
    LineSettings line;
    SettingsSource eSource = SETTINGS_THIS_RUN;
    // From saved data of an earlier run: the application firmware's version before that run
    // and the serial number they were saved from (empty, -1: not recorded).
    std::string strFirmwareOfSavedData;
    int32_t nSerialOfSavedData = -1;

    // Saved data of an earlier run were taken: nothing this run learns replaces what they tell.
    bool FromEarlierRun() const { return eSource != SETTINGS_THIS_RUN; }
};

// The user connected at line in this run. Ignored once saved data of an earlier run were
// taken: their settings come first.
void NoteConnectedSettings(SettingsBeforeUpgrade& before, const LineSettings& line);

// Saved data of an earlier run at strDataPath were taken (the user answered Yes): their owner
// file's settings become the settings before the upgrade, or, when it records none or none the
// instrument can take, the run notes that they cannot be told. The first data taken decide; later ones change nothing.
void TakeSettingsOfSavedData(SettingsBeforeUpgrade& before, const std::string& strDataPath);

// What a new owner file records: the settings when known, nothing when not.
const LineSettings* SettingsToRecord(const SettingsBeforeUpgrade* pBefore);
// The version a new owner file records as the one before the upgrade: the earlier run's when
// saved data of it were taken (empty when they record none), else strThisRun.
std::string FirmwareToRecord(const SettingsBeforeUpgrade* pBefore, const std::string& strThisRun);
