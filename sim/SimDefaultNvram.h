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
// block 17 (6 bytes). Block contents take every byte value the program's byte-by-byte search
// must walk over: the fillers 0x00 and 0xAA, the tags of blocks found before on the search's
// way (its own included), other bytes above 0x80, and in the last block of a page the end mark
// 0xFF. A tag of a block not yet found never sits inside a block, so a search that walks as the
// program does still finds every block at its place.
void FillDefaultNvram(CSimNvram& nvram, const SimOptions& options);
