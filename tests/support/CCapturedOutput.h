#pragma once
// Console output captured in a temporary file: not a terminal, so 80 columns and no colour;
// or taken as a terminal (in-place lines drawn) with or without colour.

#include <cstdio>
#include <string>

#include "ui/console/CConsoleOutput.h"

class CCapturedOutput {
public:
    CCapturedOutput() : CCapturedOutput(false, false) {}
    CCapturedOutput(bool bTerminal, bool bColour)
        : m_file(std::tmpfile()), m_output(fileno(m_file), bTerminal, bColour)
    {
    }
    ~CCapturedOutput() { std::fclose(m_file); }
    CCapturedOutput(const CCapturedOutput&) = delete;
    CCapturedOutput& operator=(const CCapturedOutput&) = delete;
    CConsoleOutput& Output() { return m_output; }
    std::string Text()
    {
        std::string strText;
        std::rewind(m_file);
        for (int c = std::fgetc(m_file); c != EOF; c = std::fgetc(m_file)) strText += static_cast<char>(c);
        return strText;
    }

private:
    FILE* m_file;
    CConsoleOutput m_output;
};
