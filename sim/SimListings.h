#pragma once
// The texts the simulated instrument sends at length: wake-up reports, the system listing
// "PS0", the matrix listing "PS3", the memory listing "&M15" and the serial-port line of "CB?".
// Each ends with the prompt where the instrument shows one.

#include <string>

#include "serial/CCommDevice.h"

struct SimState;

// The application firmware's wake-up report after a break or at power-up, ending with ">".
std::string SimWakeUpReport(const SimState& state);

// The boot code's wake-up report: no maker's name, ending "*\r\n>".
std::string SimBootWakeUpReport(const SimState& state);

// "PS0": serial number, frequency and sensors, "CPU Firmware", "Boot Code Ver", board data, ">".
std::string SimSystemListing(const SimState& state);

// "PS3": beam geometry, then the line holding "Q14" and the four matrix rows, whose integers
// begin at column 41, then ">".
std::string SimMatrixListing(const SimState& state);

// "&M15": the memory configuration; its "Part" line names the EEPROM when the instrument has one.
std::string SimMemoryListing(const SimState& state);

// "CB?": the serial-port setting in the digits of "CB", then ">".
std::string SimSerialSettingsListing(const CommLineSettings& settings);
