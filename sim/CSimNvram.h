#pragma once
// The instrument's non-volatile parameter memory, as its engineering mode shows it:
// - memory: 64 KiB addressed with 16 bits, read in 256-byte pages ("G"). Parameter blocks lie
//   in it as a tag byte followed by the block's bytes (any byte values); the tag also gives the
//   length that follows it, 255 - tag. Bytes 0x00 and 0xAA between blocks are filler, 0xFF
//   after a block ends a page's blocks. Unused memory reads 0xFF.
// - numbered blocks: blocks the firmware reads ("R") and writes ("W") by their number.
// A block write by number also lands in the tagged copy of that block in memory, so a saved
// and restored memory reads back as it was.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CSimNvram {
public:
    static constexpr uint32_t kMemorySize = 0x10000;  // 16-bit addresses
    static constexpr uint8_t kErased = 0xFF;          // unused memory, also the end of a page's blocks
    // Filler the firmware leaves between blocks and before a page's first block.
    static constexpr uint8_t kFillerAA = 0xAA;

    CSimNvram();

    // ---- Memory ------------------------------------------------------------------------------
    uint8_t ReadByte(uint32_t nAddress) const { return m_memory[nAddress & 0xFFFF]; }
    std::vector<uint8_t> ReadMemory(uint32_t nAddress, size_t n) const;  // wraps at 64 KiB
    void WriteMemory(uint32_t nAddress, const std::vector<uint8_t>& bytes);
    void EraseMemory();  // every byte 0xFF

    // A tagged block at nAddress: the tag, then its content (which should be 255 - tag bytes).
    void PutTaggedBlock(uint32_t nAddress, uint8_t byTag, const std::vector<uint8_t>& content);

    // Where the block with this tag lies: the first in the pages 0x0000, 0x1000, 0x0100,
    // 0x1100, walked block by block (fillers one byte, a block by its length) up to each page's
    // end mark.
    std::optional<uint32_t> FindTaggedBlock(uint8_t byTag) const;

    // ---- Numbered blocks --------------------------------------------------------------------
    const std::map<int, std::vector<uint8_t>>& NumberedBlocks() const { return m_blocks; }
    std::optional<std::vector<uint8_t>> NumberedBlock(int nNumber) const;
    void SetNumberedBlock(int nNumber, const std::vector<uint8_t>& data) { m_blocks[nNumber] = data; }
    void RemoveNumberedBlock(int nNumber) { m_blocks.erase(nNumber); }

    // What a read of block nNumber gives: the numbered block, else the data of its tagged copy in
    // memory as the block is kept (from the byte after the tag; for block 1 from offset 35).
    std::optional<std::vector<uint8_t>> ReadBlock(int nNumber) const;

    // How many data bytes a write of block nNumber takes; nothing for a block it cannot write.
    std::optional<size_t> BlockLength(int nNumber) const;

    // Stores an accepted block write (the length must be BlockLength).
    void WriteBlock(int nNumber, const std::vector<uint8_t>& data);

    // ---- Text form ----------------------------------------------------------------------------
    // Lines "mem AAAA: XX XX ..." (bytes from a hexadecimal address) and "block N: XX XX ..."
    // (a numbered block, N decimal); "#" starts a comment. Memory not named reads 0xFF.
    bool LoadText(const std::string& strText, std::string& strError);
    // Every 16-byte row of memory that is not all 0xFF, then every numbered block.
    std::string SaveText() const;

private:
    std::vector<uint8_t> m_memory;
    std::map<int, std::vector<uint8_t>> m_blocks;
};

// Bytes as upper-case hexadecimal pairs separated by blanks ("0A FF 81"), the form of the
// NVRAM text.
std::string SimHexBytes(const uint8_t* p, size_t n);
// Reads such pairs (one or two digits each, blank separated) until the text ends; false for
// anything else.
bool SimParseHexBytes(const std::string& str, std::vector<uint8_t>& bytes);

// The tag that marks block nNumber in memory (0 when the block has none), and the number of the
// block a tag marks (0 for none).
uint8_t SimBlockTag(int nNumber);
int SimBlockNumberOfTag(uint8_t byTag);

// Offset in a tagged block's dump (tag at 0) where its kept data begins: 35 for block 1 (the
// beam data follows a 34-byte header the firmware rebuilds), 1 for every other block.
size_t SimBlockDataOffset(int nNumber);
