#include "engine/CImageReader.h"

#include <string_view>

#include "engine/SRecordLine.h"

namespace {

// An S2 line is followed by a look-ahead: the line after it must be good before it is sent.
constexpr int kLookAheadType = 2;

} // namespace

bool CImageReader::Open(const std::string& strPath)
{
    m_bLinePending = false;
    m_nLineLength = 0;
    m_nPosition = 0;
    m_nLineNumber = 0;
    m_eLastFault = READ_OK;
    return m_file.Open(strPath, CQuorvaFile::kOpenReadExclusive);
}

bool CImageReader::ReadLine()
{
    // The end of the image: the length taken at opening, or the real end of a file that shrank.
    m_eLastFault = READ_END_OF_IMAGE;
    if (m_nPosition >= Length()) return false;
    m_nLineLength = m_file.ReadTextLine(m_szLine, sizeof(m_szLine));
    m_nPosition += m_nLineLength;
    if (m_nLineLength == 0) return false;
    ++m_nLineNumber;
    // A full buffer without its line feed is a line longer than the buffer; one that does not
    // even begin with "S" is no S-record line at all (a binary file, say).
    if (m_nLineLength == kLineBufferSize - 1 && m_szLine[m_nLineLength - 1] != '\n') {
        if (m_szLine[0] == 'S') {
            m_eLastFault = READ_LINE_TOO_LONG;
            return false;
        }
        CDownloadRecord ignored;
        return ParseLine(ignored);
    }
    m_eLastFault = READ_OK;
    return true;
}

bool CImageReader::ParseLine(CDownloadRecord& record)
{
    m_lastLineCheck = ParseSRecordLine(std::string_view(m_szLine, m_nLineLength), record);
    m_eLastFault = m_lastLineCheck.IsGood() ? READ_OK : READ_BAD_LINE;
    return m_eLastFault == READ_OK;
}

bool CImageReader::ReadNextRecord(CDownloadRecord& record)
{
    // 1. The next line: the one read ahead, or a new one.
    if (m_bLinePending) {
        m_bLinePending = false;
    } else if (!ReadLine()) {
        return false;
    }

    // 2. and 3. The line must be a good S-record line, its own checksum included; the record is
    //    built from it.
    if (!ParseLine(record)) return false;

    // 4. After an S2 line the following line is read now and must be good as well; it is the
    //    one the next call uses.
    if (record.Type() == kLookAheadType) {
        CDownloadRecord lookAhead;
        if (!ReadLine() || !ParseLine(lookAhead)) return false;
        m_bLinePending = true;
    }
    return true;
}

bool CImageReader::Rewind()
{
    m_bLinePending = false;
    m_nLineLength = 0;
    m_nPosition = 0;
    m_nLineNumber = 0;
    return m_file.Seek(0, CQuorvaFile::SEEK_FROM_BEGIN) == 0;
}

CImageReader::ImageCheck CImageReader::CheckWholeImage()
{
    m_nRecordsChecked = 0;
    if (!Rewind()) {
        m_eLastFault = READ_END_OF_IMAGE;
        return IMAGE_NO_SRECORDS;
    }
    CDownloadRecord record;
    // The first record decides whether this is an S-record image at all.
    if (!ReadNextRecord(record)) return IMAGE_NO_SRECORDS;
    m_nRecordsChecked = 1;
    while (!record.EndsDownload()) {
        if (!ReadNextRecord(record)) return IMAGE_INVALID_DATA;
        ++m_nRecordsChecked;
    }
    if (Rewind()) return IMAGE_VALID;
    m_eLastFault = READ_END_OF_IMAGE;
    return IMAGE_INVALID_DATA;
}
