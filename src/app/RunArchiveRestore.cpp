/*
 * Puts an archived calibration back into the instrument it came from and proves it by reading it
 * back. Everything that can be refused is tested first, and those refusals return a result saying
 * that nothing was written. The engine functions take few arguments: port, rate, file paths and
 * expected version reach them through the fields of TheApp(), so these must be set before the
 * calls that use them. Once writing has begun, a read-back that differs ends the process through
 * EndWithError instead of returning.
 */
#include "app/RunArchiveRestore.h"

#include "session/CFirmliftApp.h"
#include "dialogue/InstrumentPrompt.h"
#include "dialogue/WakeUpBreak.h"
#include "engine/ArchiveFolder.h"
#include "engine/CCalibrationArchive.h"
#include "engine/CUpgradeArchive.h"
#include "engine/EndWithError.h"
#include "engine/EnginePort.h"
#include "engine/InstrumentExchange.h"
#include "engine/ReconnectAtSessionRate.h"
#include "engine/RestoreCalibration.h"
#include "engine/VerifyRestoredData.h"
#include "engine/VersionText.h"
#include "engine/ReadInstrumentIdentity.h"
#include "platform/CPlatformServices.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

ArchiveRestoreResult Result(int nExitStatus, const std::string& strMessage, const std::string& strEntry = std::string())
{
    return {nExitStatus, strMessage, strEntry};
}

} // namespace

std::string ChooseArchiveEntry(const std::vector<CheckedEntry>& entries, const std::string& strEntry, std::string& strReason)
{
    // Handled apart from the searches below so that the reason names an empty archive, not a
    // missing name or a lack of good entries.
    if (entries.empty()) {
        strReason = "the archive holds no entry of it";
        return std::string();
    }
    // Unnamed: the newest calibration known good, never a read-back that differed nor data
    // set aside, whatever came after it.
    if (strEntry.empty()) {
        // The entries come oldest first, so walking backwards meets the newest known good one
        // first.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->eStanding == STANDING_KNOWN_GOOD) return it->strName;
        }
        strReason = "none of its entries is known good (read before a download, or read back equal); "
                    "firmlift --history lists them, and --entry names one to restore all the same";
        return std::string();
    }
    std::vector<std::string> matches;
    for (const CheckedEntry& item : entries) {
        // An exact name wins at once, even when it also begins another. With entries "A1" and
        // "A12", asking for "A1" returns the first, while "A" begins both and is turned down as
        // ambiguous.
        if (item.strName == strEntry) return item.strName;
        if (item.strName.compare(0, strEntry.size(), strEntry) == 0) matches.push_back(item.strName);
    }
    if (matches.size() == 1) return matches[0];
    strReason = matches.empty() ? "no entry is named \"" + strEntry + "\""
                                : "\"" + strEntry + "\" begins " + std::to_string(matches.size()) +
                                      " entries; give more of the name";
    return std::string();
}

