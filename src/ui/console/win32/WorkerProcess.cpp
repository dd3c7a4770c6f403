#include "ui/console/WorkerProcess.h"

// Several ports at once are not built on Windows yet: the command line says so before anything
// is opened, and a run of one port works as ever.

bool WorkersAvailable(std::string& strWhy)
{
    strWhy = "several ports at once are not available in the Windows build: give one --port per run";
    return false;
}

std::string OwnProgramPath(const char* pszArgv0) { return pszArgv0 != nullptr ? pszArgv0 : "firmlift.exe"; }

std::unique_ptr<CWorkerChannel> StartWorker(const std::string&, const std::vector<std::string>&, std::string& strError)
{
    std::string strWhy;
    WorkersAvailable(strWhy);
    strError = strWhy;
    return nullptr;
}

void WaitForWorkers(uint32_t) {}
