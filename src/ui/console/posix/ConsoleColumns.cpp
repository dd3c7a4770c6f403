#include "ui/console/ConsoleColumns.h"

#include <sys/ioctl.h>
#include <unistd.h>

int ConsoleColumns(int fd)
{
    if (isatty(fd) != 1) return 0;
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}
