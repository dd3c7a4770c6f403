#pragma once
// Writes S-record lines: the firmware images of the tests and the benchmark, and the flash the
// simulated instrument holds when it writes it out. The program only reads them (CImageReader).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One line: "S" and the type digit, the byte count, the address in nAddressBytes bytes (0 to
// 4; 0 when pData already begins with it), the data, the checksum (ones' complement of the low
// byte of the sum of the count, address and data bytes), then pszLineEnd. nChecksumError is
// added to the checksum, so that a test can make a line whose checksum is wrong.
std::string SRecordLine(int nType, uint32_t nAddress, int nAddressBytes, const uint8_t* pData, size_t nData,
                        int nChecksumError = 0, const char* pszLineEnd = "\r\n");
std::string SRecordLine(int nType, uint32_t nAddress, int nAddressBytes, const std::vector<uint8_t>& data,
                        int nChecksumError = 0, const char* pszLineEnd = "\r\n");
