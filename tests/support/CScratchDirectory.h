#pragma once
// A fresh directory under the system's temporary directory for one test, removed with
// everything in it when the test ends.

#include <filesystem>
#include <string>
#include <vector>

class CScratchDirectory {
public:
    CScratchDirectory();
    ~CScratchDirectory();
    CScratchDirectory(const CScratchDirectory&) = delete;
    CScratchDirectory& operator=(const CScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string PathText() const { return m_path.string(); }
    // The path of a name inside the directory.
    std::string operator/(const std::string& strName) const { return (m_path / strName).string(); }

    // Writes bytes to a file in the directory (created or replaced); returns its path.
    std::string WriteFile(const std::string& strName, const std::string& strBytes) const;

    // The names of the directory's entries that begin with strPrefix, sorted.
    std::vector<std::string> NamesStartingWith(const std::string& strPrefix) const;

    // The same without the owner files of saved data (names ending ".id"): the data files alone.
    std::vector<std::string> DataNamesStartingWith(const std::string& strPrefix) const;

private:
    std::filesystem::path m_path;
};
