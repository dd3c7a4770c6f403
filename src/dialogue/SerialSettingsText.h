#pragma once
// A port and its line settings in words, for a message to the user:
// "COM1, 9600 baud, even parity, two stop bits". The data bits (always 8) are left out.

#include <string>

#include "dialogue/SerialSettings.h"

std::string SerialSettingsInWords(const SerialSettings& settings);

// The same without the port: "9600 baud, no parity, one stop bit".
std::string LineSettingsInWords(const SerialSettings& settings);
