#include "engine/FindOwnSavedData.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "session/CFirmliftApp.h"
#include "engine/CCalibrationArchive.h"
#include "engine/CSavedDataFolderLock.h"
#include "engine/FindSavedData.h"
#include "engine/SavedDataIdentity.h"
#include "engine/SavedDataOwner.h"
#include "engine/SetSavedDataAside.h"
#include "engine/TemporaryFileStore.h"
#include "platform/Utf8Path.h"

namespace {

// The folders of a run of several ports that are looked into, at most: a bench, not a system.
constexpr size_t kMaxFoldersLooked = 256;

bool IsFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::directory;
}

// The folders of "ports" (links are never followed), sorted.
std::vector<std::string> PortFolders(const std::filesystem::path& ports, const std::filesystem::path& except)
{
    std::vector<std::string> folders;
    std::error_code error;
    std::filesystem::directory_iterator it(ports, error);
    for (; !error && it != std::filesystem::directory_iterator() && folders.size() < kMaxFoldersLooked;
         it.increment(error)) {
        if (IsFolder(it->path()) && it->path() != except) folders.push_back(Utf8FromPath(it->path()));
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::string PathIn(const std::string& strFolder, const std::string& strDataPath)
{
    return Utf8FromPath(PathFromUtf8(strFolder) / PathFromUtf8(strDataPath).filename());
}

// A file under the usual name in a folder whose owner file names the instrument.
bool IsOwnedBy(const std::string& strPath, int32_t nSerialNumber)
{
    const std::optional<SavedDataFile> file = FindWaitingSavedData(strPath);
    return file && file->owner.KnowsSerial() && file->owner.nSerialNumber == nSerialNumber;
}

// The instrument's own data for strDataPath's name in a folder: under the usual name (another
// folder only), else the newest set aside for it there. Empty when there are none.
std::string OwnDataIn(const std::string& strFolder, const std::string& strDataPath, int32_t nSerialNumber)
{
    const std::string strThere = PathIn(strFolder, strDataPath);
    if (strThere != strDataPath && IsOwnedBy(strThere, nSerialNumber)) return strThere;
    return NewestSetAsideOf(strThere, nSerialNumber);
}

// One data file of an archive entry under its usual name, with its owner file first.
bool WriteFromArchive(const std::string& strDataPath, const std::vector<uint8_t>& bytes, int32_t nSerialNumber)
{
    std::string strReason;
    CQuorvaFile file;
    return WriteSavedDataOwner(strDataPath, nSerialNumber, strReason) &&
           CreateTemporaryFile(file, PartialFilePath(strDataPath), strReason) &&
           CommitTemporaryFileAs(file, strDataPath, bytes, strReason);
}

// The newest entry of the instrument known good: a backup taken before a download, or a
// read-back found equal to what was saved.
bool NewestKnownGoodEntry(const CCalibrationArchive& archive, int32_t nSerialNumber, ArchiveEntry& entry)
{
    const std::vector<CheckedEntry> entries = archive.CheckEntries(nSerialNumber).entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->eStanding != STANDING_KNOWN_GOOD) continue;
        std::string strReason;
        ArchiveEntry candidate;
        if (!archive.ReadEntry(nSerialNumber, it->strName, candidate, strReason)) continue;
        if (candidate.nSerialNumber != nSerialNumber) continue;
        entry = std::move(candidate);
        return true;
    }
    return false;
}

bool NameIsFree(const std::string& strPath)
{
    std::string strReason;
    return SavedDataNameState(strPath, strReason) == SAVED_NAME_FREE;
}

} // namespace

std::vector<std::string> OtherSavedDataFolders(const std::string& strDataPath)
{
    const std::filesystem::path folder = PathFromUtf8(strDataPath).parent_path();
    // A port's own folder: the plain folder two levels up and the other ports beside it.
    if (folder.parent_path().filename() == kPortFoldersName) {
        std::vector<std::string> folders{Utf8FromPath(folder.parent_path().parent_path())};
        const std::vector<std::string> ports = PortFolders(folder.parent_path(), folder);
        folders.insert(folders.end(), ports.begin(), ports.end());
        return folders;
    }
    return PortFolders(folder / kPortFoldersName, std::filesystem::path());
}

