#include "identification/ReadTransformMatrix.h"

#include <cstring>

#include "session/CFirmliftApp.h"
#include "dialogue/InstrumentPrompt.h"
#include "identification/CBoundedLineReader.h"
#include "identification/ListingScan.h"
#include "serial/CSerial.h"

namespace {

constexpr const char* kMatrixListingCommand = "PS3\n";
constexpr const char* kMatrixIntroduction = "Q14";   // the line that introduces the matrix rows
constexpr int kMatrixLineSize = 512;                 // line buffer of the listing
constexpr size_t kValuesColumn = 40;                 // the integers of a row begin at column 41
constexpr const char* kRowPattern = "%d %d %d %d";
// The "PS3" listing holds about 16 lines before the matrix; more than this many lines, or a
// listing that takes longer than this, is an instrument that does not list its matrix.
constexpr int kMaxMatrixListingLines = 40 + kMatrixRowCount;
constexpr uint32_t kMatrixListingTimeLimitMs = 30000;

} // namespace

bool ReadTransformMatrix(CSerial& serial, TransformMatrix& rows)
{
    serial.WriteString(kMatrixListingCommand);
    CBoundedLineReader reader(serial, kMaxMatrixListingLines, kMatrixListingTimeLimitMs);
    char szLine[kMatrixLineSize];

    // The rows follow the line that holds "Q14"; that line itself is not used.
    bool bIntroduced = false;
    while (!bIntroduced && reader.ReadLine(szLine, kMatrixLineSize)) bIntroduced = std::strstr(szLine, kMatrixIntroduction) != nullptr;
    if (!bIntroduced) return false;

    // Each row as received (not compacted), its four integers from column 41 on. An empty
    // line (a blank line between the heading and the rows) holds no row and is passed over.
    for (auto& row : rows) {
        bool bRead = reader.ReadLine(szLine, kMatrixLineSize);
        while (bRead && szLine[0] == '\0') bRead = reader.ReadLine(szLine, kMatrixLineSize);
        if (!bRead || std::strlen(szLine) <= kValuesColumn) return false;
        const ListingScan scan = ScanListingLine(szLine + kValuesColumn, kRowPattern, row, kMatrixColumnCount);
        if (scan.nFields != kMatrixColumnCount) return false;
    }

    // The rest of the listing up to its prompt, so that none of it is still on the line when
    // the next exchange wakes the instrument.
    serial.WaitForChar(kInstrumentPrompt, TheApp().CommTimeoutMs());
    return true;
}
