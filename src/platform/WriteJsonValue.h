#pragma once
// A value read by ParseJson written again through a CJsonWriter, so that a result another
// process wrote can be carried whole inside a result of our own.

struct JsonValue;
class CJsonWriter;

void WriteJsonValue(CJsonWriter& json, const JsonValue& value);
