/*
 * Builds a report of what an upgrade would do without starting one. RunCheck goes from the setup
 * file to the image, then to the instrument and its saved data, and stops at the first stage that
 * fails or was not asked for. Each stage leaves its findings in TheApp() or in a result struct,
 * and the Add helpers turn these into key and value lines through one CReportWriter. Lines already
 * added stay in the report when a later stage fails.
 */
#include "app/RunCheck.h"

#include <cstdio>

#include "session/CFirmliftApp.h"
#include "app/CheckSetup.h"
#include "app/NoteSetupInSessionLog.h"
#include "session/SetupKeys.h"
#include "dialogue/SerialSettingsText.h"
#include "engine/FindSavedData.h"
#include "engine/SummariseFirmwareImage.h"
#include "engine/VersionText.h"
#include "identification/ProductTable.h"
#include "engine/ReadInstrumentIdentity.h"
#include "identification/TemporaryFilePaths.h"
#include "identification/UpgradeRules.h"
#include "ui/CUserInterface.h"

namespace {

constexpr const char* kYes = "yes";
constexpr const char* kNo = "no";
constexpr const char* kCheckNone = "none";

std::string YesNo(bool b) { return b ? kYes : kNo; }

// Pads to at least eight digits: 0x1F400 becomes 0x0001F400. A larger value simply grows, and the
// longest, 16 digits with the prefix and the terminator, takes 19 of the 24 bytes.
std::string Hex(uint64_t n)
{
    char sz[24];
    std::snprintf(sz, sizeof sz, "0x%08llX", static_cast<unsigned long long>(n));
    return sz;
}

// A message on one line: its line ends and runs of blanks become one blank, none at the ends.
std::string OneLine(const std::string& strText)
{
    std::string strLine;
    for (const char c : strText) {
        const bool bBlank = c == '\n' || c == '\r' || c == ' ' || c == '\t';
        // Drops a blank at the start or after another blank. "A", a line end, two spaces and "B"
        // thus become "A B".
        if (bBlank && (strLine.empty() || strLine.back() == ' ')) continue;
        strLine += bBlank ? ' ' : c;
    }
    // One removal is enough, because the loop never leaves two blanks in a row.
    if (!strLine.empty() && strLine.back() == ' ') strLine.pop_back();
    return strLine;
}

// Holds only a reference, so the report must outlive the writer. Values pass through OneLine so
// that each stays a single line; the closing message of End keeps its line ends.
class CReportWriter {
public:
    explicit CReportWriter(CheckReport& report) : m_report(report) {}
    void Add(const std::string& strKey, const std::string& strValue) { m_report.lines.push_back({strKey, OneLine(strValue)}); }
    CheckReport& End(int nExitStatus, const std::string& strMessage)
    {
        m_report.nExitStatus = nExitStatus;
        m_report.strMessage = strMessage;
        return m_report;
    }

private:
    CheckReport& m_report;
};

// 2. What the download would load.
void AddImageSummary(const CFirmliftApp& app, const FirmwareImageSummary& image, CReportWriter& out)
{
    out.Add("setup file", CFirmliftApp::SetupFilePath());
    out.Add("unit", app.m_strUnit);
    out.Add("target version", app.m_strVersion);
    // The default boot version stands for no requirement and is shown as "none".
    out.Add("required boot code",
            app.m_strBootVersion == SetupKeys::kDefaultBootVersion ? std::string(kCheckNone) : app.m_strBootVersion);
    out.Add("image", app.m_strFirmwareFile);
    out.Add("image bytes", std::to_string(image.nFileBytes));
    out.Add("records", std::to_string(image.nRecords));
    out.Add("data records", std::to_string(image.nDataRecords));
    // With no data records there is no lowest or highest address to show.
    out.Add("address range", image.nDataRecords == 0 ? std::string(kCheckNone) : Hex(image.nLowest) + "-" + Hex(image.nHighest));
    out.Add("data bytes", std::to_string(image.nDataBytes));
    out.Add("sha256", image.strSha256);
}

// 4. What the instrument told and what the configuration run would make of it.
void AddInstrument(const CFirmliftApp& app, const InstrumentIdentity& identity, CReportWriter& out)
{
    // The boot firmware tells neither version nor serial number, so the lines that need them are
    // left out.
    if (identity.bBootFirmware) {
        out.Add("instrument firmware", "boot firmware");
        out.Add("serial number", "not known (the boot firmware lists nothing)");
        return;
    }
    if (!identity.bListed) return;
    out.Add("instrument firmware", "application firmware");
    out.Add("serial number", app.m_nSerialNumber >= 0 ? std::to_string(app.m_nSerialNumber) : "not listed");
    // A family without a row and a row with an empty model name read the same in the report. The
    // row is tested before it is used, since it may hold no index.
    const std::optional<size_t> nRow = FindProductRow(app.m_nUnitMajor);
    const std::string strModel = nRow && *ProductTable[*nRow].pszModel != '\0' ? ProductTable[*nRow].pszModel
                                                                                : "not known to Firmlift";
    out.Add("family", std::to_string(app.m_nUnitMajor) + " (" + strModel + ")");
    out.Add("firmware version", VersionText(app.m_nUnitMajor, app.m_nUnitMinor));
    out.Add("boot code version", VersionText(app.m_nUnitBootMajor, app.m_nUnitBootMinor));
}

// What the upgrade would do, once every rule has been applied.
void AddUpgradeWork(const CFirmliftApp& app, const InstrumentIdentity& identity, CReportWriter& out)
{
    if (identity.bBootFirmware) {
        out.Add("backup", "none (an instrument in its boot firmware is loaded through the boot code at 9600 baud)");
        return;
    }
    // The two flags are independent, so the case with both set has to be tested first; otherwise
    // it would be reported as a block search alone.
    std::string strBackup = kCheckNone;
    if (app.m_bSaveCalibration && app.m_bSaveCalibrationAlt) strBackup = "block search and block read";
    else if (app.m_bSaveCalibration) strBackup = "block search";
    else if (app.m_bSaveCalibrationAlt) strBackup = "block read";
    out.Add("backup", strBackup);
    out.Add("boot code load", YesNo(app.m_bLoadBootCode != 0));
    out.Add("matrix capture", YesNo(FamilyCapturesMatrix(app.m_nUnitMajor)));
}

std::string DescribeFile(const SavedDataFile& file)
{
    const std::string strSerial = file.owner.KnowsSerial() ? "serial number " + std::to_string(file.owner.nSerialNumber)
                                                          : "serial number not recorded";
    const std::string strWhen = file.owner.strSavedAt.empty() ? "time not recorded" : file.owner.strSavedAt;
    return file.strPath + " (" + strSerial + ", saved " + strWhen + ")";
}

// 5. Saved data the upgrade would offer or take back, found without touching it.
void AddSavedData(const CFirmliftApp& app, CReportWriter& out)
{
    // Pairs each data path with its two report keys, so calibration and matrix go through the same
    // steps. The paths are pointers into app and are read when the loop runs.
    const struct {
        const std::string* pPath;
        const char* pszWaiting;
        const char* pszSetAside;
    } kinds[] = {
        {&app.m_strCalFilePath, "saved calibration", "set-aside calibration"},
        {&app.m_strXformFilePath, "saved matrix", "set-aside matrix"},
    };
    for (const auto& kind : kinds) {
        const std::optional<SavedDataFile> waiting = FindWaitingSavedData(*kind.pPath);
        out.Add(kind.pszWaiting, waiting ? DescribeFile(*waiting) : std::string(kCheckNone));
        const std::vector<SavedDataFile> aside = FindSetAsideData(*kind.pPath, app.m_nSerialNumber);
        // Writes a line even when nothing is set aside, so the key is always present; otherwise it
        // repeats once per file.
        if (aside.empty()) out.Add(kind.pszSetAside, kCheckNone);
        for (const SavedDataFile& file : aside) out.Add(kind.pszSetAside, DescribeFile(file));
    }
}

} // namespace

