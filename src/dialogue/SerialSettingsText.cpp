/*
 * Puts a port's settings into words for the user, looking up the parity and stop-bits codes in
 * word tables and falling back to the bare number for a code outside them.
 */
#include "dialogue/SerialSettingsText.h"

namespace {

// By parity code 0 none .. 4 space, and by stop-bits code 0 one, 1 one and a half, 2 two.
constexpr const char* kParityWords[] = {"no parity", "odd parity", "even parity", "mark parity", "space parity"};
constexpr const char* kStopBitsWords[] = {"one stop bit", "one and a half stop bits", "two stop bits"};

template <size_t N>
std::string Word(const char* const (&words)[N], int nCode, const char* pszUnknown)
{
    // The range is tested before the table is indexed, so parity code 7 gives "parity code 7"
    // instead of a read past the end.
    if (nCode >= 0 && static_cast<size_t>(nCode) < N) return words[nCode];
    return std::string(pszUnknown) + " " + std::to_string(nCode);
}

} // namespace

std::string SerialSettingsInWords(const SerialSettings& settings)
{
    return settings.strPort + ", " + LineSettingsInWords(settings);
}

std::string LineSettingsInWords(const SerialSettings& settings)
{
    return std::to_string(settings.nBaudRate) + " baud, " + Word(kParityWords, settings.nParity, "parity code") + ", " +
           Word(kStopBitsWords, settings.nStopBits, "stop-bits code");
}
