#include "ui/console/CCheckUserInterface.h"

#include <cstdio>
#include <cstdlib>

#include "platform/CClock.h"
#include "session/CFirmliftApp.h"
#include "session/CRuntime.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/ConsoleStream.h"
#include "ui/console/StandardDescriptors.h"

namespace {

// The moving indicator's frames, one per redraw: plain characters every terminal shows.
constexpr char kIndicatorFrames[] = {'|', '/', '-', '\\'};

std::string ElapsedText(uint64_t nMs)
{
    const uint64_t nSeconds = nMs / 1000;
    char szText[32];
    std::snprintf(szText, sizeof szText, "%u:%02u", static_cast<unsigned>(nSeconds / 60),
                  static_cast<unsigned>(nSeconds % 60));
    return szText;
}

// The last line of a text that has one, without its line end.
std::string LastLine(const std::string& strText)
{
    const size_t nEnd = strText.find_last_not_of("\r\n");
    if (nEnd == std::string::npos) return std::string();
    const size_t nBreak = strText.find_last_of("\r\n", nEnd);
    const size_t nStart = nBreak == std::string::npos ? 0 : nBreak + 1;
    return strText.substr(nStart, nEnd + 1 - nStart);
}

} // namespace

CCheckUserInterface::CCheckUserInterface()
    : m_standardError(kStandardErrorDescriptor, ConsoleIsTerminal(kStandardErrorDescriptor), false),
      m_errors(m_standardError)
{
    m_errors.SetWrapping(false);
}

CCheckUserInterface::CCheckUserInterface(CConsoleOutput& errors)
    : m_standardError(kStandardErrorDescriptor, false, false), m_errors(errors)
{
    m_errors.SetWrapping(false);
}

void CCheckUserInterface::ShowError(const std::string& strText) { m_errors.WriteLine("firmlift: " + strText); }

void CCheckUserInterface::ShowInformation(const std::string& strText) { m_errors.WriteLine(strText); }

void CCheckUserInterface::SetActivityText(const std::string& strText)
{
    CSilentUserInterface::SetActivityText(strText);
    // A new step: its line (off a terminal it is the one line of the step), and the time
    // counts from now.
    const std::string strLine = LastLine(strText);
    if (strLine.empty() || strLine == m_strShownActivity) return;
    m_strShownActivity = strLine;
    m_errors.WriteLine(strLine);
    m_tStepStart = CRuntime::Clock().NowMs();
    m_tLastShown = m_tStepStart;
    m_bStarted = true;
}

bool CCheckUserInterface::DispatchPendingEvents()
{
    // The system's messages for this thread; a request to quit among them counts as Ctrl-C.
    if (!DispatchPlatformEvents()) CConsoleSignals::NoteRequest(false);
    ShowMotion();
    return !CConsoleSignals::QuitRequested();
}

void CCheckUserInterface::ShowMotion()
{
    const uint64_t tNow = CRuntime::Clock().NowMs();
    if (!m_bStarted) {
        m_bStarted = true;
        m_tStepStart = tNow;
        m_tLastShown = tNow;
        return;
    }
    const uint64_t nElapsed = tNow - m_tStepStart;
    if (m_errors.IsTerminal()) {
        if (tNow - m_tLastShown < kRedrawMs) return;
        m_tLastShown = tNow;
        const char cFrame = kIndicatorFrames[m_nFrame++ % sizeof kIndicatorFrames];
        m_errors.DrawTransientLine(std::string("  ") + cFrame + " working " + ElapsedText(nElapsed));
        return;
    }
    if (tNow - m_tLastShown < kStillRunningMs) return;
    m_tLastShown = tNow;
    m_errors.WriteLine("  still working, " + ElapsedText(nElapsed));
}

void CCheckUserInterface::EndProcess(int nExitStatus)
{
    m_errors.EndOpenLine();
    // The port is released: a pseudo-terminal would otherwise stay locked for the next run.
    if (CFirmliftApp* pApp = CFirmliftApp::Current()) pApp->m_serial.Close();
    std::fflush(stdout);
    std::exit(nExitStatus);
}
