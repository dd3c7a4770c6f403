#pragma once
// How the session log writes what passed: bytes of the serial line and texts of the user
// interface become printable text, one entry a line, with the engineering access word (and
// any other word the log was told to keep secret) replaced by a fixed mask.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the log shows in place of a secret word, whatever its length.
inline constexpr const char* kSessionLogMask = "********";

// Bytes [nFrom, nTo) of a text that the log shows as kSessionLogMask.
struct MaskedRange {
    size_t nFrom = 0;
    size_t nTo = 0;

    bool operator==(const MaskedRange&) const = default;
};

// Every place one of the secret words occurs in strRaw. With bCut (the text was cut after its
// end) also the end of strRaw when it is the beginning of a secret word, so that no part of one
// is left standing at a cut.
std::vector<MaskedRange> FindSecretWords(std::string_view raw, std::span<const std::string> secrets, bool bCut);

// raw in the log's escaped form: printable ASCII as it is, a backslash doubled, carriage
// return, line feed and tab as \r \n \t, any other byte as \xHH. Each masked range (ranges that
// overlap or touch count as one) is one kSessionLogMask.
std::string EscapeForLog(std::string_view raw, std::vector<MaskedRange> masked = {});

// The time column of a log line: the milliseconds since the run began as seconds with three
// decimals, right-aligned ("     12.345").
std::string FormatLogTime(uint64_t nMs);
