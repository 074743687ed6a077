#include "platform/X11Connection.h"

#include <X11/Xlib.h>

#include <unistd.h>

namespace
{
int OnLostDisplay(Display*)
{
    static const char kLine[] = "FATAL    Display: the connection to the X display was lost; the program ends\n";
    // Only what is safe here: the display is gone, and any teardown would wait on it.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof(kLine) - 1);
    _exit(1);
}
} // namespace

void EndProcessOnLostXDisplay()
{
    XSetIOErrorHandler(&OnLostDisplay);
}
