#include "identification/GetSystemConfiguration.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/CFirmliftApp.h"
#include "dialogue/MakerName.h"
#include "engine/SetSavedDataAside.h"
#include "identification/CBoundedLineReader.h"
#include "identification/CaptureTransformMatrix.h"
#include "identification/CompactLine.h"
#include "identification/FamilyRules.h"
#include "identification/IsUpgradeCompatible.h"
#include "identification/ListingScan.h"
#include "identification/ProductTable.h"
#include "identification/QuitRequested.h"
#include "identification/SystemListing.h"
#include "identification/TemporaryFilePaths.h"
#include "platform/CClock.h"
#include "platform/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

// ---- The exchange ---------------------------------------------------------------------------
constexpr int kBreakMs = 300;                  // the break that wakes the instrument
constexpr uint32_t kAfterBreakPauseMs = 300;   // the instrument begins its report meanwhile
constexpr int kBootFirmwareRate = 9600;        // the boot firmware answers at this rate only
constexpr int kLineSize = 512;                 // line buffer of the reports
// The wake-up report is a handful of lines ending with the prompt; an instrument that sends
// more, or nothing for this long, is not one that can be upgraded.
constexpr int kMaxWakeUpLines = 40;
constexpr uint32_t kWakeUpTimeLimitMs = 10000;
constexpr const char* kPrompt = ">";
// The boot firmware answers a carriage return followed by a zero byte with "X". It takes the
// carriage return for an empty command line first, so the "X" may follow a line end and its
// prompt. Only that answer counts: an application firmware that takes the probe for a command
// answers with text of its own, which may hold an "X" (an error message).
constexpr uint8_t kBootProbe[] = {0x0D, 0x00};
constexpr char kBootProbeAnswer = 'X';
constexpr int kBootProbes = 3;
constexpr const char* kProbeAnswerFrame = "\r\n>";   // all that may stand around the "X"
constexpr char kProbeAnswerEnd = '>';                // a prompt after the "X" ends its answer
// The rest of the boot firmware's answer, if any, follows the "X" at once; text that follows
// it within this time belongs to the same answer.
constexpr unsigned kProbeAnswerTailMs = 200;
constexpr unsigned kMaxProbeAnswer = 255;            // characters read of an answer, each side of the "X"

// ---- The listing's entries ----------------------------------------------------------------
constexpr const char* kSerialMark = "Instrument S/N:";
constexpr const char* kSerialPattern = "Instrument S/N: %d";
constexpr const char* kBootMark = "Actual:";
constexpr const char* kBootPattern = "Boot Code Ver: Required: %d.%02d Actual: %d.%02d";

// The reserved reference units: their firmware is never changed.
constexpr int32_t kReferenceUnits[] = {2013, 2867};

// ---- Messages -------------------------------------------------------------------------------
constexpr const char* kStatusReading = "Getting System Configuration, Please Wait.";
constexpr const char* kLostConnection = "Unable to upgrade firmware\nLost connection to ADCP";
constexpr const char* kListingUnreadable =
    "Unable to upgrade firmware.\nInstaller could not read output\nfrom the PS0 command.\n%01d%01d%01d\n";
// The matrix could not be saved: the upgrade is refused before anything is changed.
constexpr const char* kMatrixUnreadable =
    "Unable to upgrade firmware.\nInstaller could not read the transformation matrix\nfrom the PS3 command.\n";
constexpr const char* kReferenceUnit = "Unable to upgrade firmware.\nThis is a Golden System. Do not change it.\n";
constexpr const char* kIncompatible =
    "Unable to upgrade firmware from %d.%02d to %d.%02d.\nPlease contact Quorva \nCustomer Service for assistance.";
constexpr const char* kUnknownFamily =
    "Unable to upgrade firmware\nThe ADCP firmware version is %d.%02d\nFirmlift does not recognize this firmware";
