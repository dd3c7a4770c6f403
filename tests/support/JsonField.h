#pragma once
// The member of a JSON object a test requires: a failure names the missing field, and a null
// value stands in for it so that the test goes on to its other checks.

#include <gtest/gtest.h>

#include <string>

#include "platform/JsonReader.h"

inline const JsonValue& JsonField(const JsonValue& object, const std::string& strKey)
{
    static const JsonValue missing;
    const JsonValue* pValue = object.Find(strKey);
    EXPECT_NE(pValue, nullptr) << "no field " << strKey;
    return pValue != nullptr ? *pValue : missing;
}
