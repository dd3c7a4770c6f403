/*
 * Turns a file already set aside into an archive entry, and words the outcome for the user. The
 * copy goes through checks of owner and archive folder, then the read, then AddEntry; the first
 * that fails ends it with an empty name and a reason. The second function takes that name and
 * reason as its last two arguments, so the two results can be passed on unchanged.
 */
#include "engine/KeepSetAsideInArchive.h"

#include <vector>

#include "engine/ArchiveFolder.h"
#include "engine/CCalibrationArchive.h"
#include "engine/CalibrationBackupFormat.h"
#include "engine/MatrixFileFormat.h"
#include "engine/TemporaryFileStore.h"
#include "platform/CPlatformServices.h"
#include "session/CRuntime.h"

std::string KeepSetAsideInArchive(const std::string& strSetAsidePath, bool bMatrix, const SavedDataOwner& owner,
                                  const std::string& strPort, std::string& strReason)
{
    // 1. Only data that name their instrument have an instrument's folder to go into.
    if (!owner.KnowsSerial()) {
        strReason = "its owner file names no instrument";
        return std::string();
    }
    const CCalibrationArchive archive(ArchiveFolderPath());
    if (archive.Folder().empty()) {
        strReason = "the user's data folder is not known";
        return std::string();
    }

    // 2. The file as it lies now, read by the rules of the temporary files.
    std::vector<uint8_t> bytes;
    // A local file object, so the session's own file objects stay out of this read.
    CQuorvaFile file;
    // The size limit depends on the kind: a matrix file may have at most 4 * 99 = 396 bytes.
    if (!ReadTemporaryFile(file, strSetAsidePath, bMatrix ? kMaxMatrixFileBytes : kMaxBackupFileBytes, bytes, strReason)) {
        return std::string();
    }

    // 3. An entry of its own kind: when it was set aside, from where, and when it was saved.
    ArchiveEntry entry;
    entry.nSerialNumber = owner.nSerialNumber;
    // Without a platform the entry gets time 0 and is still archived.
    entry.nUtcSeconds = CRuntime::HasPlatform() ? CRuntime::Platform().GetUtcSeconds() : 0;
    entry.strKind = kEntryKindSetAside;
    entry.strPort = strPort;
    entry.strOutcome = "set aside as " + strSetAsidePath +
                       (owner.strSavedAt.empty() ? std::string() : ", saved " + owner.strSavedAt);
    if (bMatrix) {
        entry.bMatrix = true;
        entry.strMatrix.assign(bytes.begin(), bytes.end());
    } else {
        entry.bCalibration = true;
        // The bytes are moved, not copied, and must not be used after this.
        entry.calibration = std::move(bytes);
    }
    if (!archive.AddEntry(entry, strReason)) return std::string();
    // strName is not set above: the name returned is the one AddEntry leaves in the entry.
    return entry.strName;
}

std::string SetAsideKeptText(const std::string& strWhat, const std::string& strSetAsidePath, int32_t nSerialNumber,
                             const std::string& strEntry, const std::string& strNotArchived)
{
    std::string strText = "The " + strWhat + " was not used; it is kept as " + strSetAsidePath + ".\n";
    // An empty entry name means not archived, and only then is strNotArchived shown.
    if (strEntry.empty()) {
        return strText + "It is not in the calibration archive (" + strNotArchived + "); firmlift never deletes it.\n";
    }
    const std::string strSerial = std::to_string(nSerialNumber);
    return strText + "The calibration archive keeps it as the entry " + strEntry + " of serial number " + strSerial +
           " (firmlift --history " + strSerial + "). To write it back into that instrument:\n    firmlift --restore " +
           strSerial + " --entry " + strEntry + " --port PORT\n";
}
