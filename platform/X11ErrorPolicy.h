#pragma once

#include <functional>

namespace ambiro
{

/** Makes every X error of the process a logged event instead of its end.

    Xlib reports a failed request (a window that vanished between two
    requests, a key another client holds) through one process-wide handler,
    whose default prints the error and exits. The policy installs a handler
    that logs the error (through juce::Logger, at most a few dozen lines per
    run) and returns; X11ErrorTrap catches the errors of one connection on top
    of it. The handler of a lost connection, whose default exits, returns too
    (see setX11ConnectionLossHandler).

    Call it first thing in main, before the framework opens its display: the
    framework saves the handler it finds and puts it back when it shuts down,
    and outside a standalone application it installs none of its own. Calling
    it again does no harm. Message thread.
*/
void installX11ErrorPolicy();

/** Makes the loss of the X server (the session ended, the display server was
    stopped) an ordinary quit instead of the end Xlib gives it: by default
    Xlib calls exit() from inside whichever call noticed the loss, on
    whichever thread, while the program is half running and its threads still
    work. Every connection of the program (the framework's and our own) instead marks itself dead, so that its later calls do
    nothing, and the handler runs once, on the thread that noticed the loss
    (it should post the quit). Opens the framework's display when it is not
    open yet. Message thread.
*/
void setX11ConnectionLossHandler (std::function<void()> onLost);

} // namespace ambiro
