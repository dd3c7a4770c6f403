#include "platform/Utf8Path.h"

#include <exception>

std::filesystem::path PathFromUtf8(const std::string& strPath)
{
    // The char8_t form is taken as UTF-8 on every system (a narrow std::string would be taken
    // in the C runtime's locale on Windows).
    const std::u8string strText(strPath.begin(), strPath.end());
    try {
        return std::filesystem::path(strText);
    } catch (const std::exception&) {
        return std::filesystem::path();
    }
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
    try {
        const std::u8string strText = path.u8string();
        return std::string(strText.begin(), strText.end());
    } catch (const std::exception&) {
        return std::string();
    }
}
