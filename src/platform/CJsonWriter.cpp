/*
 * Appends each JSON token straight to one string, so nothing written can be changed later. Values,
 * keys and opening brackets first pass through Separate, which decides on the comma from a stack
 * with one flag per open container and from a flag saying that a key has just been written. Keys
 * and strings also go through Quoted, which escapes them and replaces malformed UTF-8.
 */
#include "platform/CJsonWriter.h"

#include <cstdio>

namespace {

// U+FFFD, the replacement character, in UTF-8: stands for a byte that does not form UTF-8.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of the text (2 to 4), or 0 when
// it is none: overlong forms, surrogates and code points above U+10FFFF are refused.
size_t Utf8SequenceLength(std::string_view strText)
{
    // The text must not be empty, since its first byte is read unchecked. The cast keeps bytes
    // from 0x80 up from turning negative where char is signed.
    const auto at = [&](size_t i) { return static_cast<unsigned char>(strText[i]); };
    const unsigned char c = at(0);
    size_t nLength = 0;
    unsigned char nLow = 0x80;    // the range of the second byte
    unsigned char nHigh = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms.
    if (c >= 0xC2 && c <= 0xDF) {
        nLength = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        nLength = 3;
        if (c == 0xE0) nLow = 0xA0;    // no overlong three-byte forms
        if (c == 0xED) nHigh = 0x9F;   // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        nLength = 4;
        if (c == 0xF0) nLow = 0x90;    // no overlong four-byte forms
        if (c == 0xF4) nHigh = 0x8F;   // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The size test comes first so that at(1) and the loop below stay inside the text.
    if (strText.size() < nLength || at(1) < nLow || at(1) > nHigh) return 0;
    for (size_t i = 2; i < nLength; ++i) {
        if (!IsContinuation(at(i))) return 0;
    }
    return nLength;
}

} // namespace

std::string CJsonWriter::Quoted(std::string_view strValue)
{
    std::string strOut = "\"";
    for (size_t i = 0; i < strValue.size();) {
        const unsigned char c = static_cast<unsigned char>(strValue[i]);
        if (c >= 0x80) {
            const size_t nLength = Utf8SequenceLength(strValue.substr(i));
            if (nLength == 0) {
                strOut += kReplacement;
                // Only one byte is skipped, so decoding resumes at the next one: E2 82 followed by
                // 'A' gives two replacement characters and then the 'A'.
                ++i;
            } else {
                strOut.append(strValue.substr(i, nLength));
                i += nLength;
            }
            continue;
        }
        ++i;
        switch (c) {
        case '"': strOut += "\\\""; break;
        case '\\': strOut += "\\\\"; break;
        case '\b': strOut += "\\b"; break;
        case '\f': strOut += "\\f"; break;
        case '\n': strOut += "\\n"; break;
        case '\r': strOut += "\\r"; break;
        case '\t': strOut += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char szEscape[8];
                std::snprintf(szEscape, sizeof szEscape, "\\u%04x", c);
                strOut += szEscape;
            } else {
                strOut += static_cast<char>(c);
            }
        }
    }
    return strOut + "\"";
}

// A value after a key returns early because Key has already placed the comma and marked the
// container. Writing a:1 and then b:2 in an object gives {"a":1,"b":2}. At top level the stack is
// empty and no comma is written.
void CJsonWriter::Separate()
{
    if (m_bAfterKey) {
        m_bAfterKey = false;
        return;
    }
    if (m_hasElements.empty()) return;
    if (m_hasElements.back()) m_strText += ',';
    m_hasElements.back() = true;
}

CJsonWriter& CJsonWriter::BeginObject()
{
    Separate();
    m_strText += '{';
    // Pushed after Separate, which has to judge and mark the enclosing container, not the new one.
    m_hasElements.push_back(false);
    return *this;
}

CJsonWriter& CJsonWriter::EndObject()
{
    m_strText += '}';
    // An End without a Begin still writes its bracket, but pop_back on an empty vector would be
    // undefined.
    if (!m_hasElements.empty()) m_hasElements.pop_back();
    return *this;
}

CJsonWriter& CJsonWriter::BeginArray()
{
    Separate();
    m_strText += '[';
    m_hasElements.push_back(false);
    return *this;
}

CJsonWriter& CJsonWriter::EndArray()
{
    m_strText += ']';
    if (!m_hasElements.empty()) m_hasElements.pop_back();
    return *this;
}

CJsonWriter& CJsonWriter::Key(std::string_view strKey)
{
    Separate();
    m_strText += Quoted(strKey);
    m_strText += ':';
    // Set last, because Separate would clear it.
    m_bAfterKey = true;
    return *this;
}

CJsonWriter& CJsonWriter::String(std::string_view strValue)
{
    Separate();
    m_strText += Quoted(strValue);
    return *this;
}

CJsonWriter& CJsonWriter::Integer(int64_t nValue)
{
    Separate();
    m_strText += std::to_string(nValue);
    return *this;
}

CJsonWriter& CJsonWriter::Bool(bool bValue)
{
    Separate();
    m_strText += bValue ? "true" : "false";
    return *this;
}

CJsonWriter& CJsonWriter::Null()
{
    Separate();
    m_strText += "null";
    return *this;
}
