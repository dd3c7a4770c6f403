#include "identification/CaptureTransformMatrix.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/CFirmliftApp.h"
#include "identification/CBoundedLineReader.h"
#include "identification/ListingScan.h"
#include "identification/QuitRequested.h"
#include "platform/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

constexpr const char* kMatrixListingCommand = "PS3\n";
constexpr const char* kMatrixIntroduction = "Q14";   // the line that introduces the matrix rows
constexpr int kLineSize = 512;                       // line buffer of the listing
constexpr int kMatrixRows = 4;
constexpr int kMatrixColumns = 4;
constexpr size_t kValuesColumn = 40;                 // the integers of a row begin at column 41
constexpr const char* kRowPattern = "%d %d %d %d";
constexpr char kPrompt = '>';                        // ends the listing
constexpr const char* kFileRowFormat = "%8d %8d %8d %8d\n";
// The "PS3" listing holds about 16 lines before the matrix; more than this many lines, or a
// listing that takes longer than this, is an instrument that does not list its matrix.
constexpr int kMaxListingLines = 40 + kMatrixRows;
constexpr uint32_t kListingTimeLimitMs = 30000;

constexpr const char* kLeftOverQuestion =
    "A temporary instrument transformation data file from an incomplete upgrade was found.\n\n"
    "Use this data?\n    Yes if an upgrade just failed.\n    No  for a file with old data.\n";

using MatrixRows = int32_t[kMatrixRows][kMatrixColumns];

// 1. to 3. The matrix as the instrument lists it; false when a row cannot be read.
bool ReadMatrix(CSerial& serial, MatrixRows& rows)
{
    serial.WriteString(kMatrixListingCommand);
    CBoundedLineReader reader(serial, kMaxListingLines, kListingTimeLimitMs);
    char szLine[kLineSize];

    // The rows follow the line that holds "Q14"; that line itself is not used.
    bool bIntroduced = false;
    while (!bIntroduced && reader.ReadLine(szLine, kLineSize)) bIntroduced = std::strstr(szLine, kMatrixIntroduction) != nullptr;
    if (!bIntroduced) return false;

    // Each row as received (not compacted), its four integers from column 41 on. An empty
    // line (a blank line between the heading and the rows) holds no row and is passed over.
    for (auto& row : rows) {
        bool bRead = reader.ReadLine(szLine, kLineSize);
        while (bRead && szLine[0] == '\0') bRead = reader.ReadLine(szLine, kLineSize);
        if (!bRead || std::strlen(szLine) <= kValuesColumn) return false;
        const ListingScan scan = ScanListingLine(szLine + kValuesColumn, kRowPattern, row, kMatrixColumns);
        if (scan.nFields != kMatrixColumns) return false;
    }

    // The rest of the listing up to its prompt, so that none of it is still on the line when
    // the upgrade wakes the instrument for its first exchange.
    serial.WaitForChar(kPrompt, TheApp().CommTimeoutMs());
    return true;
}

// Whether an interrupted upgrade left a matrix file that can be read.
bool LeftOverFileExists(CFirmliftApp& app)
{
    if (!app.m_xformFile.Open(app.m_strXformFilePath, CQuorvaFile::kOpenPrivateReadShared)) return false;
    app.m_xformFile.Close();
    return true;
}

} // namespace

bool CaptureTransformMatrix()
{
    CFirmliftApp& app = TheApp();
    CQuorvaFile& file = app.m_xformFile;
    MatrixRows rows{};
    const bool bRead = ReadMatrix(app.m_serial, rows);
    // A quit request cut the listing short or came while it was read: no question, no file.
    if (QuitRequested()) return false;
    if (!bRead) {
        // The download resets the matrix of this family, and only this file brings it back:
        // without a matrix read now, a file an interrupted upgrade left is the only other
        // source, and only if the user takes it.
        return LeftOverFileExists(app) && CRuntime::UserInterface().AskYesNo(kLeftOverQuestion);
    }

    // 4. A file left by an interrupted upgrade holds the matrix of an instrument whose upgrade
    //    failed: the user decides whether it is kept (then the matrix just read is dropped).
    if (LeftOverFileExists(app)) {
        if (CRuntime::UserInterface().AskYesNo(kLeftOverQuestion)) return true;
        if (!CQuorvaFile::Remove(app.m_strXformFilePath)) return false;
    }

    // 5. The new file, one write per row.
    if (!file.Open(app.m_strXformFilePath, CQuorvaFile::kOpenPrivateCreateWrite)) return false;
    bool bWritten = true;
    for (const auto& row : rows) {
        char szRow[64];
        const int n = std::snprintf(szRow, sizeof szRow, kFileRowFormat, row[0], row[1], row[2], row[3]);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof szRow || !file.Write(szRow, static_cast<size_t>(n))) {
            bWritten = false;
            break;
        }
    }

    // 6.
    file.Close();
    return bWritten;
}