std::string BringOwnSavedData(int32_t nSerialNumber, const CCalibrationArchive& archive, std::vector<std::string>& notes)
{
    CFirmliftApp& app = TheApp();
    // 0. Under the usual names: the instrument's own data stay where they are. Another
    //    instrument's make room, set aside under its serial number where it finds them again. A
    //    file whose instrument was not recorded stays unless the instrument's own data are found.
    std::vector<const std::string*> wanted;
    for (const std::string* pPath : {&app.m_strCalFilePath, &app.m_strXformFilePath}) {
        if (pPath->empty()) continue;
        const std::optional<SavedDataFile> file = FindWaitingSavedData(*pPath);
        if (file && file->owner.KnowsSerial() && file->owner.nSerialNumber == nSerialNumber) continue;
        if (file && file->owner.KnowsSerial()) {
            std::string strNewPath;
            std::string strReason;
            if (!SetSavedDataAside(*pPath, SET_ASIDE_FOREIGN, file->owner.nSerialNumber, strNewPath, strReason)) continue;
            app.m_runRecord.setAsidePaths.push_back(strNewPath);
            const bool bMatrix = pPath == &app.m_strXformFilePath;
            notes.push_back(ForeignDataKeptText(bMatrix ? "transformation matrix file" : "calibration backup file", *pPath,
                                                file->owner.nSerialNumber, nSerialNumber, strNewPath));
        }
        wanted.push_back(pPath);
    }
    if (wanted.empty()) return std::string();

    // Puts data found for the instrument under their usual name; a file of an unrecorded
    // instrument there makes room first (kept, never deleted).
    const auto place = [&](const std::string& strFrom, const std::string& strTo) {
        std::string strReason;
        if (!NameIsFree(strTo)) {
            std::string strNewPath;
            if (!SetSavedDataAside(strTo, SET_ASIDE_KEPT, -1, strNewPath, strReason)) return false;
            app.m_runRecord.setAsidePaths.push_back(strNewPath);
            notes.push_back("The file " + strTo + " was left by an earlier version of Firmlift, which did not record " +
                            "its instrument; this instrument's own data take its place, and it is kept as " +
                            strNewPath + ".");
        }
        return strFrom.empty() || MoveSavedData(strFrom, strTo, strReason);
    };

    // 1. Set aside in this folder while another instrument was upgraded.
    const std::string strHere = Utf8FromPath(PathFromUtf8(app.m_strCalFilePath).parent_path());
    bool bFound = false;
    for (const std::string* pPath : wanted) {
        const std::string strFrom = OwnDataIn(strHere, *pPath, nSerialNumber);
        if (!strFrom.empty()) bFound = place(strFrom, *pPath) || bFound;
    }
    if (bFound) return "set aside in " + strHere;

    // 2. Another folder of saved data: the first that holds any of them gives all it has. A
    //    folder another run holds is that run's to use and is not touched; the user is told.
    for (const std::string& strFolder : OtherSavedDataFolders(app.m_strCalFilePath)) {
        CSavedDataFolderLock lock;
        std::string strMessage;
        if (!lock.Take(strFolder, app.m_strPortName, static_cast<int64_t>(std::time(nullptr)), strMessage)) {
            notes.push_back("The folder " + strFolder + " was not looked into: " + strMessage);
            continue;
        }
        for (const std::string* pPath : wanted) {
            const std::string strFrom = OwnDataIn(strFolder, *pPath, nSerialNumber);
            if (!strFrom.empty()) bFound = place(strFrom, *pPath) || bFound;
        }
        if (bFound) return "moved from " + strFolder;
    }

    // 3. The archive's newest entry known good.
    ArchiveEntry entry;
    if (!NewestKnownGoodEntry(archive, nSerialNumber, entry)) return std::string();
    for (const std::string* pPath : wanted) {
        const bool bMatrix = pPath == &app.m_strXformFilePath;
        if (bMatrix ? !entry.bMatrix : !entry.bCalibration) continue;
        if (!place(std::string(), *pPath)) continue;
        const std::vector<uint8_t> bytes =
            bMatrix ? std::vector<uint8_t>(entry.strMatrix.begin(), entry.strMatrix.end()) : entry.calibration;
        bFound = WriteFromArchive(*pPath, bytes, nSerialNumber) || bFound;
    }
    return bFound ? "copied from the archive entry " + archive.InstrumentFolder(nSerialNumber) + "/" + entry.strName
                  : std::string();
}

std::vector<std::string> ListSavedDataOfAnyInstrument(const CCalibrationArchive* pArchive)
{
    CFirmliftApp& app = TheApp();
    std::vector<std::string> folders{Utf8FromPath(PathFromUtf8(app.m_strCalFilePath).parent_path())};
    const std::vector<std::string> others = OtherSavedDataFolders(app.m_strCalFilePath);
    folders.insert(folders.end(), others.begin(), others.end());

    std::vector<std::string> lines;
    for (const std::string& strFolder : folders) {
        for (const std::string* pPath : {&app.m_strCalFilePath, &app.m_strXformFilePath}) {
            const std::string strHere = PathIn(strFolder, *pPath);
            if (const std::optional<SavedDataFile> file = FindWaitingSavedData(strHere)) {
                lines.push_back(strHere + ": " + DescribeSavedDataOwner(file->owner));
            }
            for (const SavedDataFile& aside : FindSetAsideData(strHere, -1)) {
                lines.push_back(aside.strPath + ": " + DescribeSavedDataOwner(aside.owner));
            }
        }
    }
    if (pArchive != nullptr) {
        const ArchiveListing instruments = pArchive->ListInstruments();
        if (!instruments.names.empty()) {
            std::string strLine = pArchive->Folder() + ": the archive keeps the calibration of serial number";
            for (size_t i = 0; i < instruments.names.size(); ++i) strLine += (i == 0 ? " " : ", ") + instruments.names[i];
            lines.push_back(strLine);
        }
    }
    return lines;
}

std::vector<std::string> SavedDataNeedingDecision(bool bSetAsideToo, bool bEverywhere, const CCalibrationArchive& archive)
{
    if (bEverywhere) return ListSavedDataOfAnyInstrument(&archive);
    CFirmliftApp& app = TheApp();
    std::vector<std::string> lines;
    for (const std::string* pPath : {&app.m_strCalFilePath, &app.m_strXformFilePath}) {
        if (const std::optional<SavedDataFile> file = FindWaitingSavedData(*pPath)) {
            lines.push_back(*pPath + ": " + DescribeSavedDataOwner(file->owner));
        }
        if (!bSetAsideToo) continue;
        for (const SavedDataFile& aside : FindSetAsideData(*pPath, -1)) {
            lines.push_back(aside.strPath + ": " + DescribeSavedDataOwner(aside.owner));
        }
    }
    return lines;
}
