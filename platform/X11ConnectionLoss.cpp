// The framework's own display is reached through its window system, whose
// declaration needs the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/X11ErrorPolicy.h"
#include "platform/X11ErrorTrap.h"

#include <atomic>
#include <mutex>

namespace ambiro
{
namespace
{
struct LossHandling
{
    std::mutex lock;
    std::function<void()> onLost;
    std::atomic<bool> lost { false };
};

// Never destroyed: a connection may be found dead while the process exits.
LossHandling& getLossHandling()
{
    static auto* handling = new LossHandling();
    return *handling;
}

void connectionLost (Display*, void*)
{
    auto& handling = getLossHandling();

    // Every connection dies with the server; the first to notice tells.
    if (handling.lost.exchange (true))
        return;

    juce::Logger::writeToLog ("The connection to the X server was lost: quitting");

    std::function<void()> onLost;
    {
        const std::lock_guard<std::mutex> guard (handling.lock);
        onLost = handling.onLost;
    }

    if (onLost)
        onLost();

    // Returning (instead of exiting) leaves the connection marked broken:
    // Xlib's later calls on it return without waiting for the server.
}
} // namespace

void guardX11Connection (Display* display)
{
    if (display != nullptr)
        XSetIOErrorExitHandler (display, connectionLost, nullptr);
}

void setX11ConnectionLossHandler (std::function<void()> onLost)
{
    auto& handling = getLossHandling();

    {
        const std::lock_guard<std::mutex> guard (handling.lock);
        handling.onLost = std::move (onLost);
    }

    // The framework opens its display when first asked for it.
    if (auto* windowSystem = juce::XWindowSystem::getInstance())
        guardX11Connection (windowSystem->getDisplay());
}

} // namespace ambiro
