#pragma once
// A strict reader of one JSON text: the result line of a worker run (several ports at once)
// and, in the tests, the program's result line field by field. Anything that is not exactly one
// well-formed JSON value (trailing bytes included) is refused; nesting is bounded. Numbers are
// integers of at most 18 digits, and \u escapes only below U+0800, as CJsonWriter writes them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct JsonValue {
    enum Kind : int { JSON_NULL, JSON_BOOL, JSON_NUMBER, JSON_STRING, JSON_ARRAY, JSON_OBJECT };

    Kind eKind = JSON_NULL;
    bool bValue = false;
    int64_t nValue = 0;                                    // numbers are integers here
    std::string strValue;
    std::vector<JsonValue> items;                          // an array's values
    std::vector<std::pair<std::string, JsonValue>> members;   // an object's, in their order

    // The member of an object with this name; null when there is none.
    const JsonValue* Find(const std::string& strKey) const;
    // The strings of an array of strings.
    std::vector<std::string> Strings() const;
};

// False, with the place and the reason, when the text is not one JSON value.
bool ParseJson(const std::string& strText, JsonValue& value, std::string& strError);
