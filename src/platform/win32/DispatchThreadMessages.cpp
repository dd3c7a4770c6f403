#include "platform/win32/DispatchThreadMessages.h"

#include <windows.h>

bool DispatchThreadMessages()
{
    MSG msg{};
    // 1. Look at the next message without taking it.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // 2. A quit request ends the wait and stays for the program's own loop.
        if (msg.message == WM_QUIT) return false;
        // 3. Anything else is taken, translated and dispatched.
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) break;
        if (msg.message == WM_QUIT) {
            // Posted between the two looks: put it back where the program's loop finds it.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return true;
}
