#pragma once
// firmlift --report [FILE]: writes the support report (SupportReport.h) of this working
// directory's setup.ini and image, of the session log (--log FILE, or the usual one) and of the
// archive's record of one instrument (--serial N, else the one the log's last run talked to) into
// FILE, by default firmlift-report-DATE-TIME.txt in the working directory, never over a file
// that exists; then says what it holds and where it is. Exit status 0 when written, 1 when the
// file cannot be written.

#include <string>

// strSerial: the serial number --serial gave (digits, checked by the option table), or empty.
int RunReportMode(const std::string& strFile, const std::string& strLogPath, const std::string& strSerial);
