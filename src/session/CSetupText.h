#pragma once
// The conversions the setup rules apply to setup-file texts. Each is defined for every input,
// however long or strange: no overflow, no reading past the text.

#include <cstdint>
#include <string>
#include <string_view>

class CSetupText {
public:
    // The integer at the start of the text as a C atoi reads it: leading white space, an
    // optional sign, decimal digits up to the first other character; no digits give 0.
    // Values beyond the int range saturate.
    static int ToInt(std::string_view text);

    // Scans "major.minor" as the C format "%d.%d" would: each part may have leading white
    // space and a sign; the '.' must follow the first number directly; text after the second
    // number is ignored. True when both integers were read; each is then stored as its low 8
    // bits. When fewer than two are read, both parts are 0 and the result is false.
    static bool ScanVersion(std::string_view text, uint8_t& nMajor, uint8_t& nMinor);

    // True when the text is a version as a setup file must write it: one to three digits
    // (at most 255), one dot, one or two digits, and nothing else. ScanVersion reads more
    // ("16.3a", "16.31.2", "16.031" all give two numbers), which is why it is not the check.
    static bool IsStrictVersion(std::string_view text);

    // The text with ASCII letters in upper case.
    static std::string ToUpper(std::string_view text);
};
