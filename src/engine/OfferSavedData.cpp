#include "engine/OfferSavedData.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "session/CFirmliftApp.h"
#include "engine/KeepSetAsideInArchive.h"
#include "engine/LeftOverCalibration.h"
#include "engine/MatrixFileFormat.h"
#include "engine/SavedDataKept.h"
#include "engine/SavedDataIdentity.h"
#include "engine/SavedDataOwner.h"
#include "engine/SetSavedDataAside.h"
#include "engine/TemporaryFileStore.h"
#include "engine/RunEndNotice.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

constexpr const char* kCalibrationFound = "A temporary calibration data file from an incomplete upgrade was found.\n";
constexpr const char* kMatrixFound =
    "A temporary instrument transformation data file from an incomplete upgrade was found.\n";
// Files of other instruments set aside in one offer, at most, before the run goes on without.
constexpr int kMaxOfferRounds = 8;
constexpr const char* kUseQuestion =
    "\nUse this data?\n    Yes if an upgrade just failed.\n    No  for a file with old data.\n";

struct SavedDataKind {
    const std::string& strPath;
    bool bMatrix;          // the transformation matrix file; else the calibration backup file
    const char* pszName;   // what the file is called in messages
    std::string (*pfnQuestion)(const std::string& strOwnerLine);
    bool (*pfnUsable)(int32_t nOwnerSerial, std::string& strReason);
};

bool CalibrationUsable(int32_t nOwnerSerial, std::string& strReason)
{
    std::vector<CalibrationRecord> records;
    if (!ReadCalibrationBackup(records, strReason)) return false;
    if (records.empty()) {
        strReason = "it holds no parameter block";
        return false;
    }
    // The Serial Number block inside the backup, the owner file and the instrument must name
    // one instrument (a file without its owner file is judged by the block alone).
    const std::optional<int32_t> nInside = SerialNumberInBackup(records);
    if (nInside && nOwnerSerial >= 0 && *nInside != nOwnerSerial) {
        strReason = "its owner file names the instrument with serial number " + std::to_string(nOwnerSerial) +
                    ", but the Serial Number block inside it names " + std::to_string(*nInside);
        return false;
    }
    const int32_t nInstrument = TheApp().m_nSerialNumber;
    if (nInside && nInstrument >= 0 && *nInside != nInstrument) {
        strReason = "the Serial Number block inside it names the instrument with serial number " +
                    std::to_string(*nInside) + ", not this one (serial number " + std::to_string(nInstrument) + ")";
        return false;
    }
    return true;
}

bool MatrixUsable(int32_t, std::string& strReason)
{
    CFirmliftApp& app = TheApp();
    std::vector<uint8_t> bytes;
    std::vector<std::string> lines;
    return ReadTemporaryFile(app.m_xformFile, app.m_strXformFilePath, kMaxMatrixFileBytes, bytes, strReason) &&
           ParseMatrixFile(std::string(bytes.begin(), bytes.end()), lines, strReason);
}

// Ends the run before anything is changed in the instrument, the file left where it is.
[[noreturn]] void EndLeavingFile(const std::string& strText)
{
    CUserInterface& ui = CRuntime::UserInterface();
    ui.ShowError(strText + "\nNothing has been changed in the instrument and the file is left as it is.");
    NoteRunEnd(EXIT_FAILED);
    ui.EndProcess(EXIT_FAILED);
    std::abort();   // should a user interface return from EndProcess, never go on
}

// Moves the file aside; a file that cannot be moved must not be overwritten by what follows,
// so the run ends there with the file where it is.
std::string SetAsideOrEnd(const SavedDataKind& kind, SetAsideKind eKind, int32_t nSerialNumber)
{
    std::string strNewPath;
    std::string strReason;
    if (SetSavedDataAside(kind.strPath, eKind, nSerialNumber, strNewPath, strReason)) {
        TheApp().m_runRecord.setAsidePaths.push_back(strNewPath);
        return strNewPath;
    }
    EndLeavingFile(std::string("The ") + kind.pszName + " " + kind.strPath + " cannot be moved aside: " + strReason + ".");
}

