#pragma once
// The transformation matrix as text: a row as the instrument lists its integers, and the
// matrix file the program keeps of it, for the simulated instrument's listing, the tests and
// the benchmark. The program writes and reads its own (CaptureTransformMatrix,
// MatrixFileFormat.h); tests hold that against this.

#include <array>
#include <cstdint>
#include <string>

// Four values of a row, each right-aligned in 8 columns (wider where a value needs more),
// separated by a blank, then pszLineEnd.
std::string MatrixRowText(const int32_t* pRow, const char* pszLineEnd);

// The matrix file for a matrix (row by row): its four rows, each ended by a line feed.
std::string MatrixFileText(const std::array<int32_t, 16>& matrix);
