#include <string>
#include <vector>

#include "session/CFirmliftApp.h"
#include "engine/EndWithError.h"
#include "engine/EnginePort.h"
#include "engine/InstrumentExchange.h"
#include "engine/MatrixFileFormat.h"
#include "engine/ReconnectAtSessionRate.h"
#include "engine/RestoreCalibration.h"
#include "engine/SavedDataKept.h"
#include "engine/TemporaryFileStore.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

// The matrix entry: "&V" asks for four rows, each answered with ":" but the last, which is
// answered with a question ("?") that "yes" confirms.
constexpr const char* kMatrixEntry = "&V\n";
constexpr char kRowPrompt = ':';
constexpr char kConfirmMatrixPrompt = '?';
constexpr const char* kConfirmMatrix = "yes\n";

} // namespace

void RestoreTransformMatrix(std::vector<std::string>* pRestoredLines)
{
    CFirmliftApp& app = TheApp();
    CUserInterface& ui = CRuntime::UserInterface();

    // 1. The heading of the restore.
    ui.SetActivityText("Restoring Transform Matrix to " + app.m_strUnit + "\n");

    // 2. The file, whole: only lines read from it are ever sent, and only a whole matrix.
    std::vector<uint8_t> bytes;
    std::vector<std::string> lines;
    std::string strReason;
    if (!ReadTemporaryFile(app.m_xformFile, app.m_strXformFilePath, kMaxMatrixFileBytes, bytes, strReason) ||
        !ParseMatrixFile(std::string(bytes.begin(), bytes.end()), lines, strReason)) {
        EndWithError("The transformation matrix file " + app.m_strXformFilePath + " cannot be used: " + strReason +
                     ".\nThe transformation matrix was not restored to the " + app.m_strUnit + ".\n" +
                     SavedDataKeptText());
    }

    // 3. The instrument at the session's rate.
    app.m_serial.Close();
    ReconnectAtSessionRate();

    // 4. and 5. The matrix entry, row by row. Every answer is awaited: a row the instrument did
    //    not take leaves it without its matrix, and the file must then stay for the next run.
    SendToInstrument(kMatrixEntry);
    bool bTaken = WaitForInstrument(kRowPrompt);
    for (size_t nRow = 0; bTaken && nRow < lines.size(); ++nRow) {
        SendToInstrument(lines[nRow]);
        bTaken = WaitForInstrument(nRow + 1 < lines.size() ? kRowPrompt : kConfirmMatrixPrompt);
    }

    // 6. and 7. Confirmed, then woken again.
    if (bTaken) {
        SendToInstrument(kConfirmMatrix);
        bTaken = WaitForInstrument(kInstrumentPrompt);
    }
    if (bTaken) {
        app.m_serial.SendBreak(kWakeUpBreakMs);
        bTaken = WaitForInstrument(kInstrumentPrompt);
    }
    if (!bTaken) {
        EndWithError("The " + app.m_strUnit + " did not answer while its transformation matrix was written.\n" +
                     "The matrix may not have been restored.\n" + SavedDataKeptText() +
                     "Please cycle the power of the " + app.m_strUnit + ", run Firmlift again and use the saved data.");
    }

    if (pRestoredLines != nullptr) *pRestoredLines = lines;

    // 8. and 9. The session's closing command; the file is closed already.
    app.SendClosingCommand();
    app.m_xformFile.Close();
}
