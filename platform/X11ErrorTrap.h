#pragma once

#include <X11/Xlib.h>

namespace ambiro
{

/** Catches the X errors of one connection for its lifetime.

    Xlib reports a refused request (a key another client has grabbed, a
    window that no longer exists) only through the process-wide error handler.
    The trap makes sure the process's error policy (X11ErrorPolicy.h) is the
    installed handler and has it record the errors of this connection, which
    are then neither logged nor fatal; errors of other connections are logged
    and ignored as always. Message thread only; traps do not nest.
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

    X11ErrorTrap (const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator= (const X11ErrorTrap&) = delete;
};

/** Puts a connection of our own under the loss handling of
    setX11ConnectionLossHandler; call it right after opening the connection.
*/
void guardX11Connection (Display* display);

} // namespace ambiro
