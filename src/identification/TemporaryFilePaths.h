#pragma once
// The two temporary backup files of an upgrade: the calibration backup (NVRAM parameter
// blocks) and the transformation-matrix backup. They live in the platform's temporary
// directory (on POSIX a private per-user directory) and survive an interrupted upgrade, so
// that the next run can offer them.

class CFirmliftApp;

constexpr const char* kCalibrationBackupName = "quorva_flash.tmp";
constexpr const char* kMatrixBackupName = "quorva_xform.tmp";

// Sets m_strCalFilePath and m_strXformFilePath: the temporary directory, the platform's path
// separator and the name. The Windows temporary directory ends with a backslash already, so
// the Windows paths hold two in a row, which the system accepts; a POSIX path does not double
// its slash.
void SetTemporaryFilePaths(CFirmliftApp& app);
