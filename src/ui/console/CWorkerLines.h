#pragma once
// Text from a worker's pipe cut into lines. A line is at most kMaxLineBytes: the rest of a
// longer one is dropped up to its line end, so that nothing a worker writes grows without end.

#include <string>
#include <vector>

class CWorkerLines {
public:
    // Longer than any result line a worker writes (its messages are bounded on their side).
    static constexpr size_t kMaxLineBytes = 256u * 1024u;

    // The whole lines the text completes, without their line ends ("\r\n" or "\n").
    std::vector<std::string> Add(const std::string& strText);
    // The last line when it had no line end (the pipe has closed).
    std::vector<std::string> Finish();

private:
    std::string m_strLine;
    bool m_bDropping = false;   // the line has reached the bound: the rest is dropped
};
