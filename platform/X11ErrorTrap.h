#pragma once

#include <X11/Xlib.h>

namespace ambiro
{

/** Catches the X errors of one connection for its lifetime.

    Xlib reports a refused request (a key another client has grabbed, a
    window that no longer exists) only through the process-wide error handler,
    which by default ends the process. The trap installs a handler that
    records errors of its own connection and passes every other error on to
    the handler that was installed before (the framework's), then puts that
    handler back. Message thread only; traps do not nest.
*/
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap (Display* display);
    ~X11ErrorTrap();

    /** Waits until the server has answered every request made so far, then
        tells whether any of them failed.
    */
    bool sawError() const;

private:
    Display* display;
    XErrorHandler previous;

    X11ErrorTrap (const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator= (const X11ErrorTrap&) = delete;
};

} // namespace ambiro
