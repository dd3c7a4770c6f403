/*
 * Writes a SimState as lines of text and reads such text back, so a change to one direction needs
 * its match in the other. The reader takes keyed lines in any order, sets NVRAM lines aside and
 * collects flash bytes in a separate image; both reach the state only after the last line has been
 * accepted. Other fields are stored as their lines are read, so a failure midway leaves the
 * earlier ones already changed.
 */
#include "sim/SimStateFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "sim/SimLineDigits.h"

namespace {

constexpr size_t kFlashBytesPerLine = 32;
constexpr size_t kMaxStateLine = 4096;       // no line of a state file is longer
constexpr size_t kMaxAccessWord = 64;

// Indexed directly by the SimMode value when writing, and the index found when reading is cast
// back, so the order must stay that of the enum. kBannerNames depends on SimBanner in the same
// way.
constexpr const char* kModeNames[] = {"application", "engineering", "engineering-sub", "boot-code", "loader", "asleep"};
constexpr const char* kBannerNames[] = {"normal", "no-maker", "error", "temp-offset", "capitals"};

// Gives the same three digits as "CB": 9600 baud, no parity and one stop bit become "411". The
// data bits are not written.
std::string Settings(const CommLineSettings& s)
{
    const char sz[4] = {SimDigitFromBaudRate(s.nBaudRate), SimDigitFromParity(s.nParity),
                        SimDigitFromStopBits(s.nStopBits), '\0'};
    return sz;
}

// Assigns s only when all three digits are known, so a refused text leaves the old settings whole.
// Data bits become 8 because the text has no place for them.
bool ParseSettings(const std::string& str, CommLineSettings& s)
{
    if (str.size() != 3) return false;
    const auto nRate = SimBaudRateFromDigit(str[0]);
    const auto nParity = SimParityFromDigit(str[1]);
    const auto nStop = SimStopBitsFromDigit(str[2]);
    if (!nRate || !nParity || !nStop) return false;
    s = {*nRate, 8, *nParity, *nStop};
    return true;
}

bool ParseStateVersion(const std::string& str, SimVersion& v)
{
    int nMajor = 0, nMinor = 0;
    char cEnd = 0;
    // The final %c catches leftovers: "16.30" converts two items and passes, while "16.30x"
    // converts three and is refused. %d reads base ten, so the padded "16.08" gives minor 8.
    if (std::sscanf(str.c_str(), "%d.%d%c", &nMajor, &nMinor, &cEnd) != 2) return false;
    if (nMajor < 0 || nMajor > 255 || nMinor < 0 || nMinor > 255) return false;
    v = {nMajor, nMinor};
    return true;
}

bool ParseFlag(const std::string& str, bool& b)
{
    if (str != "yes" && str != "no") return false;
    b = str == "yes";
    return true;
}

// Leaves nIndex untouched when no name matches, so the caller's starting value remains.
template <size_t N>
bool ParseName(const std::string& str, const char* const (&names)[N], int& nIndex)
{
    for (size_t i = 0; i < N; ++i) {
        if (str == names[i]) {
            nIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

} // namespace

std::string SimStateToText(const SimState& state)
{
    char sz[96];
    std::string strOut = "# state of the simulated instrument (firmlift-sim --state)\n";
    strOut += std::string("mode: ") + kModeNames[state.eMode] + "\n";
    strOut += "line: " + Settings(state.settings) + "\n";
    strOut += "kept: " + Settings(state.kept) + "\n";
    strOut += std::string("application: ") + (state.bAppValid ? "yes" : "no") + "\n";
    std::snprintf(sz, sizeof sz, "firmware: %d.%02d\nboot: %d.%02d\nboot-required: %d.%02d\n", state.firmware.nMajor,
                  state.firmware.nMinor, state.boot.nMajor, state.boot.nMinor, state.bootRequired.nMajor,
                  state.bootRequired.nMinor);
    strOut += sz;
    strOut += "serial: " + std::to_string(state.nSerialNumber) + "\n";
    strOut += std::string("eeprom: ") + (state.bEeprom ? "yes" : "no") + "\n";
    strOut += "access-word: " + state.strAccessWord + "\n";
    strOut += std::string("banner: ") + kBannerNames[state.eBanner] + "\n";
    strOut += std::string("temp-offset-failed: ") + (state.bTempOffsetFailed ? "yes" : "no") + "\n";
    strOut += "temp-offset: " + state.strTempOffset + "\n";
    strOut += "matrix:";
    for (int32_t v : state.matrix) strOut.append(1, ' ').append(std::to_string(v));
    strOut += "\n";
    // The line is written only when an entry address is set; without it the reader sets none.
    if (state.flash.EntryAddress()) {
        std::snprintf(sz, sizeof sz, "flash-entry: %08X\n", *state.flash.EntryAddress());
        strOut += sz;
    }
    for (const auto& [nStart, bytes] : state.flash.Segments()) {
        // Each line carries its own address, so it can be read without its neighbours. A segment
        // of 70 bytes at 0x1000 becomes lines at 00001000 and 00001020 with 32 bytes each and one
        // at 00001040 with 6.
        for (size_t i = 0; i < bytes.size(); i += kFlashBytesPerLine) {
            const size_t n = std::min(kFlashBytesPerLine, bytes.size() - i);
            std::snprintf(sz, sizeof sz, "flash %08X: ", static_cast<unsigned>(nStart + i));
            strOut += sz + SimHexBytes(&bytes[i], n) + "\n";
        }
    }
    return strOut + state.nvram.SaveText();
}

bool SimStateFromText(const std::string& strText, SimState& state, std::string& strError)
{
    std::istringstream lines(strText);
    std::string strLine;
    std::string strNvram;
    CSimFlashImage flash;
    int nLine = 0;
    while (std::getline(lines, strLine)) {
        ++nLine;
        // Returns false so that a caller can set the message and leave in one statement; nLine is
        // captured by reference and counts from 1, blank and comment lines included.
        auto fail = [&](const std::string& strWhat) {
            strError = "state line " + std::to_string(nLine) + ": " + strWhat;
            return false;
        };
        // Checked before the '\r' is dropped, so a carriage return counts towards the limit.
        if (strLine.size() > kMaxStateLine) return fail("too long");
        if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        if (strLine.empty() || strLine[0] == '#') continue;
        // These lines are recognised by prefix before the split at the colon, since their keys
        // belong to the NVRAM's own format. They are gathered in order for LoadText at the end.
        if (strLine.rfind("mem ", 0) == 0 || strLine.rfind("block ", 0) == 0) {
            strNvram += strLine + "\n";
            continue;
        }
        // Splits at the first ": " only, so a value may contain the same characters: "access-word:
        // A: B" gives "A: B".
        const size_t nColon = strLine.find(": ");
        if (nColon == std::string::npos) return fail("expected \"key: value\"");
        const std::string strKey = strLine.substr(0, nColon);
        const std::string strValue = strLine.substr(nColon + 2);
        int nIndex = 0;
        bool bOk = true;
        // The space in the prefix keeps "flash-entry" out of this branch. A line needs an
        // eight-character address and at most 32 data bytes, the length the writer uses.
        if (strKey.rfind("flash ", 0) == 0) {
            char* pEnd = nullptr;
            const std::string strAddress = strKey.substr(6);
            const unsigned long nAddress = std::strtoul(strAddress.c_str(), &pEnd, 16);
            std::vector<uint8_t> bytes;
            bOk = strAddress.size() == 8 && *pEnd == '\0' && SimParseHexBytes(strValue, bytes) &&
                  bytes.size() <= kFlashBytesPerLine;
            if (bOk) flash.Write(static_cast<uint32_t>(nAddress), bytes);
        } else if (strKey == "flash-entry") {
            char* pEnd = nullptr;
            const unsigned long nAddress = std::strtoul(strValue.c_str(), &pEnd, 16);
            bOk = !strValue.empty() && *pEnd == '\0';
            if (bOk) flash.SetEntryAddress(static_cast<uint32_t>(nAddress));
        } else if (strKey == "mode") {
            bOk = ParseName(strValue, kModeNames, nIndex);
            // For an unknown name nIndex is still 0, so the cast yields a valid mode; the line is
            // then refused by the common check below.
            state.eMode = static_cast<SimMode>(nIndex);
        } else if (strKey == "line") {
            bOk = ParseSettings(strValue, state.settings);
        } else if (strKey == "kept") {
            bOk = ParseSettings(strValue, state.kept);
        } else if (strKey == "application") {
            bOk = ParseFlag(strValue, state.bAppValid);
        } else if (strKey == "firmware") {
            bOk = ParseStateVersion(strValue, state.firmware);
        } else if (strKey == "boot") {
            bOk = ParseStateVersion(strValue, state.boot);
        } else if (strKey == "boot-required") {
            bOk = ParseStateVersion(strValue, state.bootRequired);
        } else if (strKey == "serial") {
            char* pEnd = nullptr;
            const long n = std::strtol(strValue.c_str(), &pEnd, 10);
            // The upper bound is the largest 32-bit int, so an accepted number is unchanged by the
            // cast.
            bOk = !strValue.empty() && *pEnd == '\0' && n >= 0 && n <= 2147483647L;
            state.nSerialNumber = static_cast<int>(n);
        } else if (strKey == "eeprom") {
            bOk = ParseFlag(strValue, state.bEeprom);
        } else if (strKey == "access-word") {
            bOk = !strValue.empty() && strValue.size() <= kMaxAccessWord;
            state.strAccessWord = strValue;
        } else if (strKey == "banner") {
            bOk = ParseName(strValue, kBannerNames, nIndex);
            state.eBanner = static_cast<SimBanner>(nIndex);
        } else if (strKey == "temp-offset-failed") {
            bOk = ParseFlag(strValue, state.bTempOffsetFailed);
        } else if (strKey == "temp-offset") {
            bOk = !strValue.empty() && strValue.size() <= 16;
            state.strTempOffset = strValue;
        } else if (strKey == "matrix") {
            std::istringstream in(strValue);
            // After a failed read bOk stays false and no further number is read, so fewer than
            // sixteen are refused. The read into strRest then refuses anything after the
            // sixteenth.
            for (int32_t& v : state.matrix) bOk = bOk && static_cast<bool>(in >> v);
            std::string strRest;
            bOk = bOk && !(in >> strRest);
        } else {
            return fail("unknown key \"" + strKey + "\"");
        }
        if (!bOk) return fail("bad value for \"" + strKey + "\"");
    }
    // Replaces the image as a whole and does not merge, so flash bytes held before the call are
    // gone even if the text has no flash lines.
    state.flash = flash;
    // The NVRAM is loaded last and its result decides the whole call; by then every other field
    // has been stored.
    return state.nvram.LoadText(strNvram, strError);
}