SavedDataOffer Offer(const SavedDataKind& kind, OwnBackup eOwnBackup)
{
    CFirmliftApp& app = TheApp();
    CUserInterface& ui = CRuntime::UserInterface();
    // Each round sets one file aside or decides; a file of another instrument makes room for
    // this instrument's own, which may have been set aside while that one was upgraded.
    for (int nRound = 0; nRound < kMaxOfferRounds; ++nRound) {
        if (kind.strPath.empty()) return SAVED_DATA_NONE;

        // 0. Something under the name that must neither be read nor replaced.
        std::string strReason;
        const SavedNameState eState = SavedDataNameState(kind.strPath, strReason);
        if (eState == SAVED_NAME_FREE) return SAVED_DATA_NONE;
        if (eState == SAVED_NAME_BLOCKED) {
            EndLeavingFile(std::string("The ") + kind.pszName + " " + kind.strPath + " cannot be used: " + strReason +
                           ".\nIt may hold the calibration of an instrument whose upgrade did not finish. Make it a file "
                           "of yours that you can read (or move it elsewhere, keeping it), then run Firmlift again.");
        }

        // Nothing is offered to an instrument that cannot tell its serial number. Where the run
        // is about to write its own data under the name, the file makes room (under its owner's
        // name when it has one, where a run with that instrument finds it); otherwise it stays.
        const SavedDataOwner owner = ReadSavedDataOwner(kind.strPath);
        if (app.m_nSerialNumber < 0) {
            if (eOwnBackup == OWN_BACKUP_NONE) return SAVED_DATA_NONE;
            const std::string strNewPath = owner.KnowsSerial() ? SetAsideOrEnd(kind, SET_ASIDE_FOREIGN, owner.nSerialNumber)
                                                               : SetAsideOrEnd(kind, SET_ASIDE_KEPT, -1);
            ui.ShowInformation(std::string("The ") + kind.pszName + " " + kind.strPath + " left by an earlier upgrade " +
                               "is not used: this instrument did not tell its serial number, so the file cannot be " +
                               "told to be its own.\nIt is kept as " + strNewPath + ".");
            return SAVED_DATA_NONE;
        }

        // 1. Another instrument's data.
        if (owner.KnowsSerial() && owner.nSerialNumber != app.m_nSerialNumber) {
            const std::string strNewPath = SetAsideOrEnd(kind, SET_ASIDE_FOREIGN, owner.nSerialNumber);
            ui.ShowInformation(
                ForeignDataKeptText(kind.pszName, kind.strPath, owner.nSerialNumber, app.m_nSerialNumber, strNewPath));
            ClaimSetAsideData(kind.strPath, app.m_nSerialNumber);
            continue;
        }

        // 2. Data that cannot be used, or whose two records of their owner disagree.
        if (!kind.pfnUsable(owner.nSerialNumber, strReason)) {
            const std::string strNewPath = SetAsideOrEnd(kind, SET_ASIDE_KEPT, -1);
            ui.ShowError(std::string("The ") + kind.pszName + " " + kind.strPath +
                         " left by an earlier upgrade cannot be used: " + strReason + ".\nIt is kept as " +
                         strNewPath + " and the upgrade goes on without it.");
            return SAVED_DATA_NONE;
        }

        // 3. Data of an instrument that was not recorded: only a person may judge them, and only
        //    where the run cannot read the instrument's own.
        if (!owner.KnowsSerial() && (eOwnBackup == OWN_BACKUP_POSSIBLE || ui.IsUnattended())) {
            const std::string strNewPath = SetAsideOrEnd(kind, SET_ASIDE_KEPT, -1);
            ui.ShowInformation(std::string("The ") + kind.pszName + " " + kind.strPath +
                               " was left by an earlier version of Firmlift, which did not record the instrument it "
                               "belongs to, so it is not used " +
                               (eOwnBackup == OWN_BACKUP_POSSIBLE ? "in place of this instrument's own data"
                                                                  : "without a person to judge it") +
                               ".\nIt is kept as " + strNewPath + ".");
            return SAVED_DATA_NONE;
        }

        // 4. The user decides.
        switch (ui.AskAboutSavedData(kind.pfnQuestion(DescribeSavedDataOwner(owner)))) {
        case ANSWER_YES: return SAVED_DATA_USE;
        case ANSWER_NO: {
            const std::string strNewPath = SetAsideOrEnd(kind, SET_ASIDE_KEPT, -1);
            // Declined data stay found: a copy in the archive of the instrument they name.
            std::string strNotArchived;
            const std::string strEntry = KeepSetAsideInArchive(strNewPath, kind.bMatrix, owner, app.m_strPortName, strNotArchived);
            ui.SetActivityText(ui.GetActivityText() +
                               SetAsideKeptText(kind.pszName, strNewPath, owner.nSerialNumber, strEntry, strNotArchived));
            return SAVED_DATA_NONE;
        }
        case ANSWER_NONE: EndRunKeepingSavedData(EXIT_CANCELLED);
        case ANSWER_UNDECIDED: EndRunKeepingSavedData(EXIT_DECISION_NEEDED);
        }
        EndRunKeepingSavedData(EXIT_CANCELLED);
    }
    return SAVED_DATA_NONE;
}

} // namespace

std::string LeftOverCalibrationQuestion(const std::string& strOwnerLine)
{
    return kCalibrationFound + strOwnerLine + "\n" + kUseQuestion;
}

std::string LeftOverMatrixQuestion(const std::string& strOwnerLine)
{
    return kMatrixFound + strOwnerLine + "\n" + kUseQuestion;
}

SavedDataOffer OfferLeftOverCalibration(OwnBackup eOwnBackup)
{
    const SavedDataKind kind{TheApp().m_strCalFilePath, false, "calibration backup file", LeftOverCalibrationQuestion,
                             CalibrationUsable};
    return Offer(kind, eOwnBackup);
}

SavedDataOffer OfferLeftOverMatrix(OwnBackup eOwnBackup)
{
    const SavedDataKind kind{TheApp().m_strXformFilePath, true, "transformation matrix file", LeftOverMatrixQuestion,
                             MatrixUsable};
    return Offer(kind, eOwnBackup);
}

void EndRunKeepingSavedData(int nExitStatus)
{
    CUserInterface& ui = CRuntime::UserInterface();
    ui.ShowInformation("The upgrade was stopped.\n" + SavedDataKeptText());
    NoteRunEnd(nExitStatus);
    ui.EndProcess(nExitStatus);
    std::abort();   // should a user interface return from EndProcess, never go on
}
