#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ambiro
{

/** Keeps the headset database, the headset images and the tutorial media
    current. One process-wide instance, made on first use; the application
    destroys it in its shutdown, before the framework goes away, because the
    update runs on threads of its own.
*/
class ResourceManager
{
public:
    static ResourceManager& getInstance();

    /** Destroys the instance (joining its work) if it exists. Message thread only. */
    static void destroyInstance();

    /** Records that the resource update may run and starts it once the store is set up. */
    void requestStart();

    /** True once requestStart has been called. */
    bool isStartRequested() const noexcept { return startRequested; }

    ~ResourceManager();

private:
    ResourceManager() = default;

    std::atomic<bool> startRequested { false };

    JUCE_DECLARE_NON_COPYABLE (ResourceManager)
};

} // namespace ambiro
