/*
 * Reads the instrument back after an upgrade and collects, in words for the user, everything that
 * differs from what was written back. The checks run one after another over the session's serial
 * port and append to one shared list, so a failed check does not stop the later ones and an empty
 * list means that no check found a difference. Alongside the list, a second structure gathers the
 * values actually read, including those that differ. The block check runs last because it alone
 * leaves the command prompt for engineering mode, and it ends with a break that brings the prompt
 * back.
 */
#include "engine/VerifyRestoredData.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/VersionText.h"
#include "session/CFirmliftApp.h"
#include "engine/EnginePort.h"
#include "engine/EnterEngineeringMode.h"
#include "engine/InstrumentExchange.h"
#include "engine/NvramBlockTable.h"
#include "engine/ReadParameterBlocks.h"
#include "engine/SavedDataIdentity.h"
#include "identification/ListingScan.h"
#include "identification/MatrixFileText.h"
#include "identification/ReadSystemListing.h"
#include "identification/ReadTransformMatrix.h"

namespace {

constexpr const char* kMatrixText = "the transformation matrix";

// 1. The instrument runs the target firmware: its version as the system listing reports it.
//    Where saved data were written back, the listing must also name the instrument they were
//    saved from: a data set never passes its read-back in another instrument.
void CheckVersionAndOwner(bool bDataWritten, std::vector<std::string>& differences, ReadBackData& readBack)
{
    CFirmliftApp& app = TheApp();
    const std::string strTarget = VersionText(app.m_nVersionMajor, app.m_nVersionMinor);
    const SystemListingEntries entries = ReadSystemListing(app.m_serial);
    // A listing marked unreadable counts as not read even if a firmware line was found;
    // strFirmware then stays empty, while the serial number below is still checked.
    if (!entries.bFirmwareFound || entries.bUnreadable) {
        differences.push_back(std::string("the firmware version") + kNotReadBackMark);
    } else {
        readBack.strFirmware = VersionText(entries.nFirmwareMajor, entries.nFirmwareMinor);
        if (entries.nFirmwareMajor != app.m_nVersionMajor || entries.nFirmwareMinor != app.m_nVersionMinor) {
            differences.push_back("the firmware version (" + readBack.strFirmware + ", not " + strTarget + ")");
        }
    }
    // A negative m_nSerialNumber leaves nothing to compare with, so the owner check is skipped; 0
    // is still compared.
    if (!bDataWritten || app.m_nSerialNumber < 0) return;
    if (!entries.bSerialFound) {
        differences.push_back(std::string("the serial number") + kNotReadBackMark);
    } else if (entries.nSerialNumber != app.m_nSerialNumber) {
        differences.push_back("the serial number (" + std::to_string(entries.nSerialNumber) + ", not " +
                              std::to_string(app.m_nSerialNumber) + ", whose data were written back)");
    }
}

// 2. The matrix file holds the rows as the capture wrote them: four integers per line.
void CheckMatrix(const std::vector<std::string>& lines, std::vector<std::string>& differences, ReadBackData& readBack)
{
    TransformMatrix rows{};
    if (!ReadTransformMatrix(TheApp().m_serial, rows)) {
        differences.push_back(std::string(kMatrixText) + kNotReadBackMark);
        return;
    }
    // Set before the comparison, so the caller gets the matrix read even when it differs from the
    // saved one.
    readBack.bMatrix = true;
    readBack.strMatrix = MatrixFileText(rows);
    // Lines beyond kMatrixRowCount are not compared, which keeps rows[nRow] in range.
    for (size_t nRow = 0; nRow < lines.size() && nRow < static_cast<size_t>(kMatrixRowCount); ++nRow) {
        int32_t saved[kMatrixColumnCount] = {};
        const ListingScan scan = ScanListingLine(lines[nRow].c_str(), "%d %d %d %d", saved, kMatrixColumnCount);
        // A saved line with too few integers, or with one that overflows, counts as a difference
        // and not as "not read back": the instrument's matrix was read, but the saved text cannot
        // match it.
        if (scan.nFields != kMatrixColumnCount || scan.bOverflow) {
            differences.push_back(kMatrixText);
            return;
        }
        for (int nColumn = 0; nColumn < kMatrixColumnCount; ++nColumn) {
            // The first unequal value ends the check, so the matrix adds at most one entry however
            // many values differ.
            if (saved[nColumn] != rows[nRow][nColumn]) {
                differences.push_back(kMatrixText);
                return;
            }
        }
    }
}

// Returns the first record with this number, or null when there is none. The pointer leads into
// the caller's vector and is valid only while that vector is unchanged.
const CalibrationRecord* FindRecord(const std::vector<CalibrationRecord>& records, uint8_t nNumber)
{
    for (const CalibrationRecord& record : records) {
        if (record.nNumber == nNumber) return &record;
    }
    return nullptr;
}

// 3. Every block of the backup reads back from the instrument as it was saved.
void CheckBlocks(const std::vector<CalibrationRecord>& saved, std::vector<std::string>& differences,
                 ReadBackData& readBackData)
{
    CFirmliftApp& app = TheApp();
    const bool bNumbered = IsNumberedBlockBackup(saved);
    std::vector<uint8_t> file;
    // Each step runs only if the one before succeeded, so bRead ends false whether entering the
    // mode, reading or parsing failed. The sub-mode and the reading procedure must be chosen by
    // the same flag.
    bool bRead = EnterEngineeringMode(bNumbered ? kNumberedBlockSelector : kParameterMemorySelector);
    if (bRead) bRead = bNumbered ? ReadNumberedBlocks(file) : SearchParameterBlocks(file, false);
    std::vector<CalibrationRecord> readBack;
    std::string strReason;
    if (bRead) bRead = ParseCalibrationBackup(file, readBack, strReason);
    if (bRead) {
        readBackData.bBlocks = true;
        readBackData.blocks = file;
    }

    // Only saved blocks are looked up; a block that the instrument returns in addition adds no
    // entry.
    for (const CalibrationRecord& record : saved) {
        const NvramBlock* pBlock = FindNvramBlock(record.nNumber);
        const std::string strName = pBlock != nullptr ? pBlock->pszName : "block " + std::to_string(record.nNumber);
        const CalibrationRecord* pBack = FindRecord(readBack, record.nNumber);
        // bRead is tested first: after a failed read a block is usually missing from readBack too,
        // and would otherwise be reported as absent from the NVRAM.
        if (!bRead) differences.push_back(strName + kNotReadBackMark);
        else if (pBack == nullptr) differences.push_back(strName + " (not found in the NVRAM)");
        else if (pBack->data != record.data) differences.push_back(strName);
    }

    // Out of engineering mode: a break brings the instrument back to its command prompt.
    app.m_serial.SendBreak(kWakeUpBreakMs);
    // Reached after a failed read as well, so the instrument is not deliberately left in
    // engineering mode. The list of differences is already complete here.
    WaitForInstrument(kInstrumentPrompt);
}

} // namespace

