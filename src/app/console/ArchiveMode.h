#pragma once
// The calibration archive from the command line:
//   firmlift --archive                      the instruments the archive knows
//   firmlift --history SERIAL               one instrument's upgrade log and its entries
//   firmlift --restore SERIAL [--entry WHEN] --port PORT [--baud RATE] [--parity P] [--stop N]
//                                           an archived calibration back into its instrument
// (--archive-dir DIR, taken out of the command line before, names the archive's folder.)
// Exit status: 0 done (restored and read back equal), 1 nothing found or the restore failed,
// 2 usage error, 3 cancelled, 4 refused (another serial number, the boot firmware).

#include <cstdint>
#include <string>

#include "app/console/ProgramArguments.h"

enum ArchiveCommandKind : int {
    ARCHIVE_LIST,      // --archive
    ARCHIVE_HISTORY,   // --history SERIAL
    ARCHIVE_RESTORE,   // --restore SERIAL ...
};

struct ArchiveCommand {
    ArchiveCommandKind eKind = ARCHIVE_LIST;
    int32_t nSerialNumber = -1;
    std::string strEntry;        // --entry
    ProgramOptions line;         // --port and its settings (the restore only)
};

// Whether one of the arguments is --archive, --history or --restore.
bool IsArchiveCommandLine(int argc, const char* const* argv);

// Reads the command line; false, with the message, on a usage error.
bool ParseArchiveArguments(int argc, const char* const* argv, ArchiveCommand& command, std::string& strError);

// What --archive and --history print (standard output), and the notes on what was passed over
// (standard error). The exit status as above.
struct ArchiveReport {
    std::string strText;
    std::string strNotes;
    int nExitStatus = 0;
};
ArchiveReport ArchiveListText();
ArchiveReport ArchiveHistoryText(int32_t nSerialNumber);
// The same history as one JSON line (--history --json): "serial_number", "folder", "upgrades"
// (the log's lines), "entries" (each {"name", "standing", "what"}, oldest first, "standing" the
// mark --history prints) and "notes" (what was passed over). The notes also go to strNotes.
ArchiveReport ArchiveHistoryJson(int32_t nSerialNumber);

// Runs the command; the exit status as above.
// bJson: --history prints its JSON line instead.
int RunArchiveMode(int argc, const char* const* argv, const std::string& strLogPath, bool bJson = false);
