#pragma once
// What the terminal wizard takes from its platform beyond the streams: the platform services
// and the serial device factory of this operating system, the thread's own events, and the
// lines of the help text that differ between systems.

class CCommDeviceFactory;
class CPlatformServices;

// Made once per process, on first use.
CPlatformServices& ConsolePlatformServices();
CCommDeviceFactory& ConsoleDeviceFactory();

// Lets the system's messages for this thread through while a port or a prompt waits (none on
// POSIX). False when the thread was asked to quit.
bool DispatchPlatformEvents();

// The help text's line on the read-me command, and its paragraph on the temporary files.
const char* ReadMeHelpLine();
const char* TemporaryFilesHelp();