CheckReport RunCheck(const CheckOptions& options)
{
    CFirmliftApp& app = TheApp();
    CheckReport report;
    CReportWriter out(report);

    // 1. The setup file and the whole image, as at start-up, before any port is opened.
    app.ReadSetupFile();
    // Noted before CheckSetup, so the log shows what was loaded even when the check then finds a
    // fault.
    NoteSetupInSessionLog(app);
    const std::string strSetupFault = CheckSetup(app);
    if (!strSetupFault.empty()) return out.End(EXIT_BAD_SETUP, strSetupFault);

    // 2. What the download would load.
    const FirmwareImageSummary image = SummariseFirmwareImage(app.m_strFirmwareFile);
    if (!image.strFault.empty()) return out.End(EXIT_BAD_SETUP, image.strFault);
    AddImageSummary(app, image, out);
    // Without a port only the setup and the image are checked, and that already counts as
    // completed.
    if (options.strPort.empty()) return out.End(EXIT_COMPLETED, std::string());

    // 3. The instrument at the settings given; the rate defaults to the setup's, as on the
    //    connection page.
    app.m_strPortName = options.strPort;
    if (options.nBaudRate != 0) app.m_nBaudRate = options.nBaudRate;
    app.m_nParity = options.nParity;
    app.m_nStopBits = options.nStopBits;
    out.Add("port", SerialSettingsInWords({app.m_strPortName, app.m_nBaudRate, app.m_nParity, 8, app.m_nStopBits}));
    const InstrumentIdentity identity = ReadInstrumentIdentity();

    // 4. What it told, and whether it may take this firmware.
    AddInstrument(app, identity, out);
    // m_bNeedCompassCal lets these lines through with another status too, so they can appear
    // beside a "no" for the firmware.
    if (identity.nExitStatus == EXIT_COMPLETED || app.m_bNeedCompassCal) AddUpgradeWork(app, identity, out);
    // Any other status means the question was not settled, so the report gives neither a yes nor a
    // no.
    if (identity.nExitStatus == EXIT_COMPLETED || identity.nExitStatus == EXIT_REFUSED) {
        out.Add("may take this firmware", YesNo(identity.nExitStatus == EXIT_COMPLETED));
        if (identity.nExitStatus == EXIT_REFUSED) out.Add("reason", identity.strMessage);

        // 5. Saved data of this instrument.
        SetTemporaryFilePaths(app);
        // Works from the two paths in app, so SetTemporaryFilePaths has to come first, and from
        // the serial number the identification left there.
        AddSavedData(app, out);
    }
    // The identification's status becomes that of the whole check, so a refusal ends as
    // EXIT_REFUSED although the report is complete.
    return out.End(identity.nExitStatus, identity.strMessage);
}
