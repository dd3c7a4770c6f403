/*
 * Supplies the console program with its Windows parts: the platform services, the device factory,
 * the message dispatch and some help text. Both objects are built on first call and every caller
 * shares the same one, so the references hold until the statics are destroyed at exit.
 */
#include "ui/console/ConsolePlatform.h"

#include "platform/win32/CWin32PlatformServices.h"
#include "platform/win32/DispatchThreadMessages.h"
#include "serial/win32/CWin32CommDeviceFactory.h"

CPlatformServices& ConsolePlatformServices()
{
    static CWin32PlatformServices platform;
    return platform;
}

CCommDeviceFactory& ConsoleDeviceFactory()
{
    static CWin32CommDeviceFactory factory;
    return factory;
}

// Passes on the result of the message dispatch; ConsoleWaitForHandles takes false from the same
// call as a quit request.
bool DispatchPlatformEvents() { return DispatchThreadMessages(); }

const char* ReadMeHelpLine()
{
    return "  readme                       open README.TXT in Notepad\n";
}

const char* TemporaryFilesHelp()
{
    return "Temporary files: the calibration backup quorva_flash.tmp and the transformation\n"
           "matrix quorva_xform.tmp, kept while an upgrade is under way (and after an\n"
           "interrupted one, for the next run) in the user's temporary folder (TEMP).\n"
           "One run at a time uses a folder of saved data (it holds a lock on firmlift.lock\n"
           "there, which the system drops when the run ends, also when it is killed): a\n"
           "second run on the same folder stops before it opens its port, exit status 5.\n"
           "Give each instrument its own folder (--temp-dir DIR) or wait for the other run.\n";
}
