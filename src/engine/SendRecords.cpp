#include "engine/SendRecords.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "session/CFirmliftApp.h"
#include "engine/DownloadMessages.h"
#include "engine/DownloadRecordText.h"
#include "engine/EndWithError.h"
#include "engine/EnginePort.h"
#include "engine/ReadRecordResponse.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

// The progress bar takes 32-bit positions; images are far smaller (CImageReader::kMaxImageBytes).
uint32_t ProgressValue(uint64_t nBytes) { return static_cast<uint32_t>(std::min<uint64_t>(nBytes, UINT32_MAX)); }

void WriteRecord(const CDownloadRecord& record)
{
    // A write that the port refuses shows up as the boot code's silence.
    TheApp().m_serial.Write(record.Bytes(), static_cast<unsigned>(record.Size()));
}

// The boot code's answer to the record just written (the nNumber-th of the image); a refusal
// or silence ends the program, naming the record so that it can be found in the image.
void ExpectAcceptance(const CDownloadRecord& record, size_t nNumber)
{
    char szResponse[kRecordResponseBufferSize] = {};
    if (ReadRecordResponse(szResponse)) return;
    EndWithError(std::string(kInvalidResponseBefore) + szResponse + "\nat " + DownloadRecordText(record, nNumber) +
                 kInvalidResponseAfter);
}

} // namespace

void SendRecords(CImageReader& image, CDownloadRecord& record)
{
    CUserInterface& ui = CRuntime::UserInterface();
    const uint64_t nImageLength = image.Length();

    // 1. The progress bar counts bytes of the image.
    if (nImageLength != 0) ui.SetProgressRange(ProgressValue(nImageLength));
    ui.ShowProgress(true);

    // 2. Stop and wait: the next record is read and built while the boot code takes this one, so
    //    it is on the line as soon as the acceptance has come.
    //    The record on the line is kept apart from the next one being built, for the message
    //    that names it should the boot code refuse it.
    size_t nNumber = 1;
    CDownloadRecord sent;
    for (;; ++nNumber) {
        WriteRecord(record);
        sent = record;
        if (!image.ReadNextRecord(record)) EndWithError(kInvalidDataMessage);
        ui.SetProgressPos(ProgressValue(image.Position()));
        ExpectAcceptance(sent, nNumber);
        if (record.EndsDownload()) break;
    }

    // 3. The end record; the boot code then starts the new firmware and shows its prompt.
    WriteRecord(record);
    ExpectAcceptance(record, nNumber + 1);
    ui.SetProgressPos(ProgressValue(nImageLength));
    TheApp().m_serial.WaitForChar(kInstrumentPrompt, TheApp().CommTimeoutMs());
}
