/*
 * Hands out one shared backend, created on first use, or the override while one is set. The mutex
 * guards the two pointers, not the use of the returned reference, which must end before
 * shutdownEndpointBackend destroys the object.
 */
#include "platform/EndpointBackend.h"

#include "platform/PulseEndpointBackend.h"

#include <mutex>

namespace ambiro
{

bool EndpointInfo::propertiesContain (const juce::String& text) const
{
    for (const auto& property : textProperties)
        if (property.second.contains (text))
            return true;

    return false;
}

namespace
{
std::mutex backendMutex;
std::unique_ptr<PulseEndpointBackend> sharedBackend;
EndpointBackend* overrideBackend = nullptr;
} // namespace

EndpointBackend& getEndpointBackend()
{
    const std::lock_guard<std::mutex> lock (backendMutex);

    if (overrideBackend != nullptr)
        return *overrideBackend;

    if (sharedBackend == nullptr)
        sharedBackend = std::make_unique<PulseEndpointBackend>();

    return *sharedBackend;
}

void shutdownEndpointBackend()
{
    // Declared outside the locked block so that the backend is destroyed after the mutex is
    // released and its teardown cannot block other callers.
    std::unique_ptr<PulseEndpointBackend> doomed;

    {
        const std::lock_guard<std::mutex> lock (backendMutex);
        doomed = std::move (sharedBackend);
    }
}

ScopedEndpointBackendOverride::ScopedEndpointBackendOverride (EndpointBackend& replacement)
{
    const std::lock_guard<std::mutex> lock (backendMutex);
    previous = overrideBackend;
    overrideBackend = &replacement;
}

ScopedEndpointBackendOverride::~ScopedEndpointBackendOverride()
{
    // Restores what was set before, so nested overrides must end in reverse order.
    const std::lock_guard<std::mutex> lock (backendMutex);
    overrideBackend = previous;
}

} // namespace ambiro
