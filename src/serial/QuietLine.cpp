/*
 * Takes the quiet time from the environment, falling back to the read time-out when parsing
 * rejects it.
 */
#include "serial/QuietLine.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

std::optional<uint32_t> ParseQuietLineMs(const char* pszValue, uint32_t nReadTimeoutMs)
{
    if (pszValue == nullptr) return std::nullopt;
    const char* pszEnd = pszValue + std::strlen(pszValue);
    uint32_t nMs = 0;
    const auto [pStop, error] = std::from_chars(pszValue, pszEnd, nMs);
    // Only a complete number counts: "80ms" stops at the m, and a sign, blank or overflow also
    // fails.
    if (error != std::errc() || pStop != pszEnd || pStop == pszValue) return std::nullopt;
    if (nMs < kMinQuietLineMs || nMs > nReadTimeoutMs) return std::nullopt;
    return nMs;
}

uint32_t QuietLineMs(uint32_t nReadTimeoutMs)
{
    return ParseQuietLineMs(std::getenv(kQuietLineVariable), nReadTimeoutMs).value_or(nReadTimeoutMs);
}
