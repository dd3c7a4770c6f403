#pragma once
// The command line as UTF-8, as every path and text inside the program is. On Windows the C
// runtime's argv holds the arguments in the ANSI code page, where a folder named in another
// script arrives as '?'; the wide command line holds them whole. On POSIX argv is kept as given.

// Points argv at the arguments as UTF-8 (kept for the life of the process) and sets argc to
// their number. Left as they were when the system cannot give the wide command line.
void UseUtf8Arguments(int& argc, char**& argv);
