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
        if (IsFolder(it->path()) && it->path() != except) folders.push_back(it->path().string());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::string PathIn(const std::string& strFolder, const std::string& strDataPath)
{
    return (std::filesystem::path(strFolder) / std::filesystem::path(strDataPath).filename()).string();
}

// A file under the usual name in another folder whose owner file names the instrument.
bool IsOwnedBy(const std::string& strPath, int32_t nSerialNumber)
{
    const std::optional<SavedDataFile> file = FindWaitingSavedData(strPath);
    return file && file->owner.KnowsSerial() && file->owner.nSerialNumber == nSerialNumber;
}

// One data file of the instrument from another folder to this run's usual name.
bool BringFromFolder(const std::string& strFolder, const std::string& strDataPath, int32_t nSerialNumber)
{
    const std::string strThere = PathIn(strFolder, strDataPath);
    std::string strReason;
    if (IsOwnedBy(strThere, nSerialNumber) && MoveSavedData(strThere, strDataPath, strReason)) return true;
    return ClaimSetAsideDataFrom(strThere, strDataPath, nSerialNumber);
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
    const std::filesystem::path folder = std::filesystem::path(strDataPath).parent_path();
    // A port's own folder: the plain folder two levels up and the other ports beside it.
    if (folder.parent_path().filename() == kPortFoldersName) {
        std::vector<std::string> folders{folder.parent_path().parent_path().string()};
        const std::vector<std::string> ports = PortFolders(folder.parent_path(), folder);
        folders.insert(folders.end(), ports.begin(), ports.end());
        return folders;
    }
    return PortFolders(folder / kPortFoldersName, std::filesystem::path());
}

std::string BringOwnSavedData(int32_t nSerialNumber, const CCalibrationArchive& archive, std::vector<std::string>& notes)
{
    CFirmliftApp& app = TheApp();
    const std::string* const paths[] = {&app.m_strCalFilePath, &app.m_strXformFilePath};
    for (const std::string* pPath : paths) {
        if (!pPath->empty() && !NameIsFree(*pPath)) return std::string();
    }

    // 1. Set aside in this folder while another instrument was upgraded.
    bool bFound = false;
    for (const std::string* pPath : paths) bFound = ClaimSetAsideData(*pPath, nSerialNumber) || bFound;
    if (bFound) return "set aside in " + std::filesystem::path(app.m_strCalFilePath).parent_path().string();

    // 2. Another folder of saved data: the first that holds any of them gives all it has. A
    //    folder another run holds is that run's to use and is not touched; the user is told.
    for (const std::string& strFolder : OtherSavedDataFolders(app.m_strCalFilePath)) {
        CSavedDataFolderLock lock;
        std::string strMessage;
        if (!lock.Take(strFolder, app.m_strPortName, static_cast<int64_t>(std::time(nullptr)), strMessage)) {
            notes.push_back("The folder " + strFolder + " was not looked into: " + strMessage);
            continue;
        }
        for (const std::string* pPath : paths) bFound = BringFromFolder(strFolder, *pPath, nSerialNumber) || bFound;
        if (bFound) return "moved from " + strFolder;
    }

    // 3. The archive's newest entry known good.
    ArchiveEntry entry;
    if (!NewestKnownGoodEntry(archive, nSerialNumber, entry)) return std::string();
    if (entry.bCalibration) bFound = WriteFromArchive(app.m_strCalFilePath, entry.calibration, nSerialNumber);
    if (entry.bMatrix) {
        bFound = WriteFromArchive(app.m_strXformFilePath, std::vector<uint8_t>(entry.strMatrix.begin(), entry.strMatrix.end()),
                                  nSerialNumber) || bFound;
    }
    return bFound ? "copied from the archive entry " + archive.InstrumentFolder(nSerialNumber) + "/" + entry.strName
                  : std::string();
}

std::vector<std::string> ListSavedDataOfAnyInstrument(const CCalibrationArchive* pArchive)
{
    CFirmliftApp& app = TheApp();
    std::vector<std::string> folders{std::filesystem::path(app.m_strCalFilePath).parent_path().string()};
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
