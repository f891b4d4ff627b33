#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace ambiro
{

/** Tells when cameras come and go: watches a device folder (normally /dev)
    for "video*" entries that appear or disappear and, once the folder has
    been quiet for settleMilliseconds, calls back on the message thread. A
    burst of changes (one camera adds several nodes) gives one call.

    Create and destroy on the message thread; after destruction no call is
    made.
*/
class DeviceWatcher final
    : private juce::AsyncUpdater
    , private juce::Timer
{
public:
    static constexpr int settleMilliseconds = 500;

    DeviceWatcher (const juce::File& folder, std::function<void()> onChange);
    ~DeviceWatcher() override;

    /** False when the folder cannot be watched (then nothing is ever reported). */
    bool isWatching() const noexcept;

    /** Why watching failed, or empty. */
    juce::String getProblem() const;

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;

    struct Reader;
    std::unique_ptr<Reader> reader;
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (DeviceWatcher)
};

} // namespace ambiro
