#include "ui/console/CCheckUserInterface.h"

#include <cstdio>
#include <cstdlib>

#include "session/CFirmliftApp.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/ConsolePlatform.h"

void CCheckUserInterface::ShowError(const std::string& strText) { std::fprintf(stderr, "firmlift: %s\n", strText.c_str()); }

void CCheckUserInterface::ShowInformation(const std::string& strText) { std::fprintf(stderr, "%s\n", strText.c_str()); }

bool CCheckUserInterface::DispatchPendingEvents()
{
    // The system's messages for this thread; a request to quit among them counts as Ctrl-C.
    if (!DispatchPlatformEvents()) CConsoleSignals::NoteRequest(false);
    return !CConsoleSignals::QuitRequested();
}

void CCheckUserInterface::EndProcess(int nExitStatus)
{
    // The port is released: a pseudo-terminal would otherwise stay locked for the next run.
    if (CFirmliftApp* pApp = CFirmliftApp::Current()) pApp->m_serial.Close();
    std::fflush(stdout);
    std::exit(nExitStatus);
}
