#pragma once
// The wake-up of a waiting read on POSIX: a non-blocking pipe that the signal handlers write a
// byte into and that poll() watches beside standard input.

// Makes the pipe (once). False when the system refused it.
bool MakeConsoleWakePipe();

// The pipe's read end, readable when a quit request arrived; -1 before it is made.
int ConsoleWakeDescriptor();
