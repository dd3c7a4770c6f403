#pragma once
// The instrument's NVRAM parameter blocks, as the backup and the restore know them: the block's
// number (what the instrument's block read and write commands take and what a backup record
// holds), the tag byte that marks it in parameter memory, whether the calibration is lost
// without it, and its name for the user.
//
// The block search compares the bytes of a memory page with a list of 16 tags, one per search
// slot (slot = number - 1). Block 5 is never searched for (0xFF ends a page's blocks before it
// could match), blocks 7 to 9 have no tag (0x00 is filler and never matches), block 17 has no
// slot: it is read by number only.

#include <cstddef>
#include <cstdint>

struct NvramBlock {
    uint8_t nNumber;
    uint8_t byTag;          // the byte that marks the block in parameter memory; 0 = none
    uint8_t bRequired;      // a block whose loss loses the calibration
    const char* pszName;
};

constexpr NvramBlock kNvramBlocks[] = {
    {1, 0x81, 1, "Beam Data"},
    {2, 0x82, 1, "Tilt Data"},
    {3, 0x83, 1, "Active Fluxgate Data"},
    {4, 0x85, 1, "Factory Fluxgate Data"},
    {5, 0x91, 0, "User Configuration"},
    {6, 0x88, 0, "Serial Parameters"},
    {7, 0x00, 0, "Active Bit (Already in NVRAM)"},
    {8, 0x00, 0, "Error Log Header (Already in NVRAM)"},
    {9, 0x00, 0, "Error Log Entries (Already in NVRAM)"},
    {10, 0x89, 0, "System Mode"},
    {11, 0x8A, 0, "First Ping Time"},
    {12, 0x84, 0, "Frequency Data"},
    {13, 0x86, 1, "Temperature Offset"},
    {14, 0x87, 1, "Pressure Offset"},
    {15, 0x8B, 1, "Feature Data"},
    {16, 0x8C, 0, "ExpertMode"},
    {17, 0x00, 0, "Serial Number"},
};
constexpr size_t kNvramBlockCount = sizeof kNvramBlocks / sizeof kNvramBlocks[0];

// The block search's tag list, by slot: the tags above, with "never" for blocks 5 (0xFF) and
// 7 to 9 (0x00).
constexpr size_t kSearchSlots = 16;
constexpr uint8_t kSearchTags[kSearchSlots] = {
    0x81, 0x82, 0x83, 0x85, 0xFF, 0x88, 0x00, 0x00, 0x00, 0x89, 0x8A, 0x84, 0x86, 0x87, 0x8B, 0x8C,
};

// The blocks read by number (not found by a search), with their lengths: Feature Data, which
// every instrument of the families read this way has, and the serial number block, which some lack.
constexpr uint8_t kFeatureDataBlock = 15;
constexpr size_t kFeatureDataBytes = 16;
constexpr uint8_t kSerialNumberBlock = 17;
constexpr size_t kSerialNumberBytes = 6;

// The row of a block number; null for a number the table does not hold (0 included).
const NvramBlock* FindNvramBlock(unsigned nNumber);
