#pragma once
// The firmware image reader: turns the S-record lines of the image into download records, one
// line per record, strictly in file order.
//
// After an S2 line the following line is read at once and must be a good line too (it waits in
// the line buffer for the next call), so the image's file position runs one line ahead during a
// run of S2 lines. Progress is measured in bytes of the file (Position after each record).
//
// Before anything is sent, CheckWholeImage reads the image the same way up to its end record and
// goes back to the start: a bad line in the middle would otherwise leave the instrument half
// loaded in its boot code. After a refusal, LastFault and LineNumber say why and where.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/CDownloadRecord.h"
#include "session/CQuorvaFile.h"
#include "engine/SRecordLine.h"

class CImageReader {
public:
    // The line buffer: at most 158 characters before the line feed, then the line feed and the
    // terminating zero. A longer line is refused, never cut.
    static constexpr size_t kLineBufferSize = 160;
    // The largest image taken: far above any instrument's program flash in S-record text, and
    // small enough for the 32-bit progress range.
    static constexpr uint64_t kMaxImageBytes = 64ull * 1024 * 1024;

    // What the check of the whole image found.
    enum ImageCheck {
        IMAGE_VALID,          // every record up to the end record is good
        IMAGE_NO_SRECORDS,    // the first record cannot be read: not an S-record image
        IMAGE_INVALID_DATA,   // a later line is bad, or the image ends before its end record
    };

    // Why the last ReadNextRecord gave no record.
    enum ReadFault {
        READ_OK,
        READ_END_OF_IMAGE,    // the image ended where a line was due (or could not be read on)
        READ_LINE_TOO_LONG,   // the line does not fit the line buffer
        READ_BAD_LINE,        // the line is not a good S-record line: LastLineCheck says why
    };

    // Opens the image read-only and exclusive; false when it cannot be opened.
    bool Open(const std::string& strPath);
    void Close() { m_file.Close(); }

    // The length taken when the image was opened, and the current file position.
    uint64_t Length() const { return m_file.GetLength(); }
    uint64_t Position() const { return m_nPosition; }

    // Reads every record from the first line up to the first record of type 5, 8 or 9 (what
    // follows is never sent and is not read), then goes back to the start of the image.
    // RecordsChecked is then the number of records the download sends.
    ImageCheck CheckWholeImage();
    size_t RecordsChecked() const { return m_nRecordsChecked; }

    // Fills record from the next line. False when that line, or the line read ahead after an S2
    // line, is missing (the image ended), too long or not a good S-record line; a line whose own
    // checksum does not match its data is not good, and gives no record.
    bool ReadNextRecord(CDownloadRecord& record);

    // After ReadNextRecord gave no record: why, and for a bad line what is wrong with it.
    ReadFault LastFault() const { return m_eLastFault; }
    const SRecordLineCheck& LastLineCheck() const { return m_lastLineCheck; }
    // Lines read from the start of the image (1 for the first line). After a refusal, the line
    // at fault; at the end of the image, the last line there is (0 for an empty image).
    size_t LineNumber() const { return m_nLineNumber; }

private:
    // Reads the next line into m_szLine; false at the end of the image or for a line that does
    // not fit the buffer (LastFault says which).
    bool ReadLine();
    // Builds record from the line in m_szLine; false for a bad line (LastLineCheck says why).
    bool ParseLine(CDownloadRecord& record);
    // Goes back to the start of the image with no line pending.
    bool Rewind();

    CQuorvaFile m_file;
    char m_szLine[kLineBufferSize] = {};
    size_t m_nLineLength = 0;
    bool m_bLinePending = false;
    size_t m_nLineNumber = 0;
    size_t m_nRecordsChecked = 0;
    ReadFault m_eLastFault = READ_OK;
    SRecordLineCheck m_lastLineCheck;
    // Bytes read from the start: the file position, kept here rather than asked of the system
    // twice per record. Reading stops at the length taken at opening, so a file that grows
    // while it is read is not followed.
    uint64_t m_nPosition = 0;
};
