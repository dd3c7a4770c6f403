#pragma once
// The matrix file's text for a matrix read with "PS3": four lines, one per row in the order
// listed, each "%8d %8d %8d %8d\n". The capture writes it before the download; the read-back
// after the restore keeps what it read in the same form.

#include <string>

#include "identification/ReadTransformMatrix.h"

std::string MatrixFileText(const TransformMatrix& rows);
