#include "engine/CheckFirmwareImage.h"

#include <cstdio>
#include <string>

#include "engine/CImageReader.h"
#include "engine/SRecordLine.h"

namespace {

// Longest line the reader takes, before its line end.
constexpr size_t kLongestLine = CImageReader::kLineBufferSize - 2;

// A byte as two upper-case hexadecimal digits, as the image writes it.
std::string Hex2(unsigned nByte)
{
    char sz[3];
    std::snprintf(sz, sizeof sz, "%02X", nByte & 0xFFu);
    return sz;
}

// What is wrong with one line, as the message says it after "Line N: ".
std::string LineFaultText(const SRecordLineCheck& check)
{
    switch (check.eFault) {
    case SRECORD_OK:
        break;
    case SRECORD_NO_S:
        return "not an S-record line (it does not begin with \"S\")";
    case SRECORD_NO_COUNT:
        return "too short to hold a record type and a byte count";
    case SRECORD_NOT_HEX: {
        const unsigned char c = static_cast<unsigned char>(check.cFound);
        const std::string strFound = c >= 0x20 && c < 0x7F ? std::string(1, '\'').append(1, static_cast<char>(c)).append(1, '\'')
                                                           : std::string("byte ").append(Hex2(c));
        return "character " + std::to_string(check.nColumn + 1) + " (" + strFound + ") is not a hexadecimal digit";
    }
    case SRECORD_COUNT_MISMATCH:
        if (check.nCount == 0) return "byte count 00 leaves no room for the checksum";
        return "byte count " + Hex2(check.nCount) + " does not match the length of the line (" +
               std::to_string(check.nDigitsAfterCount) + " digits after it, " + std::to_string(2 * check.nCount) +
               " expected)";
    case SRECORD_CHECKSUM_MISMATCH:
        return "checksum " + Hex2(check.byLineChecksum) + " does not match its data (computed " +
               Hex2(check.byComputedChecksum) + ")";
    }
    return "not a good S-record line";
}

// Where the reader stopped and why, after the image was refused.
std::string ReadFaultText(const CImageReader& reader)
{
    const std::string strLine = "Line " + std::to_string(reader.LineNumber()) + ": ";
    switch (reader.LastFault()) {
    case CImageReader::READ_OK:
    case CImageReader::READ_END_OF_IMAGE:
        if (reader.LineNumber() == 0) return "It is empty.";
        return "It ends after line " + std::to_string(reader.LineNumber()) +
               " without an end record (S5, S8 or S9): it would be loaded only in part.";
    case CImageReader::READ_LINE_TOO_LONG:
        return strLine + "longer than " + std::to_string(kLongestLine) + " characters.";
    case CImageReader::READ_BAD_LINE:
        return strLine + LineFaultText(reader.LastLineCheck()) + ".";
    }
    return strLine + "cannot be read.";
}

} // namespace

FirmwareImageCheck CheckFirmwareImage(const std::string& strPath)
{
    FirmwareImageCheck result;
    const std::string strImage = "The firmware image " + strPath;

    // 1. The file: there, readable, and of a size an image can have.
    CImageReader reader;
    if (!reader.Open(strPath)) {
        result.strFault = strImage + " cannot be opened: it is missing, or it is not a file that can be read.";
        return result;
    }
    if (reader.Length() > CImageReader::kMaxImageBytes) {
        result.strFault = strImage + " is too large to be a firmware image (" + std::to_string(reader.Length()) +
                          " bytes; at most " + std::to_string(CImageReader::kMaxImageBytes) + ").";
        return result;
    }

    // 2. Every line up to the end record, as the download reads it.
    if (reader.CheckWholeImage() == CImageReader::IMAGE_VALID) {
        result.nRecords = reader.RecordsChecked();
    } else {
        result.strFault = strImage + " cannot be loaded.\n" + ReadFaultText(reader);
    }
    return result;
}
