/*
 * Supplies the POSIX answers to the console's platform questions: the services object, the serial
 * device factory, and help texts that differ by system. Each object is a function-local static, so
 * it is built on the first call and later calls return the same instance.
 */
#include "ui/console/ConsolePlatform.h"

#include "platform/posix/CPosixPlatformServices.h"
#include "serial/posix/CPosixCommDeviceFactory.h"

CPlatformServices& ConsolePlatformServices()
{
    // The caller gets a reference to a static that lives until the process exits, and must not
    // delete it.
    static CPosixPlatformServices platform;
    return platform;
}

CCommDeviceFactory& ConsoleDeviceFactory()
{
    static CPosixCommDeviceFactory factory;
    return factory;
}

// Nothing is pumped here; the result is a constant true.
bool DispatchPlatformEvents() { return true; }

const char* ReadMeHelpLine()
{
    return "  readme                       README.TXT in the pager (PAGER, less or more)\n";
}

const char* TemporaryFilesHelp()
{
    return "Temporary files: the calibration backup quorva_flash.tmp and the transformation\n"
           "matrix quorva_xform.tmp, kept while an upgrade is under way (and after an\n"
           "interrupted one, for the next run) in a private directory (mode 0700):\n"
           "$XDG_STATE_HOME/firmlift, else $HOME/.local/state/firmlift, else\n"
           "/var/tmp/firmlift-UID, else the working directory. One run at a time uses a\n"
           "folder of saved data (it holds a lock on firmlift.lock there, which the system\n"
           "drops when the run ends, also when it is killed): a second run on the same\n"
           "folder stops before it opens its port, exit status 5. Give each instrument its\n"
           "own folder (--temp-dir DIR) or wait for the other run to end.\n";
}
