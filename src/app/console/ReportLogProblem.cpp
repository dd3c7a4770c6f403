/*
 * Prints the caller's text and a newline to standard error.
 */
#include "app/console/ReportLogProblem.h"

#include <cstdio>

// Passed through %s, so percent signs in strText print literally.
void ReportLogProblem(const std::string& strText) { std::fprintf(stderr, "firmlift: %s\n", strText.c_str()); }
