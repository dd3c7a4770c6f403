#pragma once
// The scenario options of the simulated instrument on a command line ("--family 8",
// "--fault=silence:CK:2", ...), read into a SimOptions. The option table and its help text
// live in SimArguments.cpp; SimModelUsage (CSimServerModel.h) prints it.

#include <string>
#include <vector>

#include "sim/SimOptions.h"

// Applies every option of args to options (which keeps its defaults for options not named).
// False with a reason for an unknown option, a missing value or a malformed one.
bool ParseSimArguments(const std::vector<std::string>& args, SimOptions& options, std::string& strError);

// One fault in the form of "--fault": silence:CMD[:N], garbage:CMD[:N[:COUNT]],
// slow:CMD[:N[:MS]], power-cycle:CMD[:N], refuse-record:N, leave-engineering:N.
bool ParseSimFault(const std::string& strFault, SimFault& fault, std::string& strError);
