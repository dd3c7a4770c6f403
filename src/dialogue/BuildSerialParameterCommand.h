#pragma once
// The instrument's serial-parameter commands: "CB%c%c%c\r" for the application firmware
// (rate, parity and stop-bits digits) and "B%c\r" for the boot firmware (rate digit only).
// The instrument has digits of its own for the line settings; these operations translate the
// serial port's codes into them. The engine's fixed forms "CB111".."CB811" follow the same
// rate digits with no parity and one stop bit.

#include <optional>
#include <string>

// The keep command that follows a serial-parameter command at the new settings: the instrument
// stores the settings it now runs at. It ends with a line feed.
constexpr const char* kKeepSettingsCommand = "CK\n";

// The instrument's digit for one of its eight baud rates: '1' 1200, '2' 2400, '3' 4800,
// '4' 9600, '5' 19200, '6' 38400, '7' 57600, '8' 115200; none for any other rate. The boot
// code's rate command "B%c" takes the same digits.
std::optional<char> KnownBaudRateDigit(int nBaudRate);

// As KnownBaudRateDigit, with '4' for every other rate (300 and 600 included).
char BaudRateDigit(int nBaudRate);

// The instrument's digit for a parity code: none '1', even '2', odd '3', space '4', mark '5';
// any other code '1'.
char ParityDigit(int nParity);

// The instrument's digit for a stop-bits code: two stop bits '2', every other code '1'.
char StopBitsDigit(int nStopBits);

// "B%c\r" with the rate digit when bBootFirmware is set, otherwise "CB%c%c%c\r" with the rate,
// parity and stop-bits digits. 9600 baud, no parity, one stop bit gives "CB411\r".
std::string BuildSerialParameterCommand(int nBaudRate, int nParity, int nStopBits, bool bBootFirmware);

// The baud rate the instrument runs at after a serial-parameter command for nBaudRate: the
// rate itself when the instrument has a digit for it, otherwise 9600 (the rate of the digit
// such a rate is sent as). A caller that follows the instrument to its new rate reopens the
// port at this rate, so that the port and the instrument never end up at different rates.
int InstrumentRateAfterCommand(int nBaudRate);