constexpr const char* kModelUnknown = " ";
constexpr const char* kModelNotFound = "Not found";
// The user asked to quit during the run: not shown as a refusal (see RunSystemConfiguration).
constexpr const char* kCancelled = "The system configuration was not read: the user asked to quit.";

template <typename... Args>
std::string Format(const char* pszFormat, Args... args)
{
    char sz[256];
    std::snprintf(sz, sizeof sz, pszFormat, args...);
    return sz;
}

bool Contains(const char* pszLine, const char* pszPart) { return std::strstr(pszLine, pszPart) != nullptr; }

bool IsVersionPart(int32_t n) { return n >= 0 && n <= kVersionPartMax; }

// What the "PS0" listing told.
struct ListingEntries {
    bool bSerialFound = false;
    bool bBootFound = false;
    bool bFirmwareFound = false;
    int32_t nSerialNumber = -1;
    bool bUnreadable = false;   // an entry held a number no int or version part can hold
};

// The three entries of one compacted listing line; only the members named are written.
void ExamineListingLine(const char* pszLine, CFirmliftApp& app, ListingEntries& entries)
{
    int32_t n[4] = {};
    if (Contains(pszLine, kSerialMark)) {
        const ListingScan scan = ScanListingLine(pszLine, kSerialPattern, n, 4);
        entries.bUnreadable |= scan.bOverflow;
        if (scan.nFields == 1) {
            entries.nSerialNumber = n[0];
            entries.bSerialFound = true;
        }
    }
    if (Contains(pszLine, kBootMark)) {
        const ListingScan scan = ScanListingLine(pszLine, kBootPattern, n, 4);
        entries.bUnreadable |= scan.bOverflow;
        if (scan.nFields == 4 && !(IsVersionPart(n[2]) && IsVersionPart(n[3]))) entries.bUnreadable = true;
        else if (scan.nFields == 4) {
            app.m_nUnitBootMajor = static_cast<uint8_t>(n[2]);
            app.m_nUnitBootMinor = static_cast<uint8_t>(n[3]);
            entries.bBootFound = true;
        }
    }
    if (Contains(pszLine, kFirmwareMark)) {
        const ListingScan scan = ScanListingLine(pszLine, kFirmwarePattern, n, 4);
        entries.bUnreadable |= scan.bOverflow;
        if (scan.nFields == 3 && !(IsVersionPart(n[0]) && IsVersionPart(n[1]))) entries.bUnreadable = true;
        else if (scan.nFields == 3) {
            app.m_nUnitMajor = static_cast<uint8_t>(n[0]);
            app.m_nUnitMinor = static_cast<uint8_t>(n[1]);
            entries.bFirmwareFound = true;
        }
    }
}

// 3. (of the run) The port at the session's settings; a port that does not open makes the
//    break fail.
void PreparePort(CFirmliftApp& app)
{
    CSerial& serial = app.m_serial;
    serial.Close();
    serial.SetPortName(app.m_strPortName);
    serial.SetBaudRate(app.m_bBootCodeMode ? kBootFirmwareRate : app.m_nBaudRate);
    serial.SetParity(app.m_nParity);
    serial.SetByteSize(8);
    serial.SetStopBits(app.m_nStopBits);
    serial.Open();
}

// Reads the wake-up report up to its prompt. False when no prompt came within the limits;
// bMaker tells whether a line named the maker (the application firmware's banner).
bool ReadWakeUpReport(CSerial& serial, bool& bMaker)
{
    CBoundedLineReader reader(serial, kMaxWakeUpLines, kWakeUpTimeLimitMs);
    char szLine[kLineSize];
    bMaker = false;
    while (reader.ReadLine(szLine, kLineSize)) {
        if (NamesMaker(szLine)) bMaker = true;
        if (Contains(szLine, kPrompt)) return true;
    }
    return false;
}

// The text holds nothing but line ends and prompts.
bool IsProbeAnswerFrame(const char* pszText) { return std::strspn(pszText, kProbeAnswerFrame) == std::strlen(pszText); }

