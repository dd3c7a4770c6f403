#pragma once
// Sets or removes environment variables of this process for one test and puts the old values
// back afterwards, so a test neither depends on nor changes the developer's environment.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CEnvironmentGuard {
public:
    CEnvironmentGuard() = default;
    CEnvironmentGuard(const CEnvironmentGuard&) = delete;
    CEnvironmentGuard& operator=(const CEnvironmentGuard&) = delete;
    ~CEnvironmentGuard()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) Put(it->first, it->second);
    }

    // Sets strName to value, or removes it when there is none.
    void Set(const std::string& strName, const std::optional<std::string>& value)
    {
        const char* pszOld = std::getenv(strName.c_str());
        m_saved.emplace_back(strName, pszOld ? std::optional<std::string>(pszOld) : std::nullopt);
        Put(strName, value);
    }

private:
    static void Put(const std::string& strName, const std::optional<std::string>& value)
    {
#ifdef _WIN32
        // An empty value removes the variable.
        _putenv_s(strName.c_str(), value ? value->c_str() : "");
#else
        if (value) setenv(strName.c_str(), value->c_str(), 1);
        else unsetenv(strName.c_str());
#endif
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
