#pragma once
// Sets an environment variable of this process for the lifetime of the object and removes it
// afterwards (the tests that use it do not expect it set before).

#include <cstdlib>
#include <string>

class CEnvironmentVariable {
public:
    CEnvironmentVariable(std::string strName, const std::string& strValue) : m_strName(std::move(strName))
    {
#ifdef _WIN32
        _putenv_s(m_strName.c_str(), strValue.c_str());
#else
        setenv(m_strName.c_str(), strValue.c_str(), 1);
#endif
    }
    ~CEnvironmentVariable()
    {
#ifdef _WIN32
        _putenv_s(m_strName.c_str(), "");
#else
        unsetenv(m_strName.c_str());
#endif
    }
    CEnvironmentVariable(const CEnvironmentVariable&) = delete;
    CEnvironmentVariable& operator=(const CEnvironmentVariable&) = delete;

private:
    std::string m_strName;
};
