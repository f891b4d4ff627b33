#pragma once

namespace ambiro
{

/** Makes every X error of the process a logged event instead of its end.

    Xlib reports a failed request (a window that vanished between two
    requests, a key another client holds) through one process-wide handler,
    whose default prints the error and exits. The policy installs a handler
    that logs the error (through juce::Logger, at most a few dozen lines per
    run) and returns; X11ErrorTrap catches the errors of one connection on top
    of it.

    Call it first thing in main, before the framework opens its display: the
    framework saves the handler it finds and puts it back when it shuts down,
    and outside a standalone application it installs none of its own. Calling
    it again does no harm. Message thread.
*/
void installX11ErrorPolicy();

} // namespace ambiro
