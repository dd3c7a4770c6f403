#pragma once
// The operating system's quit requests, handed to CConsoleSignals: on POSIX the signals SIGINT,
// SIGHUP and SIGTERM (SIGPIPE ignored, so that output to a closed terminal or pipe fails
// quietly); on Windows the console's control events (Ctrl-C, Ctrl-Break, the console window
// closed, log-off, shut-down).

// Installs the handlers (once per process is enough). False when they could not be installed.
bool InstallConsoleQuitHandlers();