// One probe: true when the answer is the boot firmware's, an "X" with nothing but line ends
// and prompts around it. Each character of the answer up to the "X" may take the session's
// time-out; what follows the "X" is read up to a prompt or a short silence.
bool ProbeAnswered(CFirmliftApp& app)
{
    char szBefore[kMaxProbeAnswer + 1];
    if (app.m_serial.ReadUntil(kBootProbeAnswer, szBefore, kMaxProbeAnswer, app.CommTimeoutMs()) < 0) return false;
    const size_t nLength = std::strlen(szBefore);
    // Silence, a full buffer or a quit request before any "X".
    if (nLength == 0 || szBefore[nLength - 1] != kBootProbeAnswer) return false;
    szBefore[nLength - 1] = '\0';
    if (!IsProbeAnswerFrame(szBefore)) return false;

    char szAfter[kMaxProbeAnswer + 1];
    app.m_serial.ReadUntil(kProbeAnswerEnd, szAfter, kMaxProbeAnswer, kProbeAnswerTailMs);
    return IsProbeAnswerFrame(szAfter);
}

// True when the boot firmware answered one of the probes.
bool ProbeBootFirmware(CFirmliftApp& app)
{
    for (int n = 0; n < kBootProbes; ++n) {
        app.m_serial.Write(kBootProbe, sizeof kBootProbe);
        if (ProbeAnswered(app)) return true;
        if (QuitRequested()) return false;
    }
    return false;
}

ListingEntries ReadSystemListing(CFirmliftApp& app)
{
    ListingEntries entries;
    app.m_serial.WriteString(kSystemListingCommand);
    CBoundedLineReader reader(app.m_serial, kMaxListingLines, kListingTimeLimitMs);
    char szLine[kLineSize];
    while (reader.ReadLine(szLine, kLineSize)) {
        CompactLine(szLine, kLineSize);
        ExamineListingLine(szLine, app, entries);
        if (Contains(szLine, kPrompt)) break;
    }
    return entries;
}

bool CapturesMatrix(uint8_t nFamily)
{
    for (const ProductRow& row : ProductTable) {
        if (row.nFamily == nFamily && row.nKind == kKindCapturesMatrix) return true;
    }
    return false;
}

// Data set aside while another instrument was upgraded come back under the usual names: those of
// this instrument, or, for an instrument that cannot tell its serial number, the latest, which
// the question then names for the user to decide.
void ClaimSavedData(CFirmliftApp& app)
{
    for (const std::string* pPath : {&app.m_strCalFilePath, &app.m_strXformFilePath}) {
        if (app.m_nSerialNumber >= 0) ClaimSetAsideData(*pPath, app.m_nSerialNumber);
        else ClaimLatestSetAsideData(*pPath);
    }
}

