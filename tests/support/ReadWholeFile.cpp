/*
 * Reads a file or an open stream block by block into a string, with a size limit that ends the
 * loop.
 */
#include "support/ReadWholeFile.h"

#include <fstream>

std::string ReadWholeFile(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    std::string strText;
    char buffer[64 * 1024];
    while (file && strText.size() < kMaxWholeFileBytes) {
        file.read(buffer, sizeof buffer);
        // The last read usually comes up short and sets the fail state, but its gcount bytes still
        // belong to the file.
        strText.append(buffer, static_cast<size_t>(file.gcount()));
    }
    return strText;
}

std::vector<uint8_t> ReadWholeFileBytes(const std::string& strPath)
{
    const std::string strText = ReadWholeFile(strPath);
    return std::vector<uint8_t>(strText.begin(), strText.end());
}

std::string ReadWholeStream(FILE* pFile)
{
    std::string strText;
    // Buffered writes must reach the file first; the seek then also permits reading after writing.
    std::fflush(pFile);
    std::fseek(pFile, 0, SEEK_SET);
    char buffer[4096];
    for (size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0;) {
        strText.append(buffer, n);
        if (strText.size() > kMaxWholeFileBytes) break;
    }
    return strText;
}
