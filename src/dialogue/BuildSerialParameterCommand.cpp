#include "dialogue/BuildSerialParameterCommand.h"

namespace {

// The instrument's rate digits; a rate missing here is sent as the digit of 9600.
struct RateDigit {
    int nBaudRate;
    char cDigit;
};
constexpr RateDigit kRateDigits[] = {
    {1200, '1'}, {2400, '2'}, {4800, '3'}, {9600, '4'}, {19200, '5'}, {38400, '6'}, {57600, '7'}, {115200, '8'},
};
constexpr char kDefaultRateDigit = '4';
constexpr int kDefaultRate = 9600;

// The instrument's parity digits, by the serial port's parity code 0 none .. 4 space.
constexpr char kParityDigits[] = {'1', '3', '2', '5', '4'};
constexpr char kDefaultParityDigit = '1';

constexpr int kTwoStopBits = 2;
constexpr char kOneStopBitDigit = '1';
constexpr char kTwoStopBitsDigit = '2';

// The application firmware's command and the boot firmware's, each ended by a carriage return.
constexpr const char* kSerialParameterPrefix = "CB";
constexpr const char* kBootRatePrefix = "B";
constexpr char kCommandEnd = '\r';

} // namespace

std::optional<char> KnownBaudRateDigit(int nBaudRate)
{
    for (const RateDigit& entry : kRateDigits) {
        if (entry.nBaudRate == nBaudRate) return entry.cDigit;
    }
    return std::nullopt;
}

char BaudRateDigit(int nBaudRate) { return KnownBaudRateDigit(nBaudRate).value_or(kDefaultRateDigit); }

char ParityDigit(int nParity)
{
    if (nParity < 0 || nParity >= static_cast<int>(sizeof kParityDigits)) return kDefaultParityDigit;
    return kParityDigits[nParity];
}

char StopBitsDigit(int nStopBits) { return nStopBits == kTwoStopBits ? kTwoStopBitsDigit : kOneStopBitDigit; }

std::string BuildSerialParameterCommand(int nBaudRate, int nParity, int nStopBits, bool bBootFirmware)
{
    std::string strCommand = bBootFirmware ? kBootRatePrefix : kSerialParameterPrefix;
    strCommand += BaudRateDigit(nBaudRate);
    if (!bBootFirmware) {
        strCommand += ParityDigit(nParity);
        strCommand += StopBitsDigit(nStopBits);
    }
    strCommand += kCommandEnd;
    return strCommand;
}

int InstrumentRateAfterCommand(int nBaudRate) { return KnownBaudRateDigit(nBaudRate) ? nBaudRate : kDefaultRate; }