bool IsNotReadBack(const std::string& strEntry)
{
    const std::string strMark = kNotReadBackMark;
    // The size test comes first because the subtraction would wrap around for an entry shorter
    // than the mark: "Beam Data" has 9 characters, the mark 28.
    return strEntry.size() >= strMark.size() && strEntry.compare(strEntry.size() - strMark.size(), strMark.size(), strMark) == 0;
}

bool IsNumberedBlockBackup(const std::vector<CalibrationRecord>& blocks)
{
    for (const CalibrationRecord& record : blocks) {
        const bool bFeature = record.nNumber == kFeatureDataBlock && record.data.size() == kFeatureDataBytes;
        const bool bSerial = record.nNumber == kSerialNumberBlock && record.data.size() == kSerialNumberBytes;
        // One block of another number or length makes the whole backup a tagged one.
        if (!bFeature && !bSerial) return false;
    }
    // An empty list passes the loop without a test, and must not count as numbered.
    return !blocks.empty();
}

std::vector<std::string> VerifyRestoredData(const RestoredData& restored, ReadBackData* pReadBack)
{
    std::vector<std::string> differences;
    ReadBackData readBack;
    CheckVersionAndOwner(restored.bBlocks || restored.bMatrix, differences, readBack);
    // Blocks that name another instrument in their Serial Number block are never its own,
    // however equal they read back.
    const std::optional<int32_t> nInside = restored.bBlocks ? SerialNumberInBackup(restored.blocks) : std::nullopt;
    const int32_t nInstrument = TheApp().m_nSerialNumber;
    // nInside is tested for presence, not for its value, so a stored 0 is compared too. Blocks
    // naming 1234 in instrument 5678 give an entry here even if CheckBlocks then finds every byte
    // equal.
    if (nInside && nInstrument >= 0 && *nInside != nInstrument) {
        differences.push_back("the Serial Number block (it names " + std::to_string(*nInside) + ", not " +
                              std::to_string(nInstrument) + ")");
    }
    if (restored.bMatrix) CheckMatrix(restored.matrixLines, differences, readBack);
    if (restored.bBlocks && !restored.blocks.empty()) CheckBlocks(restored.blocks, differences, readBack);
    // Replaces the caller's structure as a whole, so values from an earlier call do not survive in
    // it.
    if (pReadBack != nullptr) *pReadBack = std::move(readBack);
    return differences;
}