ArchiveRestoreResult RunArchiveRestore(const ArchiveRestoreOptions& options)
{
    CFirmliftApp& app = TheApp();
    app.ReadSetupFile();
    const std::string strSerial = std::to_string(options.nSerialNumber);
    CUserInterface& ui = CRuntime::UserInterface();

    // 1. The entry, whole, before any port is opened.
    const CCalibrationArchive archive(ArchiveFolderPath());
    const CheckedListing checked = archive.CheckEntries(options.nSerialNumber);
    std::string strReason;
    const std::string strName = ChooseArchiveEntry(checked.entries, options.strEntry, strReason);
    if (strName.empty()) {
        // A name that cannot be matched is the caller's mistake and gives EXIT_USAGE; having
        // nothing suitable when no name was given is EXIT_FAILED.
        return Result(options.strEntry.empty() ? EXIT_FAILED : EXIT_USAGE,
                      "Nothing to restore for serial number " + strSerial + " in " + archive.Folder() + ": " + strReason +
                          ".\nNothing has been sent to the instrument.");
    }
    ArchiveEntry entry;
    // CheckEntries only served the choice. The data to be written are read here, still before the
    // port is touched, so an unusable entry costs the instrument nothing.
    if (!archive.ReadEntry(options.nSerialNumber, strName, entry, strReason)) {
        return Result(EXIT_FAILED, "The archive entry " + archive.EntryFolder(options.nSerialNumber, strName) +
                                       " cannot be used: " + strReason + ".\nNothing has been sent to the instrument.",
                      strName);
    }
    // What is written, said before it is: an entry named that is not known good, or the newer
    // entries an unnamed restore passed over.
    const EntryStanding eStanding = StandingOf(entry);
    // Reached only by a named entry, since the unnamed choice accepts nothing but
    // STANDING_KNOWN_GOOD.
    if (eStanding != STANDING_KNOWN_GOOD) {
        ui.ShowInformation("The archive entry " + strName + " is " + DescribeEntry(entry) +
                           ".\nIt is written back only because --entry names it.");
    }
    std::string strPassedOver;
    bool bNewer = false;
    // bNewer is updated after it is tested, so the chosen entry does not list itself. With entries
    // A, B and C, oldest first, and B chosen, A is skipped, B sets the flag and only C is
    // reported. A named restore passes nothing over and collects no text.
    for (const CheckedEntry& item : checked.entries) {
        if (bNewer && options.strEntry.empty()) {
            strPassedOver += "    " + item.strName + ": " + item.strWhat + "\n";
        }
        bNewer = bNewer || item.strName == strName;
    }
    if (!strPassedOver.empty()) {
        ui.ShowInformation("The newest entry known good, " + strName + ", is restored; newer entries are passed over:\n" +
                           strPassedOver + "(--entry names an entry to restore all the same.)");
    }

    // 2. The instrument on the port, in its application firmware, and its serial number.
    app.m_strPortName = options.strPort;
    // Laid over the values ReadSetupFile left, so this must come after it. A rate of 0 keeps the
    // setup's; parity and stop bits are replaced in any case.
    if (options.nBaudRate != 0) app.m_nBaudRate = options.nBaudRate;
    app.m_nParity = options.nParity;
    app.m_nStopBits = options.nStopBits;
    const InstrumentIdentity identity = ReadInstrumentIdentity();
    // A refusal of the setup's firmware does not matter here: no firmware is loaded.
    if (identity.nExitStatus == EXIT_FAILED || identity.nExitStatus == EXIT_CANCELLED) {
        // EXIT_REFUSED is let through, and the tests below decide on their own whether this
        // instrument may take the entry.
        return Result(identity.nExitStatus, identity.strMessage + "\nNothing has been written to the instrument.", strName);
    }
    // Without a listing there is no serial number to hold against the entry's, so the ownership
    // test below would have nothing to go by.
    if (identity.bBootFirmware || !identity.bListed) {
        return Result(EXIT_REFUSED, "The instrument on " + options.strPort + " runs its boot firmware and tells no serial "
                                    "number: a calibration is restored only into an instrument in its application "
                                    "firmware.\nNothing has been written to the instrument.", strName);
    }
    // The last test before anything is written. For an entry of number 1234, an instrument telling
    // 1235 is refused, and so is one whose number stayed negative, which the message shows as
    // "none".
    if (app.m_nSerialNumber != options.nSerialNumber) {
        const std::string strFound = app.m_nSerialNumber >= 0 ? std::to_string(app.m_nSerialNumber) : "none";
        return Result(EXIT_REFUSED, "The instrument on " + options.strPort + " has serial number " + strFound +
                                        "; the archive entry " + strName + " belongs to serial number " + strSerial +
                                        ".\nA calibration goes back only into its own instrument. Nothing has been "
                                        "written to the instrument.", strName);
    }

    // 3. The entry's data back by the upgrade's own restore, read from the entry's files. The
    //    firmware stays as it is: the read-back expects the version the instrument runs now.
    const char cSeparator = CRuntime::HasPlatform() ? CRuntime::Platform().PathSeparator() : '/';
    const std::string strEntryPath = archive.InstrumentFolder(options.nSerialNumber) + cSeparator + strName + cSeparator;
    // The restore functions find their data through these two paths, so they are pointed at the
    // entry's files before either function is called. strEntryPath already ends in a separator, so
    // the file names are simply appended.
    app.m_strCalFilePath = strEntryPath + kEntryCalibrationFile;
    app.m_strXformFilePath = strEntryPath + kEntryMatrixFile;
    // Replaces the setup's target version, which would be wrong here because no firmware is
    // loaded.
    app.m_nVersionMajor = app.m_nUnitMajor;
    app.m_nVersionMinor = app.m_nUnitMinor;
    app.m_strVersion = VersionText(app.m_nUnitMajor, app.m_nUnitMinor);
    CUpgradeArchive record("restore of " + strName, false);
    record.CheckBeforeUpgrade();
    RestoredData restored;
    // An entry may hold blocks, a matrix or both. The two flags in restored record which parts
    // were sent, and VerifyRestoredData is handed them together with the data.
    if (entry.bCalibration) {
        RestoreCalibration(&restored.blocks);
        restored.bBlocks = true;
    }
    if (entry.bMatrix) {
        RestoreTransformMatrix(&restored.matrixLines);
        restored.bMatrix = true;
    }

    // 4. The instrument at the session's rate and its prompt, then the read-back.
    app.m_serial.Close();
    // The session's port is closed first, then the instrument is found again. The break and the
    // wait for the prompt make sure it is ready for commands before the read-back starts.
    ReconnectAtSessionRate();
    app.m_serial.SendBreak(kWakeUpBreakMs);
    WaitForInstrument(kInstrumentPrompt);
    ReadBackData readBack;
    const std::vector<std::string> differences = VerifyRestoredData(restored, &readBack);
    // A read-back equal to an entry that was not known good is worth no more than that entry.
    record.KeepReadBack(readBack, differences.empty(), eStanding == STANDING_KNOWN_GOOD);
    if (!differences.empty()) {
        std::string strList;
        for (const std::string& strWhat : differences) strList += "    " + strWhat + "\n";
        EndWithError("The restore did not complete: what was read back from the " + app.m_strUnit +
                     " differs from the archive entry " + strName + ":\n" + strList +
                     "The entry is kept as it was; please run the restore again.");
    }
    record.WriteLogLine(EXIT_COMPLETED);
    app.m_serial.Close();
    // Repeats in the final message what a named entry of lesser standing is, since an equal
    // read-back proves only that it was written faithfully.
    const std::string strWhat = eStanding == STANDING_KNOWN_GOOD ? std::string() : " (" + DescribeEntry(entry) + ")";
    return Result(EXIT_COMPLETED, "The calibration of serial number " + strSerial + " from the archive entry " + strName +
                                      strWhat + " was restored and read back equal.", strName);
}
