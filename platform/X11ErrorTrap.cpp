#include "platform/X11ErrorTrap.h"

namespace ambiro
{
namespace
{
Display* trappedDisplay = nullptr;
bool trappedError = false;
XErrorHandler handlerBeforeTrap = nullptr;

int trapHandler (Display* display, XErrorEvent* error)
{
    if (display == trappedDisplay)
    {
        trappedError = true;
        return 0;
    }

    return handlerBeforeTrap != nullptr ? handlerBeforeTrap (display, error) : 0;
}
} // namespace

X11ErrorTrap::X11ErrorTrap (Display* d) : display (d)
{
    XSync (display, False); // errors of earlier requests are not ours to catch
    trappedDisplay = display;
    trappedError = false;
    previous = XSetErrorHandler (trapHandler);
    handlerBeforeTrap = previous;
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync (display, False);
    XSetErrorHandler (previous);
    trappedDisplay = nullptr;
    handlerBeforeTrap = nullptr;
}

bool X11ErrorTrap::sawError() const
{
    XSync (display, False);
    return trappedError;
}

} // namespace ambiro
