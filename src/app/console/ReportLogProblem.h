#pragma once
// A session log that cannot be written is said on standard error, as "firmlift: <problem>";
// the run goes on.

#include <string>

void ReportLogProblem(const std::string& strText);
