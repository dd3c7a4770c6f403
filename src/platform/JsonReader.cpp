/*
 * Reads JSON text by recursive descent in a single pass, without going back. ParseJson clears the
 * result and runs a parser whose position moves forward through the text; ParseValue picks a
 * branch by the first byte, and arrays and objects call it again for their contents. Each step
 * returns false on failure, which ends the whole descent, and the stored reason is then joined
 * with the position reached.
 */
#include "platform/JsonReader.h"

#include <cctype>

namespace {

class CParser {
public:
    explicit CParser(const std::string& strText) : m_strText(strText) {}

    bool ParseWhole(JsonValue& value, std::string& strError)
    {
        // The comma operator skips closing blanks before the end is tested, so "1 " passes while
        // "1 2" fails with "trailing bytes".
        const bool bOk = ParseValue(value, 0) && (SkipBlanks(), m_nPos == m_strText.size() || Fail("trailing bytes"));
        // The position counts from zero and is where reading stopped: "[1,]" gives "integer
        // expected at byte 3".
        if (!bOk) strError = m_strError + " at byte " + std::to_string(m_nPos);
        return bOk;
    }

private:
    // Bounds the recursion, and so the stack that hostile or broken input can use. The outermost
    // value has depth 0, so 33 nested arrays pass and a 34th is refused.
    static constexpr int kMaxDepth = 32;

    bool Fail(const char* pszWhy)
    {
        if (m_strError.empty()) m_strError = pszWhy;
        return false;
    }
    void SkipBlanks()
    {
        while (m_nPos < m_strText.size() && std::isspace(static_cast<unsigned char>(m_strText[m_nPos]))) ++m_nPos;
    }
    bool Take(char c)
    {
        SkipBlanks();
        if (m_nPos < m_strText.size() && m_strText[m_nPos] == c) {
            ++m_nPos;
            return true;
        }
        return false;
    }
    bool TakeWord(const char* pszWord)
    {
        const std::string strWord = pszWord;
        // ParseValue has checked that a byte remains, so compare cannot throw; a text that ends
        // early simply compares unequal.
        if (m_strText.compare(m_nPos, strWord.size(), strWord) != 0) return Fail("unknown word");
        m_nPos += strWord.size();
        return true;
    }

