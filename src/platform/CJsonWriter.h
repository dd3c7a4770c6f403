#pragma once
// A JSON text built value by value, for results a script reads: objects, arrays, strings,
// integers, booleans and null, written compactly on one line. Strings are escaped as JSON
// requires (quotation mark, backslash, every control character); bytes that do not form UTF-8
// become U+FFFD, so the text stays valid JSON whatever a path or an instrument's reply holds.
//
// The caller keeps the structure right: a Key before each value inside an object, Begin and End
// in pairs. The writer places the commas and the colons.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CJsonWriter {
public:
    CJsonWriter& BeginObject();
    CJsonWriter& EndObject();
    CJsonWriter& BeginArray();
    CJsonWriter& EndArray();

    // The name of the next value of an object.
    CJsonWriter& Key(std::string_view strKey);

    CJsonWriter& String(std::string_view strValue);
    CJsonWriter& Integer(int64_t nValue);
    CJsonWriter& Bool(bool bValue);
    CJsonWriter& Null();

    // What has been written so far.
    const std::string& Text() const { return m_strText; }

    // A string as a JSON string literal, quotation marks included.
    static std::string Quoted(std::string_view strValue);

private:
    // The comma before a value or a key that is not the first of its object or array.
    void Separate();

    std::string m_strText;
    std::vector<bool> m_hasElements;   // per open object or array: something written in it
    bool m_bAfterKey = false;          // a key was written: its value follows without a comma
};
