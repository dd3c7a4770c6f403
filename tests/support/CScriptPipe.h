#pragma once
// A script fed through a pipe, as a shell feeds standard input: the whole script is written and
// the writing end closed, so that a reader gets the lines and then the end of input. The reading
// end is a C runtime descriptor, as the terminal wizard's input takes it.

#include <string>

class CScriptPipe {
public:
    explicit CScriptPipe(const std::string& strScript);
    ~CScriptPipe();
    CScriptPipe(const CScriptPipe&) = delete;
    CScriptPipe& operator=(const CScriptPipe&) = delete;

    int ReadEnd() const { return m_fdRead; }

private:
    int m_fdRead = -1;
};
