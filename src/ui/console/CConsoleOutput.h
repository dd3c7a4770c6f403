#pragma once
// Everything the terminal wizard prints goes through here: plain text, or with colour and
// in-place redrawing only when standard output is a terminal that can show them (a Windows
// console that takes virtual-terminal sequences) and NO_COLOR is not set. Output to a terminal
// or pipe that has gone away is dropped without a fault.

#include <string>

enum ConsoleColour : int {
    COLOUR_NONE,
    COLOUR_GREY,
    COLOUR_RED,
    COLOUR_GREEN,
    COLOUR_YELLOW,
    COLOUR_BOLD,
};

class CConsoleOutput {
public:
    // bTerminal: output is a terminal (in-place drawing allowed); bColour: colours allowed.
    CConsoleOutput(int fd, bool bTerminal, bool bColour);

    // The settings for standard output in this environment: colour and in-place drawing on a
    // terminal that can show them, unless NO_COLOR is set (to anything).
    static CConsoleOutput ForStandardOutput();

    // In-place drawing is possible.
    bool IsTerminal() const { return m_bTerminal; }
    bool HasColour() const { return m_bColour; }

    void Write(const std::string& strText);
    void WriteLine(const std::string& strText) { Write(strText + "\n"); }
    // The text in the colour, or plain when colour is off.
    std::string Coloured(const std::string& strText, ConsoleColour eColour) const;

    // In-place line (terminal only): replaces the current line with the text, without ending it.
    void RewriteLine(const std::string& strText);
    // Ends an in-place line that is still open, so that normal output starts on a new line.
    void EndOpenLine();

private:
    int m_fd;
    bool m_bTerminal;
    bool m_bColour;
    bool m_bLineOpen = false;
};
