#pragma once
// How long the line must stay quiet before a drain (CSerial::FlushInput) ends, and before a
// line that has begun is taken as ended without its line end (a reply that ends with the
// prompt).
//
// On a real line that is the port's read time-out, 2000 ms for the whole run: an instrument
// may still be sending after its prompt, and whatever it sends must be gone before the next
// command. Nothing in a run changes it.
//
// firmlift-sim --fast writes each reply whole, prompt last, and nothing after it, so a run
// against it spends most of its time waiting for a quiet line that is already quiet (with its
// realistic timing it pauses inside some replies, and a run against it needs the real wait). The environment
// variable FIRMLIFT_QUIET_LINE_MS may shorten that wait for such a run: a whole number of
// milliseconds from kMinQuietLineMs up to the read time-out. It never lengthens the wait, and
// any other value is ignored.

#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr const char* kQuietLineVariable = "FIRMLIFT_QUIET_LINE_MS";
// The shortest quiet line the variable may ask for: a reply in flight between two reads of a
// busy machine is still waited for.
inline constexpr uint32_t kMinQuietLineMs = 50;

// The quiet time a value of the variable asks for, when it is one that may be used with this
// read time-out; nothing for an absent or unusable value.
std::optional<uint32_t> ParseQuietLineMs(const char* pszValue, uint32_t nReadTimeoutMs);

// The quiet time a drain waits for with this read time-out: the variable's value when it is
// set and usable, the read time-out otherwise. A port takes it when it opens.
uint32_t QuietLineMs(uint32_t nReadTimeoutMs);
