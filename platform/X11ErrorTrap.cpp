#include "platform/X11ErrorTrap.h"
#include "platform/X11ErrorPolicy.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace ambiro
{
namespace
{
// Errors are logged up to this many; a broken connection could otherwise
// fill the log in seconds.
constexpr int mostLoggedErrors = 40;

std::atomic<int> loggedErrors { 0 };

// The connection whose errors a trap records (message thread).
Display* trappedDisplay = nullptr;
bool trappedError = false;

void logError (Display* display, const XErrorEvent& error)
{
    const int count = ++loggedErrors;

    if (count > mostLoggedErrors)
        return;

    char text[128] = {};
    XGetErrorText (display, error.error_code, text, (int) sizeof (text));

    juce::String line ("X error ignored: ");
    line << juce::String (text) << " (request " << (int) error.request_code << "." << (int) error.minor_code
         << ", resource 0x" << juce::String::toHexString ((juce::int64) error.resourceid) << ")";

    if (count == mostLoggedErrors)
        line << "; further X errors are not logged";

    juce::Logger::writeToLog (line);
}

int policyHandler (Display* display, XErrorEvent* error)
{
    if (display != nullptr && display == trappedDisplay)
    {
        trappedError = true;
        return 0;
    }

    if (error != nullptr)
        logError (display, *error);

    return 0;
}

// Xlib's own handler of a lost connection exits the process; the loss is
// told once, by the connection's exit handler (X11ConnectionLoss.cpp).
int connectionLossPolicyHandler (Display*)
{
    return 0;
}
} // namespace

void installX11ErrorPolicy()
{
    XSetErrorHandler (policyHandler);
    XSetIOErrorHandler (connectionLossPolicyHandler);
}

X11ErrorTrap::X11ErrorTrap (Display* d) : display (d)
{
    XSync (display, False); // errors of earlier requests are not ours to catch
    trappedDisplay = display;
    trappedError = false;

    // The framework may have put its own handler in place since the policy
    // was installed: the policy's handler serves both, so it stays afterwards.
    installX11ErrorPolicy();
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync (display, False);
    trappedDisplay = nullptr;
}

bool X11ErrorTrap::sawError() const
{
    XSync (display, False);
    return trappedError;
}

} // namespace ambiro
