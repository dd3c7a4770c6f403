#pragma once
// The ports of a run of several ports while it goes on. On a terminal one line per port, drawn
// again in place as its worker moves on (its stage and progress, then how it ended); otherwise
// plain lines on standard error for a script or a log: "PORT: stage: NAME" as each stage
// begins, "PORT: progress: TEXT" every tenth of the download, "PORT: ended: OUTCOME".

#include <cstdint>
#include <string>
#include <vector>

#include "ui/console/WorkerReport.h"

class CConsoleOutput;

class CPortLinesView {
public:
    // The shortest time between two drawings of the lines on a terminal.
    static constexpr uint64_t kRedrawMs = 100;

    // output: where the lines are drawn on a terminal; errors: where plain lines go otherwise.
    CPortLinesView(CConsoleOutput& output, CConsoleOutput& errors);

    void Show(const std::vector<WorkerReport>& reports);
    // The last drawing, whatever the time: the lines as the run ended.
    void Finish(const std::vector<WorkerReport>& reports);

private:
    // The lines are drawn again in place (a terminal that takes escape sequences).
    bool Redraws() const;

    struct Seen {
        std::string strStage;
        int nTenth = -1;
        bool bEnded = false;
    };

    void Draw(const std::vector<WorkerReport>& reports);
    void WritePlain(const std::vector<WorkerReport>& reports);

    CConsoleOutput& m_output;
    CConsoleOutput& m_errors;
    size_t m_nDrawn = 0;              // lines drawn last time on the terminal
    std::vector<std::string> m_drawn;
    uint64_t m_tLastDraw = 0;
    std::vector<Seen> m_seen;         // per port, what the plain lines have told
};
