#pragma once
// The instrument's transformation matrix as its "PS3" listing gives it: the rows follow the line
// that holds "Q14", each with its four integers from column 41 on. Used to capture the matrix
// before an upgrade and to read it back after the restore.

#include <cstdint>

class CSerial;

constexpr int kMatrixRowCount = 4;
constexpr int kMatrixColumnCount = 4;
using TransformMatrix = int32_t[kMatrixRowCount][kMatrixColumnCount];

// Sends "PS3" on the open port and reads the matrix, then the rest of the listing up to its
// prompt. False when the listing holds no matrix or a row cannot be read (also when the
// instrument stays silent or keeps sending past the listing's limits).
bool ReadTransformMatrix(CSerial& serial, TransformMatrix& rows);
