/*
 * Measures the visible console window behind a descriptor, giving one column less than its width
 * (80 gives 79), or 0 on failure.
 */
#include "ui/console/ConsoleColumns.h"

#include <io.h>
#include <windows.h>

int ConsoleColumns(int fd)
{
    const intptr_t nHandle = _get_osfhandle(fd);
    if (nHandle == -1 || nHandle == -2) return 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(reinterpret_cast<HANDLE>(nHandle), &info)) return 0;
    const int nWindow = info.srWindow.Right - info.srWindow.Left + 1;
    return nWindow > 1 ? nWindow - 1 : 0;
}
