// Routeset: hides the virtual 7.1 device from the system's device lists.
// It reads no arguments, prints nothing and always exits with 0.

#include "platform/PulseEndpointBackend.h"
#include "platform/VirtualDevice.h"
#include "routeset/EndpointHider.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main()
{
    // The audio client library may log on its own; this tool says nothing.
    std::freopen ("/dev/null", "w", stdout);
    std::freopen ("/dev/null", "w", stderr);

    constexpr int maxAttempts = 10;

    // The device may not exist yet early in a session: look again a second
    // later, ten times in all.
    const auto waitASecond
        = [] { std::this_thread::sleep_until (std::chrono::steady_clock::now() + std::chrono::seconds (1)); };

    ambiro::PulseEndpointBackend backend;
    ambiro::hideWithRetries (backend, ambiro::VirtualDevice::marker, maxAttempts, waitASecond);
    return 0;
}
