#include "ui/console/CPortLinesView.h"

#include <cstdlib>

#include "platform/CClock.h"
#include "session/CRuntime.h"
#include "ui/console/CConsoleOutput.h"

namespace {

// The cursor to the start of the line n lines up, and a line cleared (ANSI/VT sequences).
std::string LinesUp(size_t n) { return "\x1b[" + std::to_string(n) + "F"; }
constexpr const char* kEraseWholeLine = "\x1b[2K";

// The tenth of the work a progress text ("download 47%") has reached; -1 when it tells none.
int TenthOf(const std::string& strProgress)
{
    const size_t nPercent = strProgress.rfind('%');
    if (nPercent == std::string::npos) return -1;
    size_t nStart = nPercent;
    while (nStart > 0 && strProgress[nStart - 1] >= '0' && strProgress[nStart - 1] <= '9') --nStart;
    if (nStart == nPercent || nPercent - nStart > 3) return -1;
    return std::atoi(strProgress.substr(nStart, nPercent - nStart).c_str()) / 10;
}

} // namespace

CPortLinesView::CPortLinesView(CConsoleOutput& output, CConsoleOutput& errors) : m_output(output), m_errors(errors)
{
}

bool CPortLinesView::Redraws() const
{
    // Going back up over the lines takes escape sequences: a terminal without colour (NO_COLOR)
    // gets the lines written as they change instead.
    return m_output.IsTerminal() && m_output.HasColour();
}

void CPortLinesView::Show(const std::vector<WorkerReport>& reports)
{
    if (!Redraws()) {
        WritePlain(reports);
        return;
    }
    const uint64_t tNow = CRuntime::Clock().NowMs();
    if (m_nDrawn > 0 && tNow - m_tLastDraw < kRedrawMs) return;
    m_tLastDraw = tNow;
    Draw(reports);
}

void CPortLinesView::Finish(const std::vector<WorkerReport>& reports)
{
    if (Redraws()) Draw(reports);
    else WritePlain(reports);
}

void CPortLinesView::Draw(const std::vector<WorkerReport>& reports)
{
    std::vector<std::string> lines;
    const size_t nColumns = m_output.Columns();
    for (const WorkerReport& report : reports) {
        std::string strLine = WorkerStatusLine(report);
        // A line that wrapped would push the others down: each stays within the width.
        if (nColumns > 1 && strLine.size() >= nColumns) strLine.resize(nColumns - 1);
        lines.push_back(strLine);
    }
    if (lines == m_drawn) return;
    std::string strBytes = m_nDrawn > 0 ? LinesUp(m_nDrawn) : std::string();
    for (const std::string& strLine : lines) strBytes += kEraseWholeLine + strLine + "\n";
    m_output.Write(strBytes);
    m_nDrawn = lines.size();
    m_drawn = std::move(lines);
}

void CPortLinesView::WritePlain(const std::vector<WorkerReport>& reports)
{
    m_seen.resize(reports.size());
    for (size_t i = 0; i < reports.size(); ++i) {
        const WorkerReport& report = reports[i];
        Seen& seen = m_seen[i];
        if (seen.bEnded) continue;
        if (report.strStage != seen.strStage && !report.strStage.empty()) {
            seen.strStage = report.strStage;
            seen.nTenth = -1;
            m_errors.WriteLine(report.strPort + ": stage: " + report.strStage);
        }
        const int nTenth = TenthOf(report.strProgress);
        if (nTenth > seen.nTenth) {
            seen.nTenth = nTenth;
            m_errors.WriteLine(report.strPort + ": progress: " + report.strProgress);
        }
        if (report.eEnd != WORKER_RUNNING) {
            seen.bEnded = true;
            m_errors.WriteLine(report.strPort + ": ended: " + WorkerStatusLine(report).substr(report.strPort.size() + 2));
        }
    }
}
