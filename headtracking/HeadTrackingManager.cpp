#include "headtracking/HeadTrackingManager.h"

#include "core/DataLogger.h"
#include "core/StateKeys.h"
#include "core/StatePost.h"

#include <memory>
#include <mutex>

namespace ambiro
{
namespace
{
std::atomic<HeadTrackingManager*> instance { nullptr };

std::mutex& getCreationMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<HeadTrackingManager>& getOwner()
{
    static std::unique_ptr<HeadTrackingManager> owner;
    return owner;
}
} // namespace

HeadTrackingManager& HeadTrackingManager::getInstance (juce::ValueTree state)
{
    if (auto* existing = instance.load (std::memory_order_acquire))
        return *existing;

    const std::lock_guard<std::mutex> lock (getCreationMutex());

    if (auto* existing = instance.load (std::memory_order_acquire))
        return *existing;

    auto& owner = getOwner();
    owner.reset (new HeadTrackingManager (std::move (state)));
    instance.store (owner.get(), std::memory_order_release);
    return *owner;
}

void HeadTrackingManager::destroyInstance()
{
    const std::lock_guard<std::mutex> lock (getCreationMutex());
    instance.store (nullptr, std::memory_order_release);
    getOwner().reset();
}

HeadTrackingManager::HeadTrackingManager (juce::ValueTree stateTree) : state (std::move (stateTree))
{
    if (! state.isValid())
        return;

    state.addListener (this);

    writeLogLine ("Head tracking not available", "the head-tracking library is not part of this build");
    postStateChange (state, StateKeys::TEMP_HasHTDependencies, false);
    updateTrackingActive();
}

HeadTrackingManager::~HeadTrackingManager()
{
    shutdown();

    if (state.isValid())
        state.removeListener (this);
}

void HeadTrackingManager::shutdown()
{
    stopped = true;
    trackingActive = false;
    faceFound = false;
}

void HeadTrackingManager::pollHeadYaw (float&) noexcept
{
    // Without a loaded tracker there is no orientation to report.
}

void HeadTrackingManager::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (key == StateKeys::DoHeadTracking || key == StateKeys::TEMP_HasHTDependencies || key == StateKeys::DoConvolution
        || key == StateKeys::HTCameraName)
        updateTrackingActive();
}

void HeadTrackingManager::updateTrackingActive()
{
    const auto wanted = static_cast<bool> (state.getProperty (StateKeys::DoHeadTracking, false))
                        && static_cast<bool> (state.getProperty (StateKeys::TEMP_HasHTDependencies, false))
                        && static_cast<bool> (state.getProperty (StateKeys::DoConvolution, false))
                        && ! state.getProperty (StateKeys::HTCameraName).toString().containsIgnoreCase ("virtual");

    trackingActive = wanted && libraryLoaded && ! stopped;
}

} // namespace ambiro
