/*
 * Ties one run on the session's instrument to the calibration archive. The constructor copies the
 * port, firmware version and image hash from the session, and the entries and the log line are
 * built from these copies, so they still describe the state before the download.
 * CheckBeforeUpgrade comes first, then KeepBackup, KeepReadBack and WriteLogLine. While the serial
 * number is negative these steps leave the archive alone, until LearnSerialNumber supplies a
 * number. The end notice passes the exit status to WriteLogLine when a run stops early.
 */
#include "engine/CUpgradeArchive.h"

#include <cstdio>
#include <vector>

#include "engine/VersionText.h"
#include "session/CFirmliftApp.h"
#include "engine/ArchiveFolder.h"
#include "session/CQuorvaFile.h"
#include "engine/CalibrationBackupFormat.h"
#include "engine/EndWithError.h"
#include "engine/MatrixFileFormat.h"
#include "engine/SavedDataKept.h"
#include "engine/TemporaryFileStore.h"
#include "platform/CPlatformServices.h"
#include "session/CRuntime.h"
#include "platform/Sha256.h"
#include "ui/CUserInterface.h"

namespace {

// How the run stood, in the log line and the entries, by exit status.
struct OutcomeWord {
    int nExitStatus;
    const char* pszWord;
};
constexpr OutcomeWord kOutcomeWords[] = {
    {EXIT_COMPLETED, "completed"}, {EXIT_FAILED, "failed"},   {EXIT_USAGE, "usage-error"},
    {EXIT_CANCELLED, "cancelled"}, {EXIT_REFUSED, "refused"}, {EXIT_BAD_SETUP, "bad-setup"},
    {EXIT_COMPLETED_WITHOUT_CALIBRATION, "completed-without-calibration"}, {EXIT_DECISION_NEEDED, "decision-needed"},
};
constexpr const char* kUnderWay = "under way (read before the download)";
constexpr const char* kNotYet = "not yet";
constexpr const char* kNoValue = "none";
constexpr const char* kImageNotLoaded = " (not loaded: the firmware was at the target version already)";

const char* OutcomeOf(int nExitStatus)
{
    // A status that is not in the table falls through to "failed", so an unlisted one cannot read
    // as a success.
    for (const OutcomeWord& outcome : kOutcomeWords) {
        if (outcome.nExitStatus == nExitStatus) return outcome.pszWord;
    }
    return "failed";
}

// Gives 0 when the runtime has no platform to ask for the time.
int64_t Now() { return CRuntime::HasPlatform() ? CRuntime::Platform().GetUtcSeconds() : 0; }

// A temporary file's bytes, when it is there and reads as such a file.
bool ReadKeptFile(const std::string& strPath, size_t nMaxBytes, std::vector<uint8_t>& bytes, std::string& strReason)
{
    CQuorvaFile file;
    // Tested from left to right: an empty path or an absent file gives false before anything is
    // read, and strReason then keeps its old text.
    return !strPath.empty() && TemporaryFileExists(file, strPath) &&
           ReadTemporaryFile(file, strPath, nMaxBytes, bytes, strReason);
}

} // namespace

CUpgradeArchive::CUpgradeArchive(std::string strWhat, bool bWithImage)
    : m_archive(ArchiveFolderPath()),
      m_nSerialNumber(TheApp().m_nSerialNumber),
      m_nStartSeconds(Now()),
      m_strWhat(std::move(strWhat))
{
    const CFirmliftApp& app = TheApp();
    m_strPort = app.m_strPortName;
    // In boot code mode the words "boot firmware" take the place of the unit's version numbers.
    m_strFirmwareBefore = app.m_bBootCodeMode ? "boot firmware" : VersionText(app.m_nUnitMajor, app.m_nUnitMinor);
    // Without an image the hash stays empty, which LogLine shows as "none".
    if (bWithImage) m_strImageSha256 = FileSha256Hex(app.m_strFirmwareFile);
}

void CUpgradeArchive::CheckBeforeUpgrade()
{
    // No number means no folder to test. The end notice is not set up either; LearnSerialNumber
    // does that if a number turns up later.
    if (m_nSerialNumber < 0) return;
    // This text is used when the folder path is empty, because CheckWritable is then not called
    // and gives no reason of its own.
    std::string strReason = "the user's data folder is not known";
    if (m_archive.Folder().empty() || !m_archive.CheckWritable(m_nSerialNumber, strReason)) {
        EndWithError("The calibration of the " + TheApp().m_strUnit + " cannot be kept in the archive: " + strReason +
                         ".\nName another folder with --archive-dir DIR or the setup key \"ArchiveFolder\".\n\n"
                         "Nothing has been changed in the instrument.",
                     EXIT_BAD_SETUP);
    }
    // Set up only after the check has passed, so a run refused above leaves no log line. The
    // callback keeps a pointer to this object, which therefore must not be copied or moved.
    m_endNotice.emplace([this](int nExitStatus) { WriteLogLine(nExitStatus); });
}

ArchiveEntry CUpgradeArchive::NewEntry(const char* pszKind, const std::string& strOutcome,
                                       const std::string& strReadBack) const
{
    // The entry's name is not set here; callers use it only after AddEntry has succeeded.
    ArchiveEntry entry;
    entry.nSerialNumber = m_nSerialNumber;
    entry.nUtcSeconds = Now();
    entry.strKind = pszKind;
    entry.strPort = m_strPort;
    entry.strFirmwareBefore = m_strFirmwareBefore;
    entry.strFirmwareAfter = m_strFirmwareAfter;
    entry.strImageSha256 = m_strImageSha256;
    entry.strOutcome = strOutcome;
    entry.strReadBack = strReadBack;
    return entry;
}

