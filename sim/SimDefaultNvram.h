#pragma once
// The NVRAM a simulated instrument holds when the scenario names no NVRAM file: a plausible set
// of calibration blocks on the four parameter pages, and the numbered blocks its family keeps.

class CSimNvram;
struct SimOptions;

// Fills nvram for the instrument of options (family, serial number, block 17).
// Page 0x0000: Beam Data, Tilt Data; page 0x1000: Active and Factory Fluxgate Data;
// page 0x0100: Frequency Data, Temperature Offset; page 0x1100: Pressure Offset and, for the
// families 8 and 9, Feature Data, for every other family Serial Parameters. Families other than
// 8 and 9 keep Feature Data as numbered block 15 (16 bytes) and the serial number as numbered
// block 17 (6 bytes). Block contents are 7-bit values, so no data byte reads as a tag or an
// end mark.
void FillDefaultNvram(CSimNvram& nvram, const SimOptions& options);
