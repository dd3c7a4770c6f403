#pragma once

#include <string>
#include <vector>

#include "engine/CalibrationBackupFormat.h"

// Writing the saved data back into the instrument after the download (or from the files of an
// upgrade that did not finish).
//
// RestoreCalibration: reads the calibration backup file (m_strCalFilePath) whole, refusing a
// damaged one before anything is sent; finds the instrument at the session's rate; writes each
// block in the engineering sub-mode "E" (up to three tries, re-entering the sub-mode when the
// instrument drops out of it); then takes the instrument through its boot code at 9600
// ("@N", "J020100"), back to the session's rate, and sends the closing configuration commands
// and the session's closing command. Expects m_serial and m_calFile closed; leaves m_calFile
// closed and m_serial open. Ends the process, with the file left for the next run, when the
// file cannot be used, a required block is not taken, or the instrument stops answering. A
// block the calibration can do without that is not taken is named in the activity text.
//
// RestoreTransformMatrix: sends the four lines of the matrix file (m_strXformFilePath) to the
// instrument's matrix entry ("&V"), then the session's closing command. Expects m_xformFile
// closed and leaves it closed. Every answer of the matrix entry is awaited. A file that does
// not hold four lines of four integers is not sent; such a file, or an instrument that does not
// answer the entry, ends the process with the files kept for the next run.
// pRestored, when given, gets the records that were written back (for the read-back).
void RestoreCalibration(std::vector<CalibrationRecord>* pRestored = nullptr);
// pRestoredLines, when given, gets the matrix lines that were written (for the read-back).
void RestoreTransformMatrix(std::vector<std::string>* pRestoredLines = nullptr);
