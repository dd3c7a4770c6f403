#pragma once
// What the supervisor of a run of several ports learns of one port's worker: the lines it
// writes for scripts (on standard error "stage: NAME", "progress: TEXT", "error: TEXT",
// "outcome: NAME (exit status N)"; on standard output its JSON result as the last line) and how
// the process ended. From these come the port's line while the run goes on, the table and the
// combined JSON result at its end, and the run's exit status.

#include <string>
#include <vector>

// How a worker ended.
enum WorkerEnd : int {
    WORKER_RUNNING,       // not yet
    WORKER_EXITED,        // ended by itself with an exit status
    WORKER_CRASHED,       // ended by a signal or an abnormal end the system reported
    WORKER_HUNG,          // wrote nothing for longer than any wait of an upgrade; it was killed
    WORKER_NOT_STARTED,   // could not be started (or its folder could not be made)
};

struct WorkerReport {
    // Error lines kept per port, each at most kMaxErrorBytes: the rest is only counted.
    static constexpr size_t kMaxErrors = 16;
    static constexpr size_t kMaxErrorBytes = 1024;

    std::string strPort;         // as given with --port
    std::string strFolderPath;   // where its saved data and session log are kept
    WorkerEnd eEnd = WORKER_RUNNING;
    int nExitStatus = -1;        // the worker's own, when it exited
    std::string strEndNote;      // how it ended when it did not exit: "signal 11", "no output for 90 s"
    std::string strStage;        // the stage it is in (or ended in)
    std::string strProgress;     // the last progress it reported in that stage
    std::vector<std::string> errors;
    size_t nErrorsLeftOut = 0;
    std::string strResultLine;   // its last standard-output line that opens a JSON object
};

// Takes one line of the worker's standard error or standard output into the report.
void TakeWorkerErrorLine(WorkerReport& report, const std::string& strLine);
void TakeWorkerOutputLine(WorkerReport& report, const std::string& strLine);

// The port's exit status: the worker's own when it exited, otherwise failed.
int WorkerExitStatus(const WorkerReport& report);

// The exit status of the whole run: 0 only when every port completed; otherwise the most
// serious of the ports' outcomes, in the order failed (a crash and a hang included),
// cancelled, refused, setup unusable.
int CombinedExitStatus(const std::vector<WorkerReport>& reports);

// The port's line while the run goes on: the port, its stage and progress, or how it ended.
std::string WorkerStatusLine(const WorkerReport& report);

// The table printed at the end, a row per port (port, serial number, firmware before and
// after, verified, outcome), then for each port that did not complete its errors and where its
// saved data are kept. Every line ends with '\n'.
std::string WorkerResultTable(const std::vector<WorkerReport>& reports);

// The combined result as one line of JSON, without its line end: the run's outcome and exit
// status, and a row per port with the port, its folder, how its worker ended, its exit status
// and outcome, its errors, and the worker's own result whole (null when none could be read).
std::string CombinedResultJson(const std::vector<WorkerReport>& reports);
