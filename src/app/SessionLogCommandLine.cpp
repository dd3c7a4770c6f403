#include "app/SessionLogCommandLine.h"

#include <vector>

namespace {

// Arguments kept at most, and bytes of one kept: the log's line is bounded whatever is given.
constexpr int kMaxArguments = 64;
constexpr size_t kMaxArgumentBytes = 512;

std::vector<std::string>& Arguments()
{
    static std::vector<std::string> s_arguments;
    return s_arguments;
}

// One argument as a shell would take it back: bare when it is plain, else in double quotes.
std::string Quoted(const std::string& strArgument)
{
    if (!strArgument.empty() && strArgument.find_first_of(" \t\"'\\") == std::string::npos) return strArgument;
    std::string strOut = "\"";
    for (char ch : strArgument) {
        if (ch == '"' || ch == '\\') strOut += '\\';
        strOut += ch;
    }
    return strOut + "\"";
}

} // namespace

void SetSessionLogCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string>& arguments = Arguments();
    arguments.clear();
    if (argv == nullptr) return;
    for (int i = 1; i < argc && i <= kMaxArguments && argv[i] != nullptr; ++i) {
        std::string strArgument(argv[i]);
        if (strArgument.size() > kMaxArgumentBytes) strArgument = strArgument.substr(0, kMaxArgumentBytes) + "...";
        arguments.push_back(std::move(strArgument));
    }
    if (argc - 1 > kMaxArguments) arguments.push_back("... (" + std::to_string(argc - 1 - kMaxArguments) + " more)");
}

std::string SessionLogCommandLine()
{
    const std::vector<std::string>& arguments = Arguments();
    if (arguments.empty()) return "(none)";
    std::string strLine;
    for (const std::string& strArgument : arguments) {
        if (!strLine.empty()) strLine += ' ';
        strLine += Quoted(strArgument);
    }
    return strLine;
}