// Steps 1 to 13 with the port open; the caller closes it. nExitStatus tells what kind of end
// it was: completed, failed (the instrument could not be read), refused or cancelled. After a
// quit request nothing more is sent to the instrument.
std::string IdentifyInstrument(CFirmliftApp& app, int& nExitStatus)
{
    CSerial& serial = app.m_serial;
    app.m_bSaveCalibration = 0;
    app.m_bSaveCalibrationAlt = 0;
    app.m_bSendAfSequence = 0;
    app.m_bNeedCompassCal = 0;
    app.m_bMatrixCaptured = false;

    // 1.
    CRuntime::UserInterface().SetStatusLine(kStatusReading);

    nExitStatus = EXIT_FAILED;
    // 2. and 3. Wake the instrument and give it time to begin its report.
    if (serial.SendBreak(kBreakMs) == 0) return kLostConnection;
    CRuntime::Clock().Sleep(kAfterBreakPauseMs);

    // 4. and 5. The report up to its prompt; an instrument that never gets there is lost.
    app.m_nSerialNumber = -1;
    bool bMaker = false;
    const bool bReport = ReadWakeUpReport(serial, bMaker);
    if (bReport) serial.FlushInput();
    if (QuitRequested()) {
        nExitStatus = EXIT_CANCELLED;
        return kCancelled;
    }
    if (!bReport) return kLostConnection;

    // 6. Without the maker's banner the instrument may be in its boot firmware: then there is
    //    nothing to list or check, the download goes through the boot code at 9600.
    if (!bMaker) {
        const bool bBootFirmware = ProbeBootFirmware(app);
        serial.FlushInput();
        if (QuitRequested()) {
            nExitStatus = EXIT_CANCELLED;
            return kCancelled;
        }
        if (bBootFirmware) {
            app.m_bBootCodeMode = 1;
            ClaimSavedData(app);
            nExitStatus = EXIT_COMPLETED;
            return std::string();
        }
    }

    // 7. and 8. The system listing must name the boot code and the firmware.
    const ListingEntries entries = ReadSystemListing(app);
    if (QuitRequested()) {
        nExitStatus = EXIT_CANCELLED;
        return kCancelled;
    }
    if (!entries.bBootFound || !entries.bFirmwareFound || entries.bUnreadable) {
        return Format(kListingUnreadable, entries.bSerialFound ? 1 : 0, entries.bBootFound ? 1 : 0,
                      entries.bFirmwareFound ? 1 : 0);
    }

    app.m_nSerialNumber = entries.bSerialFound ? entries.nSerialNumber : -1;

    // 9. The reference units are never changed.
    nExitStatus = EXIT_REFUSED;
    for (const int32_t nReference : kReferenceUnits) {
        if (entries.bSerialFound && entries.nSerialNumber == nReference) return kReferenceUnit;
    }

    // 10. The target family must suit the instrument's, unless the setup's variation lifts the check.
    if (!IsUpgradeCompatible(app.m_nUnitMajor, app.m_nVersionMajor) && !app.m_bVariation101) {
        return Format(kIncompatible, app.m_nUnitMajor, app.m_nUnitMinor, app.m_nVersionMajor, app.m_nVersionMinor);
    }

    // 11. The model, " " while the family is not in the table.
    app.m_strModelName = kModelUnknown;
    if (const std::optional<size_t> nRow = FindProductRow(app.m_nUnitMajor)) {
        app.m_strModelName = ProductTable[*nRow].pszModel;
    }

    // 12. What the upgrade of this family needs; a family without rules is not recognised.
    if (!ApplyFamilyRules(app)) {
        app.m_strModelName = kModelNotFound;
        return Format(kUnknownFamily, app.m_nUnitMajor, app.m_nUnitMinor);
    }

    ClaimSavedData(app);

    // 13. The transformation matrix, while the port is still open.
    //     Without it the download would lose the matrix for good: the upgrade is refused.
    nExitStatus = EXIT_FAILED;
    const bool bMatrix = !CapturesMatrix(app.m_nUnitMajor) || CaptureTransformMatrix();
    if (QuitRequested()) {
        nExitStatus = EXIT_CANCELLED;
        return kCancelled;
    }
    if (!bMatrix) return kMatrixUnreadable;
    app.m_bMatrixCaptured = CapturesMatrix(app.m_nUnitMajor);
    nExitStatus = EXIT_COMPLETED;
    return std::string();
}

} // namespace

std::string GetSystemConfiguration(int* pnExitStatus)
{
    CFirmliftApp& app = TheApp();
    // The run's preparation: where the backups go, and the port at the session's settings.
    SetTemporaryFilePaths(app);
    PreparePort(app);

    int nExitStatus = EXIT_FAILED;
    const std::string strResult = IdentifyInstrument(app, nExitStatus);
    if (pnExitStatus != nullptr) *pnExitStatus = nExitStatus;
    // 14. The run always leaves the port closed.
    app.m_serial.Close();
    return strResult;
}
