/*
 * Searches the constant table row by row; the pointer returned refers to static data.
 */
#include "engine/NvramBlockTable.h"

const NvramBlock* FindNvramBlock(unsigned nNumber)
{
    for (const NvramBlock& block : kNvramBlocks) {
        if (block.nNumber == nNumber) return &block;
    }
    return nullptr;
}
