#pragma once
// How wide the terminal wizard's lines may be. One implementation per platform (posix/ and
// win32/).

// The columns a line of the stream may fill: the terminal's width (POSIX: TIOCGWINSZ; Windows:
// the console window's width less one, since a console that is written to its last column
// moves to the next line by itself). 0 when the stream is no terminal or tells no width.
int ConsoleColumns(int fd);
