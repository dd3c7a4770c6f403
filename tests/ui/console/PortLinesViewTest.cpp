// The lines of the ports while a run of several ports goes on: on a terminal one line per port,
// drawn again in place (the cursor back up over the lines, each cleared); otherwise plain
// lines that say each stage, every tenth of the download and the end once.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "session/CRuntime.h"
#include "sim/CVirtualClock.h"
#include "support/ReadWholeFile.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/CPortLinesView.h"

namespace {

WorkerReport Running(const std::string& strPort, const std::string& strStage, const std::string& strProgress)
{
    WorkerReport report;
    report.strPort = strPort;
    report.strStage = strStage;
    report.strProgress = strProgress;
    return report;
}

} // namespace

TEST(PortLinesView, TerminalRedrawsOneLinePerPortInPlace)
{
    CVirtualClock clock(1000);
    CRuntimeScope scope(&clock, nullptr, nullptr);
    FILE* pOut = std::tmpfile();
    FILE* pErr = std::tmpfile();
    CConsoleOutput output(fileno(pOut), true, true);
    CConsoleOutput errors(fileno(pErr), false, false);
    CPortLinesView view(output, errors);

    std::vector<WorkerReport> reports{Running("A", "download", "download 10%"), Running("B", "backup", "")};
    view.Show(reports);
    reports[0].strProgress = "download 20%";
    view.Show(reports);   // too soon after the first drawing: nothing
    clock.Advance(CPortLinesView::kRedrawMs);
    view.Show(reports);
    reports[1].eEnd = WORKER_EXITED;
    reports[1].nExitStatus = 4;
    view.Finish(reports);

    EXPECT_EQ(ReadWholeStream(pOut), "\x1b[2KA: download 10%\n\x1b[2KB: backup\n"
                               "\x1b[2F\x1b[2KA: download 20%\n\x1b[2KB: backup\n"
                               "\x1b[2F\x1b[2KA: download 20%\n\x1b[2KB: refused in backup\n");
    EXPECT_EQ(ReadWholeStream(pErr), "");
    std::fclose(pOut);
    std::fclose(pErr);
}

TEST(PortLinesView, PlainLinesTellEachStageEveryTenthAndTheEndOnce)
{
    // Off a terminal, and on one without colour (NO_COLOR: no escape sequence to go back up).
    for (const bool bTerminal : {false, true}) {
        SCOPED_TRACE(bTerminal ? "a terminal without colour" : "no terminal");
        FILE* pOut = std::tmpfile();
        FILE* pErr = std::tmpfile();
        CConsoleOutput output(fileno(pOut), bTerminal, false);
        CConsoleOutput errors(fileno(pErr), false, false);
        CPortLinesView view(output, errors);

        std::vector<WorkerReport> reports{Running("A", "download", "download 3%")};
        for (const char* pszProgress : {"download 3%", "download 9%", "download 10%", "download 14%", "download 21%"}) {
            reports[0].strProgress = pszProgress;
            view.Show(reports);
        }
        reports[0].eEnd = WORKER_EXITED;
        reports[0].nExitStatus = 0;
        view.Show(reports);
        view.Finish(reports);

        EXPECT_EQ(ReadWholeStream(pErr), "A: stage: download\nA: progress: download 3%\nA: progress: download 10%\n"
                                         "A: progress: download 21%\nA: ended: completed\n");
        EXPECT_EQ(ReadWholeStream(pOut), "");
        std::fclose(pOut);
        std::fclose(pErr);
    }
}
