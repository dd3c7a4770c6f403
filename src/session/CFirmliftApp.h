#pragma once
// The session state: the one application object of the process. Every page of the wizard and
// every engine step reads and writes the session through its members; nothing passes between
// pages any other way. The members are public for that reason, in the order the session keeps
// them. Flags are 32-bit (0 or 1); version parts are 8-bit unsigned.
//
// The current application object. A front end (or a test) creates one CFirmliftApp; while it
// lives, TheApp() returns it. Creating a second one makes it current until it is destroyed,
// after which the earlier one is current again (tests nest them freely). TheApp() with no
// object alive is a programming error and throws std::logic_error.

#include <cstdint>
#include <string>

#include "session/AnsweredSettings.h"
#include "session/RunRecord.h"
#include "session/CQuorvaFile.h"
#include "serial/CSerial.h"

class CFirmliftDlg;   // the wizard sheet of the front end; opaque to the session

class CFirmliftApp {
public:
    // The setup file's name in the working directory, and its one section.
    static constexpr const char* kSetupFileName = "setup.ini";
    static constexpr const char* kSetupSection = "Setup";
    // Longest setup value kept: the profile reader fills an 80-byte buffer.
    static constexpr size_t kMaxSetupValueChars = 79;
    // Response time-out of the session when the setup file names none, in ms.
    static constexpr int32_t kDefaultCommTimeoutMs = 2000;
    // The engineering access word the instruments are shipped with.
    static constexpr const char* kDefaultAccessWord = "MARLINS!";
    // The window title: the prefix, the product name, " v" and the program version.
    static constexpr const char* kTitlePrefix = "Quorva ADCP Firmware Upgrade Utility - ";
    static constexpr const char* kTitleVersionMark = " v";

    CFirmliftApp();
    ~CFirmliftApp();
    CFirmliftApp(const CFirmliftApp&) = delete;
    CFirmliftApp& operator=(const CFirmliftApp&) = delete;

    // The object TheApp() returns now; null when none exists.
    static CFirmliftApp* Current() { return s_pCurrent; }

    // The setup file's path: the working directory, a separator and setup.ini.
    static std::string SetupFilePath();

    // Reads setup.ini of the working directory into the session (a missing file or key gives
    // the defaults), in the order of the keys: Unit, Version, BootVersion, File, Variation,
    // LoadBootCode, Default Rate, Comm Timeout; then the baud rate from Default Rate; then
    // AccessWord (an empty value counts as missing).
    void ReadSetupFile();

    // Fills m_strFileVersion and m_strProductName from the program's own version; both stay
    // as they are when the version cannot be read.
    void ReadVersionInfo();

    // m_strTitle from the product name and the program version.
    void FormatTitle();

    // The session's closing command on m_serial, chosen by the target major version:
    // 11 nothing, 30 "CG\r", any other "CZ\r" and then the waits for 'D' and 'N'.
    void SendClosingCommand();

    // The session's response time-out for single-character waits, in ms.
    unsigned CommTimeoutMs() const { return m_nCommTimeout > 0 ? static_cast<unsigned>(m_nCommTimeout) : 0u; }

    int32_t m_bBootCodeMode = 0;
    std::string m_strModelName;
    int32_t m_nCommTimeout = kDefaultCommTimeoutMs;
    std::string m_strDefaultRate;
    std::string m_strVersion = "0.00";
    std::string m_strFirmwareFile;
    std::string m_strUnit;
    std::string m_strBootVersion = "0.00";
    std::string m_strPortName;
    CSerial m_serial;
    int32_t m_nBaudRate = 9600;
    int32_t m_nParity = 0;
    int32_t m_nStopBits = 0;
    uint8_t m_nVersionMajor = 0;
    uint8_t m_nVersionMinor = 0;
    uint8_t m_nBootMajor = 0;
    uint8_t m_nBootMinor = 0;
    uint8_t m_nUnitMajor = 0;
    uint8_t m_nUnitMinor = 0;
    uint8_t m_nUnitBootMajor = 0;
    uint8_t m_nUnitBootMinor = 0;
    int32_t m_bSaveCalibration = 0;
    int32_t m_bLoadBootCode = 0;
    int32_t m_bNeedCompassCal = 0;
    int32_t m_bSaveCalibrationAlt = 0;
    int32_t m_bVariation101 = 0;
    int32_t m_bSendAfSequence = 0;
    CQuorvaFile m_calFile;
    std::string m_strCalFilePath;
    CQuorvaFile m_xformFile;
    std::string m_strXformFilePath;
    std::string m_strProductName;
    std::string m_strFileVersion;
    std::string m_strTitle;
    CFirmliftDlg* m_pSheet = nullptr;
    // The word that opens the instrument's engineering mode (setup key "AccessWord"). It is
    // sent to the instrument and never shown to the user.
    std::string m_strAccessWord = kDefaultAccessWord;
    // The serial number the instrument listed ("Instrument S/N"); -1 when it told none (boot
    // firmware, or no such line). Saved data are bound to it.
    int32_t m_nSerialNumber = -1;
    // The configuration page read the matrix into its file (or the user took a left-over one):
    // the file needs no question before the restore.
    bool m_bMatrixCaptured = false;
    // This run wrote the calibration backup file / the matrix file under its name itself (not a
    // file an earlier run left and the user took). Such a file equals what the instrument holds
    // until the instrument is changed.
    bool m_bCalibrationFileWritten = false;
    bool m_bMatrixFileWritten = false;
    // Something was sent that changes the instrument's data: the download began, or a restore
    // was sent. From then on the saved files are the only copy this computer has at hand.
    bool m_bInstrumentChanged = false;
    // The instrument was moved to other serial settings than those it answered the user at
    // (the upgrade rate) and has not been set back; the saved files record where it is.
    bool m_bSettingsMoved = false;
    // The read-back found the restored files' data in the instrument: they are deleted before
    // the run ends, and no message names them as kept.
    bool m_bCalibrationFileSpent = false;
    bool m_bMatrixFileSpent = false;
    // How a page ended the wizard (an ExitStatus, e.g. a refused instrument); -1 when none did.
    // The wizard's own end, with the restore of the user's settings, still follows.
    int32_t m_nEndStatus = -1;
    // The upgrade ran to its end and what was read back from the instrument equals what was
    // saved: the only outcome with exit status 0.
    bool m_bUpgradeCompleted = false;
    // Where the instrument last answered on its port (see AnsweredSettings.h): where the
    // restore after the wizard finds it.
    AnsweredSettings m_answered;
    // What this run did, for a report after it (see RunRecord.h).
    RunRecord m_runRecord;
    // The calibration archive's folder from the setup file (key "ArchiveFolder"); empty when
    // the setup names none (see engine/ArchiveFolder.h for the folder taken then).
    std::string m_strArchiveFolder;

private:
    static CFirmliftApp* s_pCurrent;
    CFirmliftApp* m_pPrevious;   // the object that was current before this one
};

// The current application object (see above).
CFirmliftApp& TheApp();