    bool ParseValue(JsonValue& value, int nDepth)
    {
        if (nDepth > kMaxDepth) return Fail("nested too deep");
        SkipBlanks();
        if (m_nPos >= m_strText.size()) return Fail("value expected");
        const char c = m_strText[m_nPos];
        if (c == '{') return ParseObject(value, nDepth);
        if (c == '[') return ParseArray(value, nDepth);
        if (c == '"') {
            value.eKind = JsonValue::JSON_STRING;
            return ParseString(value.strValue);
        }
        if (c == 't' || c == 'f') {
            value.eKind = JsonValue::JSON_BOOL;
            value.bValue = c == 't';
            return TakeWord(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            value.eKind = JsonValue::JSON_NULL;
            return TakeWord("null");
        }
        // Any other first byte lands here, so a stray letter is reported as "integer expected".
        return ParseInteger(value);
    }

    bool ParseInteger(JsonValue& value)
    {
        const size_t nStart = m_nPos;
        if (m_nPos < m_strText.size() && m_strText[m_nPos] == '-') ++m_nPos;
        const size_t nDigits = m_nPos;
        while (m_nPos < m_strText.size() && std::isdigit(static_cast<unsigned char>(m_strText[m_nPos]))) ++m_nPos;
        // Eighteen digits always fit in 64 bits, so stoll below cannot throw for range.
        if (m_nPos == nDigits || m_nPos - nDigits > 18) return Fail("integer expected");
        // "0" and "-0" pass, "007" does not. A fraction such as "1.5" stops after the 1, and the
        // caller then refuses the point.
        if (m_strText[nDigits] == '0' && m_nPos - nDigits > 1) return Fail("leading zero");
        value.eKind = JsonValue::JSON_NUMBER;
        value.nValue = std::stoll(m_strText.substr(nStart, m_nPos - nStart));
        return true;
    }

    // Appends to strOut without clearing it, so callers pass an empty string.
    bool ParseString(std::string& strOut)
    {
        ++m_nPos;   // the opening quotation mark
        while (m_nPos < m_strText.size()) {
            const unsigned char c = static_cast<unsigned char>(m_strText[m_nPos++]);
            if (c == '"') return true;
            // The unsigned type matters here: as signed chars, UTF-8 bytes from 0x80 up would be
            // negative and be refused. They are copied unchanged.
            if (c < 0x20) return Fail("control byte in a string");
            if (c != '\\') {
                strOut += static_cast<char>(c);
                continue;
            }
            if (m_nPos >= m_strText.size()) break;
            const char cEscape = m_strText[m_nPos++];
            switch (cEscape) {
            case '"': strOut += '"'; break;
            case '\\': strOut += '\\'; break;
            case '/': strOut += '/'; break;
            case 'b': strOut += '\b'; break;
            case 'f': strOut += '\f'; break;
            case 'n': strOut += '\n'; break;
            case 'r': strOut += '\r'; break;
            case 't': strOut += '\t'; break;
            case 'u': {
                if (m_nPos + 4 > m_strText.size()) return Fail("short \\u escape");
                // All four digits are checked first because stoul would accept a sign or blanks,
                // or stop early at a bad digit.
                for (size_t i = m_nPos; i < m_nPos + 4; ++i) {
                    if (!std::isxdigit(static_cast<unsigned char>(m_strText[i]))) return Fail("bad \\u escape");
                }
                const unsigned long nCode = std::stoul(m_strText.substr(m_nPos, 4), nullptr, 16);
                m_nPos += 4;
                // Only what the program writes: code points below U+0800.
                if (nCode < 0x80) {
                    strOut += static_cast<char>(nCode);
                } else if (nCode < 0x800) {
                    strOut += static_cast<char>(0xC0 | (nCode >> 6));
                    strOut += static_cast<char>(0x80 | (nCode & 0x3F));
                } else {
                    return Fail("\\u escape above U+07FF");
                }
                break;
            }
            default: return Fail("unknown escape");
            }
        }
        return Fail("unterminated string");
    }

    bool ParseArray(JsonValue& value, int nDepth)
    {
        value.eKind = JsonValue::JSON_ARRAY;
        ++m_nPos;
        // The empty array is settled before the loop, so a comma inside it must be followed by
        // another value.
        if (Take(']')) return true;
        do {
            value.items.emplace_back();
            // The reference stays valid during the call, since deeper levels add only to this
            // element's own lists.
            if (!ParseValue(value.items.back(), nDepth + 1)) return false;
        } while (Take(','));
        return Take(']') || Fail("] expected");
    }

    bool ParseObject(JsonValue& value, int nDepth)
    {
        value.eKind = JsonValue::JSON_OBJECT;
        ++m_nPos;
        if (Take('}')) return true;
        do {
            SkipBlanks();
            std::string strKey;
            if (m_nPos >= m_strText.size() || m_strText[m_nPos] != '"') return Fail("key expected");
            if (!ParseString(strKey)) return false;
            if (value.Find(strKey) != nullptr) return Fail("key given twice");
            if (!Take(':')) return Fail(": expected");
            value.members.emplace_back(strKey, JsonValue());
            if (!ParseValue(value.members.back().second, nDepth + 1)) return false;
        } while (Take(','));
        return Take('}') || Fail("} expected");
    }

    // Held by reference, so the text must outlive the parser.
    const std::string& m_strText;
    size_t m_nPos = 0;
    std::string m_strError;
};

} // namespace

// The pointer leads into members and holds only until that list changes. Other kinds have no
// members and give null.
const JsonValue* JsonValue::Find(const std::string& strKey) const
{
    for (const auto& [strName, value] : members) {
        if (strName == strKey) return &value;
    }
    return nullptr;
}

std::vector<std::string> JsonValue::Strings() const
{
    std::vector<std::string> strings;
    // An item that is not a string adds an empty one, so positions match those in items.
    for (const JsonValue& item : items) strings.push_back(item.strValue);
    return strings;
}

bool ParseJson(const std::string& strText, JsonValue& value, std::string& strError)
{
    // Needed because parsing appends to the lists and strings. After a failure the value may hold
    // the part already read.
    value = JsonValue();
    return CParser(strText).ParseWhole(value, strError);
}
