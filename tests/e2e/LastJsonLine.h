#pragma once
// The result a run given --json prints as the last line of its standard output, parsed; a line
// that is no JSON object fails the test.

#include <gtest/gtest.h>

#include <string>

#include "platform/JsonReader.h"

inline JsonValue LastJsonLine(const std::string& strOutput)
{
    std::string strText = strOutput;
    while (!strText.empty() && (strText.back() == '\n' || strText.back() == '\r')) strText.pop_back();
    const size_t nLineStart = strText.find_last_of('\n');
    std::string strLine = nLineStart == std::string::npos ? strText : strText.substr(nLineStart + 1);
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    JsonValue result;
    std::string strError;
    EXPECT_TRUE(ParseJson(strLine, result, strError)) << strError << "\n" << strLine;
    EXPECT_EQ(result.eKind, JsonValue::JSON_OBJECT) << strLine;
    return result;
}
