#pragma once
// Where the calibration archive is kept: the folder given on the command line (--archive-dir),
// else the setup file's "ArchiveFolder", else "archive" in the user's data folder.

#include <string>

// The command line's folder for the rest of the process; empty gives the setup's or the default.
void SetArchiveFolderOption(const std::string& strFolder);
// The command line's folder (a full path), empty when none was given: the workers of a run of
// several ports are given it too.
std::string ArchiveFolderFromCommandLine();

// The archive's folder for the current session (TheApp()); empty when there is none at all (no
// data folder can be made and none is named).
std::string ArchiveFolderPath();

// Before any port is opened: whether the archive's folder can be made and written. Empty when it
// can; otherwise the message for the user (nothing has been sent to the instrument then).
std::string CheckArchiveFolder();