void CUpgradeArchive::KeepBackup()
{
    if (m_nSerialNumber < 0) return;
    CFirmliftApp& app = TheApp();
    // The entry is written before the download, so neither the outcome nor the read-back result is
    // known yet and both get fixed placeholder words.
    ArchiveEntry entry = NewEntry(kEntryKindBackup, kUnderWay, kNotYet);
    std::string strReason;
    entry.bCalibration = ReadKeptFile(app.m_strCalFilePath, kMaxBackupFileBytes, entry.calibration, strReason);
    std::vector<uint8_t> matrix;
    entry.bMatrix = ReadKeptFile(app.m_strXformFilePath, kMaxMatrixFileBytes, matrix, strReason);
    entry.strMatrix.assign(matrix.begin(), matrix.end());
    if (!entry.bCalibration && !entry.bMatrix) return;   // nothing was read that the download could lose
    if (m_archive.AddEntry(entry, strReason)) {
        // Recorded only after the entry was written, so the run record lists no path of an entry
        // that failed.
        app.m_runRecord.archiveEntries.push_back(m_archive.EntryPath(m_nSerialNumber, entry.strName));
    } else {
        EndWithError("The calibration read from the " + app.m_strUnit + " cannot be kept in the archive: " + strReason +
                     ".\nNothing has been loaded into the " + app.m_strUnit + ".\n" + SavedDataKeptText() +
                     "Please make room in the archive's folder and run Firmlift again.");
    }
}

void CUpgradeArchive::KeepReadBack(const ReadBackData& readBack, bool bMatched, bool bSavedKnownGood)
{
    // Set before the early return below, so that the log line tells the firmware and the
    // verification result even when no entry is made.
    m_strFirmwareAfter = readBack.strFirmware;
    m_strVerification = bMatched ? "read-back matched" : "read-back differs";
    if (m_nSerialNumber < 0 || (!readBack.bBlocks && !readBack.bMatrix)) return;
    // A difference outranks the origin of the data: bMatched false gives kReadBackDiffers whatever
    // bSavedKnownGood says, while a match with bSavedKnownGood false gives kReadBackOfUntrusted.
    const char* pszReadBack = !bMatched ? kReadBackDiffers : bSavedKnownGood ? kReadBackMatched : kReadBackOfUntrusted;
    // The exit status only picks the word here, "completed" or "failed"; the run's real status
    // comes later, in WriteLogLine.
    ArchiveEntry entry = NewEntry(kEntryKindReadBack, OutcomeOf(bMatched ? EXIT_COMPLETED : EXIT_FAILED), pszReadBack);
    entry.bCalibration = readBack.bBlocks;
    entry.calibration = readBack.blocks;
    entry.bMatrix = readBack.bMatrix;
    entry.strMatrix = readBack.strMatrix;
    std::string strReason;
    if (m_archive.AddEntry(entry, strReason)) {
        TheApp().m_runRecord.archiveEntries.push_back(m_archive.EntryPath(m_nSerialNumber, entry.strName));
    } else {
        CRuntime::UserInterface().ShowError("What was read back from the " + TheApp().m_strUnit +
                                            " cannot be kept in the archive: " + strReason + ".");
    }
}

std::string CUpgradeArchive::LogLine(int nExitStatus) const
{
    // An image the user chose not to load again (the instrument ran it already) is named as not
    // loaded: the line must not read as a download.
    const bool bKept = TheApp().m_runRecord.bFirmwareKept;
    // After the start time, a run without an image that fails in boot code mode before any
    // read-back gives "upgrade  firmware boot firmware -> not read back  image none  failed  not
    // verified".
    return UtcTimeText(m_nStartSeconds) + "  " + m_strWhat + "  firmware " + m_strFirmwareBefore + " -> " +
           (m_strFirmwareAfter.empty() ? std::string("not read back") : m_strFirmwareAfter) + "  image " +
           (m_strImageSha256.empty() ? std::string(kNoValue) : m_strImageSha256) + (bKept ? kImageNotLoaded : "") +
           "  " + OutcomeOf(nExitStatus) + "  " + m_strVerification;
}

void CUpgradeArchive::WriteLogLine(int nExitStatus)
{
    // Returning for an unknown number leaves m_bLogWritten false, so the line can still be written
    // once the number is learned.
    if (m_nSerialNumber < 0 || m_bLogWritten) return;
    // Set before the append, so a failed write is reported once and not tried again by a later
    // call.
    m_bLogWritten = true;
    // The notice has no more work once the line is dealt with here.
    if (m_endNotice) m_endNotice->Dismiss();
    std::string strReason;
    if (!m_archive.AppendUpgradeLine(m_nSerialNumber, LogLine(nExitStatus), strReason)) {
        CRuntime::UserInterface().ShowError("The upgrade log of serial number " + std::to_string(m_nSerialNumber) +
                                            " cannot be written: " + strReason + ".");
    }
}

void CUpgradeArchive::LearnSerialNumber(int32_t nSerialNumber)
{
    if (m_nSerialNumber >= 0 || nSerialNumber < 0) return;
    std::string strReason;
    if (m_archive.Folder().empty() || !m_archive.CheckWritable(nSerialNumber, strReason)) {
        CRuntime::UserInterface().ShowError("The archive folder of serial number " + std::to_string(nSerialNumber) +
                                            " cannot take a file: " + strReason +
                                            ".\nThe upgrade goes on; what it reads is not archived.");
        // The number stays negative, so the later steps go on skipping the archive.
        return;
    }
    // Stored only after the folder has passed the check, since a number of 0 or more switches the
    // other methods on.
    m_nSerialNumber = nSerialNumber;
    if (!m_endNotice) m_endNotice.emplace([this](int nExitStatus) { WriteLogLine(nExitStatus); });
}
