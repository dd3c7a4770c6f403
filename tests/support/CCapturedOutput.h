#pragma once
// Console output captured in a temporary file: not a terminal, so 80 columns and no colour.

#include <cstdio>
#include <string>

#include "ui/console/CConsoleOutput.h"

class CCapturedOutput {
public:
    CCapturedOutput() : m_file(std::tmpfile()), m_output(fileno(m_file), false, false) {}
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
