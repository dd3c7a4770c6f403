/*
 * Walks a parsed value depth first and replays it as calls on the writer, one level of recursion
 * for each level of nesting.
 */
#include "platform/WriteJsonValue.h"

#include "platform/CJsonWriter.h"
#include "platform/JsonReader.h"

void WriteJsonValue(CJsonWriter& json, const JsonValue& value)
{
    switch (value.eKind) {
    case JsonValue::JSON_NULL: json.Null(); return;
    case JsonValue::JSON_BOOL: json.Bool(value.bValue); return;
    case JsonValue::JSON_NUMBER: json.Integer(value.nValue); return;
    case JsonValue::JSON_STRING: json.String(value.strValue); return;
    case JsonValue::JSON_ARRAY:
        json.BeginArray();
        for (const JsonValue& item : value.items) WriteJsonValue(json, item);
        json.EndArray();
        return;
    case JsonValue::JSON_OBJECT:
        json.BeginObject();
        for (const auto& [strKey, member] : value.members) {
            // The key must go out just before its member, because the recursive call writes the
            // value alone.
            json.Key(strKey);
            WriteJsonValue(json, member);
        }
        json.EndObject();
        return;
    }
}
