#include "engine/OfferSavedData.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "session/CFirmliftApp.h"
#include "engine/KeepSetAsideInArchive.h"
#include "engine/LeftOverCalibration.h"
#include "engine/MatrixFileFormat.h"
#include "engine/SavedDataKept.h"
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
    bool (*pfnUsable)(std::string& strReason);
};

bool CalibrationUsable(std::string& strReason)
{
    std::vector<CalibrationRecord> records;
    if (!ReadCalibrationBackup(records, strReason)) return false;
    if (!records.empty()) return true;
    strReason = "it holds no parameter block";
    return false;
}

bool MatrixUsable(std::string& strReason)
{
    CFirmliftApp& app = TheApp();
    std::vector<uint8_t> bytes;
    std::vector<std::string> lines;
    return ReadTemporaryFile(app.m_xformFile, app.m_strXformFilePath, kMaxMatrixFileBytes, bytes, strReason) &&
           ParseMatrixFile(std::string(bytes.begin(), bytes.end()), lines, strReason);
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
    CUserInterface& ui = CRuntime::UserInterface();
    ui.ShowError(std::string("The ") + kind.pszName + " " + kind.strPath + " cannot be moved aside: " + strReason +
                 ".\nNothing has been changed in the instrument and the file is left as it is.");
    NoteRunEnd(EXIT_FAILED);
    ui.EndProcess(EXIT_FAILED);
    std::abort();   // should a user interface return from EndProcess, never go on
}

SavedDataOffer Offer(const SavedDataKind& kind)
{
    CFirmliftApp& app = TheApp();
    CUserInterface& ui = CRuntime::UserInterface();
    CQuorvaFile probe;
    // Each round sets one file aside or decides; a file of another instrument makes room for
    // this instrument's own, which may have been set aside while that one was upgraded.
    for (int nRound = 0; nRound < kMaxOfferRounds; ++nRound) {
        if (kind.strPath.empty() || !TemporaryFileExists(probe, kind.strPath)) return SAVED_DATA_NONE;

        // 1. Another instrument's data.
        const SavedDataOwner owner = ReadSavedDataOwner(kind.strPath);
        if (owner.KnowsSerial() && app.m_nSerialNumber >= 0 && owner.nSerialNumber != app.m_nSerialNumber) {
            const std::string strNewPath = SetAsideOrEnd(kind, SET_ASIDE_FOREIGN, owner.nSerialNumber);
            ui.ShowInformation(std::string("The ") + kind.pszName + " " + kind.strPath +
                               " holds the data of the instrument with serial number " +
                               std::to_string(owner.nSerialNumber) + ", not of this one (serial number " +
                               std::to_string(app.m_nSerialNumber) + ").\nIt is not used here and is kept as " +
                               strNewPath + ", where an upgrade of its own instrument finds it.");
            ClaimSetAsideData(kind.strPath, app.m_nSerialNumber);
            continue;
        }

        // 2. Data that cannot be used.
        std::string strReason;
        if (!kind.pfnUsable(strReason)) {
            const std::string strNewPath = SetAsideOrEnd(kind, SET_ASIDE_KEPT, -1);
            ui.ShowError(std::string("The ") + kind.pszName + " " + kind.strPath +
                         " left by an earlier upgrade cannot be used: " + strReason + ".\nIt is kept as " +
                         strNewPath + " and the upgrade goes on without it.");
            return SAVED_DATA_NONE;
        }

        // 3. The user decides. Data declined for an instrument that cannot tell its serial
        //    number stay where their own instrument finds them.
        switch (ui.AskAboutSavedData(kind.pfnQuestion(DescribeSavedDataOwner(owner)))) {
        case ANSWER_YES: return SAVED_DATA_USE;
        case ANSWER_NO: {
            const bool bOwnersOwn = owner.KnowsSerial() && app.m_nSerialNumber < 0;
            const std::string strNewPath = bOwnersOwn ? SetAsideOrEnd(kind, SET_ASIDE_FOREIGN, owner.nSerialNumber)
                                                      : SetAsideOrEnd(kind, SET_ASIDE_KEPT, -1);
            // Declined data stay found: a copy in the archive of the instrument they name.
            std::string strNotArchived;
            const std::string strEntry = KeepSetAsideInArchive(strNewPath, kind.bMatrix, owner, app.m_strPortName, strNotArchived);
            ui.SetActivityText(ui.GetActivityText() +
                               SetAsideKeptText(kind.pszName, strNewPath, owner.nSerialNumber, strEntry, strNotArchived));
            return SAVED_DATA_NONE;
        }
        case ANSWER_NONE: break;
        }
        EndRunKeepingSavedData();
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

SavedDataOffer OfferLeftOverCalibration()
{
    const SavedDataKind kind{TheApp().m_strCalFilePath, false, "calibration backup file", LeftOverCalibrationQuestion,
                             CalibrationUsable};
    return Offer(kind);
}

SavedDataOffer OfferLeftOverMatrix()
{
    const SavedDataKind kind{TheApp().m_strXformFilePath, true, "transformation matrix file", LeftOverMatrixQuestion,
                             MatrixUsable};
    return Offer(kind);
}

void EndRunKeepingSavedData()
{
    CUserInterface& ui = CRuntime::UserInterface();
    ui.ShowInformation("The upgrade was stopped.\n" + SavedDataKeptText());
    NoteRunEnd(EXIT_CANCELLED);
    ui.EndProcess(EXIT_CANCELLED);
    std::abort();   // should a user interface return from EndProcess, never go on
}
