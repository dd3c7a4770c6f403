/*
 * Gives a test its own directory and the means to fill and list it. The constructor settles m_path
 * once and the other methods work from it; if no directory can be made, the constructor throws and
 * no object exists. Listing goes through NamesStartingWith, and DataNamesStartingWith only filters
 * its result.
 */
#include "support/CScratchDirectory.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

CScratchDirectory::CScratchDirectory()
{
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int nTry = 0; nTry < 100; ++nTry) {
        const std::filesystem::path candidate = base / ("firmlift-test-" + std::to_string(random()));
        std::error_code ec;
        // False both for a name already taken and for an error, so a directory that someone else
        // made is never adopted. Another random name is then tried, up to 100 in all.
        if (std::filesystem::create_directory(candidate, ec)) {
            // The canonical form, so that it compares equal to what the system reports.
            m_path = std::filesystem::canonical(candidate);
            return;
        }
    }
    throw std::runtime_error("no scratch directory could be created");
}

CScratchDirectory::~CScratchDirectory()
{
    std::error_code ec;
    // Directories a test locked up are opened again first so that everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // is_directory follows links, so links are left out to keep the mode of a directory
        // outside the tree unchanged. The iterator enters a directory only on the next increment,
        // after its permissions are added.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
    }
    std::filesystem::remove_all(m_path, ec);
}

std::string CScratchDirectory::WriteFile(const std::string& strName, const std::string& strBytes) const
{
    const std::string strPath = (m_path / strName).string();
    std::ofstream file(strPath, std::ios::out | std::ios::binary | std::ios::trunc);
    file.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
    if (!file) throw std::runtime_error("cannot write " + strPath);
    return strPath;
}

std::vector<std::string> CScratchDirectory::DataNamesStartingWith(const std::string& strPrefix) const
{
    std::vector<std::string> names = NamesStartingWith(strPrefix);
    std::erase_if(names, [](const std::string& strName) { return strName.ends_with(".id"); });
    return names;
}

std::vector<std::string> CScratchDirectory::NamesStartingWith(const std::string& strPrefix) const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
        const std::string strName = entry.path().filename().string();
        // Matches only at position 0; an empty prefix takes every name.
        if (strName.rfind(strPrefix, 0) == 0) names.push_back(strName);
    }
    // Directories are iterated in no particular order; sorting lets tests compare lists.
    std::sort(names.begin(), names.end());
    return names;
}
