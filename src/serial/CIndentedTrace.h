#pragma once
// A scope trace: constructed with the name of the routine being traced, it writes trace lines
// with Output. Tracing is switched off in this program: nothing is written anywhere.

#include <string>

class CIndentedTrace {
public:
    explicit CIndentedTrace(const char* pszLabel);
    ~CIndentedTrace();
    CIndentedTrace(const CIndentedTrace&) = delete;
    CIndentedTrace& operator=(const CIndentedTrace&) = delete;

    // A trace line, printf-style. Writes nothing while tracing is off.
    template <typename... Args>
    void Output(const char* pszFormat, const Args&... args) const
    {
        (void)pszFormat;
        ((void)args, ...);
    }

    const std::string& Label() const { return m_strLabel; }

private:
    std::string m_strLabel;
};
