// The JSON of the machine-readable result: every string a script may meet escaped so that the
// line stays valid JSON, and the commas of nested objects and arrays in their places.

#include <gtest/gtest.h>

#include <string>

#include "platform/CJsonWriter.h"

TEST(JsonWriter, StringsAreEscapedAndInvalidUtf8IsReplaced)
{
    const struct {
        const char* pszWhat;
        std::string strInput;
        const char* pszJson;
    } cases[] = {
        {"plain text and a path", "/dev/ttyUSB0 16.31", "\"/dev/ttyUSB0 16.31\""},
        {"quotation mark and backslash", "say \"C:\\tmp\"", "\"say \\\"C:\\\\tmp\\\"\""},
        {"the short escapes", "a\nb\rc\td\be\ff", "\"a\\nb\\rc\\td\\be\\ff\""},
        // A control byte in an instrument's reply, DEL and a zero byte are written as \u escapes.
        {"other control bytes", std::string("\x01\x1f\x7f", 3) + std::string(1, '\0'), "\"\\u0001\\u001f\\u007f\\u0000\""},
        {"UTF-8 kept as it is", "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x93\xA1", "\"M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x93\xA1\""},
        // A Latin-1 file name, a cut sequence, an overlong form and a surrogate are no UTF-8.
        {"a lone Latin-1 byte", "caf\xE9", "\"caf\xEF\xBF\xBD\""},
        {"a sequence cut short", "x\xE2\x82", "\"x\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"an overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"a surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CJsonWriter::Quoted(c.strInput), c.pszJson) << c.pszWhat;
    }
}

TEST(JsonWriter, NestedObjectsAndArraysGetTheirCommas)
{
    CJsonWriter json;
    json.BeginObject()
        .Key("outcome").String("completed")
        .Key("exit_status").Integer(0)
        .Key("serial_number").Null()
        .Key("offset").Integer(-5)
        .Key("verified").BeginObject()
            .Key("firmware").Bool(true)
            .Key("blocks").BeginArray().String("Beam Data").String("Feature Data").EndArray()
            .Key("matrix").Bool(false)
        .EndObject()
        .Key("empty").BeginArray().EndArray()
        .Key("nested").BeginArray().BeginObject().EndObject().BeginArray().Integer(1).EndArray().EndArray()
        .Key("a \"key\"").Bool(false)
        .EndObject();
    EXPECT_EQ(json.Text(),
              "{\"outcome\":\"completed\",\"exit_status\":0,\"serial_number\":null,\"offset\":-5,"
              "\"verified\":{\"firmware\":true,\"blocks\":[\"Beam Data\",\"Feature Data\"],\"matrix\":false},"
              "\"empty\":[],\"nested\":[{},[1]],\"a \\\"key\\\"\":false}");
}
