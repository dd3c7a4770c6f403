/*
 * Builds whole replies as strings by mixing fixed lines with values from a SimState or from line
 * settings. The state is only read, and each function returns its text complete with the ">"
 * prompt at the end. Lines end in CR LF. The matrix rows also depend on exact column positions, so
 * their padding is part of the format.
 */
#include "sim/SimListings.h"

#include <cstdio>

#include "sim/MatrixFileText.h"
#include "sim/SimLineDigits.h"
#include "sim/SimState.h"

namespace {

constexpr size_t kMatrixIntegerColumn = 40;  // the Q14 integers of a matrix row start at column 41
constexpr double kQ14 = 16384.0;             // fixed-point scale of the matrix

// Always passes four ints; snprintf ignores those the format does not use, so a format may hold up
// to four int conversions. The result is cut at 159 characters.
std::string Format(const char* szFormat, int a, int b = 0, int c = 0, int d = 0)
{
    char sz[160];
    std::snprintf(sz, sizeof sz, szFormat, a, b, c, d);
    return sz;
}

} // namespace

// The two error lines have separate sources: ERR 025 follows the banner kind, while ERR 006
// follows bTempOffsetFailed and not BANNER_TEMP_OFFSET. Both can appear in one report.
std::string SimWakeUpReport(const SimState& state)
{
    const bool bMaker = state.eBanner != BANNER_NO_MAKER;
    std::string strOut = "\r\n\r\n";
    if (bMaker) strOut += "QUORVA\r\n";
    // The minor number is padded to two digits: version 16 with minor 3 reads "16.03", not "16.3".
    strOut += Format("Broadband ADCP Version %d.%02d\r\n", state.firmware.nMajor, state.firmware.nMinor);
    strOut += state.eBanner == BANNER_CAPITALS ? "QUORVA INSTRUMENTS (c) 1996-2010\r\n"
              : bMaker                         ? "Quorva Instruments (c) 1996-2010\r\n"
                                               : "(c) 1996-2010\r\n";
    strOut += "All rights reserved.\r\n";
    if (state.eBanner == BANNER_ERROR) strOut += "ERR 025: Receiver self test Failed\r\n";
    if (state.bTempOffsetFailed) strOut += "ERR 006: Temp. Offset Test Failed\r\n";
    return strOut + ">";
}

std::string SimBootWakeUpReport(const SimState& state)
{
    return Format("\r\n\r\nBoot Code Ver %d.%02d\r\n*\r\n>", state.boot.nMajor, state.boot.nMinor);
}

// Only the serial number and the three versions come from the state; frequency, sensors,
// temperature offset and board data are the same for every simulated instrument.
std::string SimSystemListing(const SimState& state)
{
    std::string strOut = "\r\n";
    strOut += Format("    Instrument S/N:  %d\r\n", state.nSerialNumber);
    strOut += "       Frequency:  614400 HZ\r\n"
              "   Configuration:  4 BEAM, JANUS\r\n"
              "     Match Layer:  10\r\n"
              "      Beam Angle:  20 DEGREES\r\n"
              "    Beam Pattern:  CONVEX\r\n"
              "     Orientation:  DOWN\r\n"
              "       Sensor(s):  HEADING  TILT 1  TILT 2  TEMPERATURE\r\n"
              "Temp Sens Offset:  -0.02 degrees C\r\n"
              "\r\n";
    strOut += Format("    CPU Firmware:  %d.%02d [0]\r\n", state.firmware.nMajor, state.firmware.nMinor);
    strOut += Format("   Boot Code Ver:  Required:  %d.%02d   Actual:  %d.%02d\r\n", state.bootRequired.nMajor,
                     state.bootRequired.nMinor, state.boot.nMajor, state.boot.nMinor);
    strOut += "    DEMOD #1 Ver:  ad48, Type:  1f\r\n"
              "    DEMOD #2 Ver:  ad48, Type:  1f\r\n"
              "    PWRTIMG  Ver:  85d3, Type:   5\r\n"
              "\r\n"
              "Board Serial Number Data:\r\n"
              "   72  00 00 06 FE BC D6  09 DSP727-2001-00B\r\n"
              "   E1  00 00 06 B2 C6 7C  09 REC727-1004-04E\r\n"
              "   84  00 00 06 B2 DA 63  09 CPU727-2011-00E\r\n"
              ">";
    return strOut;
}

// The beam geometry and the directional matrix are fixed text and do not follow state.matrix; only
// the four rows below the "Q14" line do.
std::string SimMatrixListing(const SimState& state)
{
    std::string strOut = "\r\n"
                         "Beam Width:   3.70 degrees\r\n"
                         "\r\n"
                         "Beam     Elevation     Azimuth\r\n"
                         "  1         -70.00      270.00\r\n"
                         "  2         -70.00       90.00\r\n"
                         "  3         -70.00        0.00\r\n"
                         "  4         -70.00      180.00\r\n"
                         "\r\n"
                         "Beam Directional Matrix (Down):\r\n"
                         "  0.3420    0.0000    0.9397    0.2419\r\n"
                         " -0.3420    0.0000    0.9397    0.2419\r\n"
                         "  0.0000   -0.3420    0.9397   -0.2419\r\n"
                         "  0.0000    0.3420    0.9397   -0.2419\r\n"
                         "\r\n"
                         "Instrument Transformation Matrix (Down):    Q14:\r\n";
    char sz[160];
    for (int nRow = 0; nRow < 4; ++nRow) {
        // The matrix is stored row after row, so row 2 starts at element 8.
        const int32_t* p = &state.matrix[static_cast<size_t>(nRow) * 4];
        // The decimals are the stored integers divided by 16384: 23946 prints as 1.4615 and 4358
        // as 0.2660.
        std::snprintf(sz, sizeof sz, "%8.4f  %8.4f  %8.4f  %8.4f", p[0] / kQ14, p[1] / kQ14, p[2] / kQ14, p[3] / kQ14);
        std::string strLine = sz;
        // Four numbers of eight characters and three gaps of two make 38, so two spaces are added
        // and the integers start at column 41. With wider numbers resize cuts the decimals at 40,
        // which keeps that column fixed.
        strLine.resize(kMatrixIntegerColumn, ' ');
        strOut += strLine + MatrixRowText(p, "\r\n");
    }
    strOut += "Beam Angle Corrections Are Loaded.\r\n>";
    return strOut;
}

std::string SimMemoryListing(const SimState& state)
{
    std::string strOut = "\r\nMemory configuration\r\n"
                         "  Board   : CPU\r\n"
                         "  Bank    : 15\r\n";
    strOut += state.bEeprom ? "  Part    : EEPROM 28C256 (32K x 8)\r\n" : "  Part    : SRAM 62256 (32K x 8, battery backed)\r\n";
    return strOut + ">";
}

// Takes bare settings and not a SimState, so the caller decides which settings are shown. 9600
// baud, no parity and one stop bit give "CB = 411". Parity has to be 0 to 4 and stop bits 0 or 2,
// the values that have digits.
std::string SimSerialSettingsListing(const CommLineSettings& settings)
{
    // A rate without a digit (an instrument started at 300 baud) shows as '?', never as a zero
    // byte that would cut the listing short.
    char sz[120];
    std::snprintf(sz, sizeof sz, "\r\nCB = %c%c%c ----------------- Serial Port Control (Baud [4=9600]; Par; Stop)\r\n>",
                  SimDigitFromBaudRate(settings.nBaudRate) ? SimDigitFromBaudRate(settings.nBaudRate) : '?',
                  SimDigitFromParity(settings.nParity),
                  SimDigitFromStopBits(settings.nStopBits));
    return sz;
}
