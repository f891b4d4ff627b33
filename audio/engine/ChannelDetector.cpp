/*
 * Stamps each channel with the time it last carried a positive level, and from those stamps
 * classifies the layout once a window of more than three seconds has passed. Level updates arrive
 * as property changes of the state tree; a decision may write SurroundType back to the same tree.
 * Silent blocks never trigger a decision but still count as updates, so the window keeps growing
 * through silence.
 */
#include "audio/engine/ChannelDetector.h"

#include "core/StateKeys.h"
#include "core/SurroundLayout.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace ambiro
{

namespace
{
std::int64_t monotonicMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}
} // namespace

ChannelDetector::ChannelDetector() : ChannelDetector (monotonicMilliseconds) { }

// Members initialise in declaration order, so clock is ready before lastUpdate calls it.
ChannelDetector::ChannelDetector (Clock clockToUse)
    : clock (std::move (clockToUse)), lastUpdate (clock()), windowStart (lastUpdate), lastChange (lastUpdate)
{
}

void ChannelDetector::setState (juce::ValueTree newState)
{
    state = std::move (newState);
    updateAutoDetect();
}

void ChannelDetector::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (! state.isValid())
        return;

    if (key == StateKeys::TEMP_ChannelLevels)
        handleLevels (state.getProperty (StateKeys::TEMP_ChannelLevels));
    else if (key == StateKeys::DetectAudioConfig)
        updateAutoDetect();
}

void ChannelDetector::updateAutoDetect()
{
    autoDetect = static_cast<bool> (state.getProperty (StateKeys::DetectAudioConfig));

    // Starting again from "nothing detected" makes the next decision count as
    // a change, so turning detection on applies the current layout promptly.
    if (autoDetect)
        detectedLayout = unknownLayout;
}

int ChannelDetector::classifyLayout (const std::array<bool, numChannels>& active) noexcept
{
    const auto surroundSilent = ! (active[3] || active[4] || active[5] || active[6] || active[7]);

    // A centre without either front channel still counts as stereo; centre plus one front goes on
    // to the 5.1 test.
    if (surroundSilent && (! active[2] || (! active[0] && ! active[1])))
        return stereoLayout;

    // 7.1 needs signal in both pairs: 4 and 6 active give 8, while 6 and 7 alone give 6.
    if ((! active[6] && ! active[7]) || (! active[4] && ! active[5]))
        return surround51Layout;

    return surround71Layout;
}

void ChannelDetector::handleLevels (const juce::var& value)
{
    const auto now = clock();
    const auto* block = value.getBinaryData();

    if (! levelsValid || block == nullptr || block->getSize() / sizeof (float) != numChannels)
    {
        levelsValid = false;
        return;
    }

    float levels[numChannels];
    std::memcpy (levels, block->getData(), sizeof (levels));

    auto allZero = true;

    for (int i = 0; i < numChannels; ++i)
    {
        if (levels[i] > 0.0f)
            channelActivity[(size_t) i] = now;

        // NaN compares unequal to zero: it keeps the block from counting as
        // silence without marking the channel active.
        if (levels[i] != 0.0f)
            allZero = false;
    }

    if (! allZero)
    {
        // Only missing updates restart the window, so activity from before the gap is not mixed
        // into the next decision.
        if (secondsBetween (lastUpdate, now) > updateGap)
            windowStart = now;
        else if (secondsBetween (windowStart, now) > decisionInterval)
            decide (now);
    }

    lastUpdate = now;
}

void ChannelDetector::decide (std::int64_t now)
{
    const auto window = secondsBetween (windowStart, now);

    std::array<bool, numChannels> active {};

    // Active means stamped at or after windowStart: with a window from 10000 to 13070 ms, a stamp
    // of 10000 counts and one of 9930 does not.
    for (size_t i = 0; i < active.size(); ++i)
        active[i] = secondsBetween (channelActivity[i], now) <= window;

    const auto layout = classifyLayout (active);

    if (layout != detectedLayout)
    {
        detectedLayout = layout;
        lastChange = clock();
    }

    const auto current = static_cast<int> (state.getProperty (StateKeys::SurroundType));
    const auto testPlaying = static_cast<bool> (state.getProperty (StateKeys::TEMP_TestPlaying));

    // Layout values compare by channel count. Going from 6 to 8 applies at once; 8 to 6 waits
    // until 180 s after the detected layout last changed, and any change in between restarts that
    // wait.
    if (autoDetect && layout != current && ! testPlaying && layout != stereoLayout
        && (layout > current || secondsBetween (lastChange, now) >= downgradeHold))
        state.setProperty (StateKeys::SurroundType, layout, nullptr);

    windowStart = now;
}

} // namespace ambiro
