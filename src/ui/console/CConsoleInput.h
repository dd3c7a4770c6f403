#pragma once
// Line input of the terminal wizard. Lines are taken in order, one per prompt, none discarded,
// whether they are typed on a terminal or come from a script; a line ends with a line feed (a
// carriage return before it is dropped) or with the end of input. A line longer than
// kMaxLineChars keeps its first kMaxLineChars characters; the rest of it is dropped.
//
// A read ends early with INPUT_QUIT when a quit request is pending (Ctrl-C, a closed terminal,
// a request to end), and with INPUT_END at the end of input (end of a script, Ctrl-D or Ctrl-Z,
// a terminal that went away).

#include <string>

enum InputResult : int {
    INPUT_LINE,
    INPUT_END,
    INPUT_QUIT,
    INPUT_TIMEOUT,
};

class CConsoleInput {
public:
    // Longest line kept, in characters.
    static constexpr size_t kMaxLineChars = 1024;

    // fd: the C runtime's descriptor of the stream (0 for standard input).
    explicit CConsoleInput(int fd);
    ~CConsoleInput();
    CConsoleInput(const CConsoleInput&) = delete;
    CConsoleInput& operator=(const CConsoleInput&) = delete;

    // Standard input is a terminal (a person types); otherwise the input is a script.
    bool IsTerminal() const { return m_bTerminal; }

    // The next line, taken. nTimeoutMs < 0 waits without limit.
    InputResult ReadLine(std::string& strLine, int nTimeoutMs = -1);

    // The next line without taking it: a later ReadLine returns it again.
    InputResult PeekLine(std::string& strLine, int nTimeoutMs);

    // Waits up to nTimeoutMs for a quit request only, reading nothing.
    InputResult WaitForQuit(int nTimeoutMs);

private:
    // Moves bytes from the stream into the buffer until a whole line is there, the input
    // ends, a quit is requested or the time is up.
    InputResult Fill(int nTimeoutMs);
    bool HasWholeLine() const;
    std::string TakeLine(bool bConsume);

    int m_fd;
    bool m_bTerminal;
    bool m_bEnd = false;
    bool m_bDropping = false;   // inside the over-long part of a line
    std::string m_strBuffer;
};
