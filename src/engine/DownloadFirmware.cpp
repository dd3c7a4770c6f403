#include "engine/DownloadFirmware.h"

#include <optional>

#include "session/CFirmliftApp.h"
#include "dialogue/BuildSerialParameterCommand.h"
#include "engine/CDownloadRecord.h"
#include "engine/CImageReader.h"
#include "engine/ClosingCommands.h"
#include "engine/DownloadMessages.h"
#include "engine/EndWithError.h"
#include "engine/EnterBootCode.h"
#include "engine/EnginePort.h"
#include "engine/SendRecords.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

// Moves the instrument to 9600 baud, no parity, one stop bit.
constexpr const char* kMoveTo9600 = "CB411\r";
constexpr const char* kCarriageReturnText = "\r";
// Starts the loader with the boot code itself in the image, or the application firmware only.
constexpr const char* kStartLoaderWithBootCode = "%\r";
constexpr const char* kStartLoader = "$\r";
// The loader answers its start with a line feed.
constexpr char kLoaderStarted = '\n';
// Carriage returns sent until the boot code shows its prompt at its new rate.
constexpr int kPromptAttempts = 5;

// A carriage return at a time until the prompt answers one, at most kPromptAttempts times.
void RaisePrompt()
{
    for (int i = 0; i < kPromptAttempts; ++i) {
        if (SendAndWaitForPrompt(kCarriageReturnText)) return;
    }
}

// Opens and checks the whole image; every refusal ends the program before the instrument is
// touched. Leaves the first record in record.
void PrepareImage(CImageReader& image, CDownloadRecord& record, const std::string& strPath)
{
    if (!image.Open(strPath)) {
        EndWithError(kOpenErrorBefore + strPath + kOpenErrorBetween + strPath + kOpenErrorAfter);
    }
    if (image.Length() > CImageReader::kMaxImageBytes) EndWithError(strPath + kImageTooLargeAfter);
    switch (image.CheckWholeImage()) {
    case CImageReader::IMAGE_VALID:
        break;
    case CImageReader::IMAGE_NO_SRECORDS:
        EndWithError(strPath + kNoSRecordsAfter);
    case CImageReader::IMAGE_INVALID_DATA:
        EndWithError(kInvalidDataMessage);
    }
    if (!image.ReadNextRecord(record)) EndWithError(strPath + kNoSRecordsAfter);
}

} // namespace

void DownloadFirmware(const std::string& strImagePath)
{
    CFirmliftApp& app = TheApp();
    CUserInterface& ui = CRuntime::UserInterface();
    const unsigned nTimeoutMs = app.CommTimeoutMs();

    // 1. to 3. The image, checked from its first line to its end record, and its first record.
    CImageReader image;
    CDownloadRecord record;
    PrepareImage(image, record, strImagePath);

    // 4. From here on an interruption leaves the instrument in its boot code.
    ui.SetActivityText(kActivityDownloading);

    // 5. and 6. Wake the instrument at the session's rate.
    ReopenEnginePort(app.m_nBaudRate);
    app.m_serial.SendBreak(kWakeUpBreakMs);
    if (app.m_serial.WaitForChar(kInstrumentPrompt, nTimeoutMs) != 1) EndWithError(kWakeupFailed);

    // 7. Move it to 9600 baud (no parity, one stop bit); the session follows it there. A session
    //    rate without a boot-code rate code cannot be given back to the instrument later, so the
    //    session stays at 9600 from now on, where the instrument keeps its rate.
    app.m_serial.WriteString(kMoveTo9600);
    RecordFixedLineSettings();
    const bool bMoved = app.m_serial.WaitForChar(kInstrumentPrompt, nTimeoutMs) == 1;
    if (!KnownBaudRateDigit(app.m_nBaudRate)) app.m_nBaudRate = kEngineBaseRate;
    if (!bMoved) EndWithError(kChangeTo9600Failed);

    // 8. and 9. Follow it to 9600 and make it keep that rate: after the download it starts there.
    ReopenEnginePort(kEngineBaseRate);
    if (!SendAndWaitForPrompt(kKeepSettings)) EndWithError(kSaveRateFailed);

    // 10. and 11. Into the boot code.
    app.m_serial.WriteString(kEnterBootCode);
    if (!SendAndWaitForPrompt(kCarriageReturnText)) EndWithError(kBootCodeEntryFailed);
    app.m_serial.FlushInput();

    // 12. to 15. The boot code takes the session's rate for the download; follow it there.
    const char szBootRate[] = {'B', *KnownBaudRateDigit(app.m_nBaudRate), '\r', '\0'};
    SendAndWaitForPrompt(szBootRate);
    ReopenEnginePort(app.m_nBaudRate);
    RaisePrompt();
    app.m_serial.FlushInput();

    // 16. to 19. Start the loader; it answers with a line feed, then a prompt.
    app.m_serial.WriteString(app.m_bLoadBootCode ? kStartLoaderWithBootCode : kStartLoader);
    app.m_serial.WaitForChar(kLoaderStarted, nTimeoutMs);
    app.m_serial.FlushInput();
    RaisePrompt();
    app.m_serial.FlushInput();

    // 20. Every record, stop and wait.
    SendRecords(image, record);

    // 21. The instrument starts its new firmware at 9600, where it keeps its rate.
    app.m_serial.Close();
    ui.ShowProgress(false);
}
