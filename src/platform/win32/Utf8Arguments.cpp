#include "platform/Utf8Arguments.h"

#include <string>
#include <vector>

#include <windows.h>

#include <shellapi.h>

#include "platform/win32/WideText.h"

namespace {

// The arguments and the pointer vector handed out; both live until the process ends, as argv does.
std::vector<std::string>& ArgumentTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

std::vector<char*>& ArgumentPointers()
{
    static std::vector<char*> pointers;
    return pointers;
}

} // namespace

void UseUtf8Arguments(int& argc, char**& argv)
{
    // 1. The wide command line, split as the C runtime splits it.
    int nCount = 0;
    LPWSTR* ppWide = ::CommandLineToArgvW(::GetCommandLineW(), &nCount);
    if (ppWide == nullptr) return;

    // 2. Each argument as UTF-8 (an empty one stays empty), then argv's own shape: a vector of
    //    pointers ending with a null pointer.
    std::vector<std::string>& texts = ArgumentTexts();
    texts.clear();
    for (int i = 0; i < nCount; ++i) texts.push_back(Utf8FromWide(ppWide[i]));
    ::LocalFree(ppWide);
    std::vector<char*>& pointers = ArgumentPointers();
    pointers.clear();
    for (std::string& strText : texts) pointers.push_back(strText.data());
    pointers.push_back(nullptr);
    argc = nCount;
    argv = pointers.data();
}
