#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <functional>

namespace ambiro
{

/** Infers whether games play stereo, 5.1 or 7.1 from which of the eight
    virtual-device channels carried signal recently, and writes SurroundType
    while automatic detection (DetectAudioConfig) is on.

    It follows TEMP_ChannelLevels, which the engine publishes at most every
    70 ms while audio flows. A richer layout is applied at the first decision
    that sees it; a poorer one only after it has held for the downgrade hold,
    so a quiet scene does not flip the rendering. Stereo is never written:
    content that looks like stereo leaves the user's choice alone.

    Times come from a monotonic clock so that a change of the wall clock
    (NTP, suspend, the user) cannot trigger or suppress decisions.
*/
class ChannelDetector : public juce::ValueTree::Listener
{
public:
    /** Milliseconds of a monotonic clock. */
    using Clock = std::function<std::int64_t()>;

    /** Uses a monotonic clock of the system. */
    ChannelDetector();

    /** Uses the given clock (tests drive time by hand). */
    explicit ChannelDetector (Clock clockToUse);

    /** Keeps the tree and takes DetectAudioConfig from it once. */
    void setState (juce::ValueTree newState);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    /** The result of the last decision: 0 before any, else 2, 6 or 8. */
    int getDetectedLayout() const noexcept { return detectedLayout; }

    /** False once a level update was malformed: the detector then stays idle. */
    bool isActive() const noexcept { return levelsValid; }

    static constexpr int numChannels = 8;

    /** Classifies which channels were active: 2, 6 or 8. */
    static int classifyLayout (const std::array<bool, numChannels>& active) noexcept;

private:
    void updateAutoDetect();
    void handleLevels (const juce::var& value);
    void decide (std::int64_t now);

    static double secondsBetween (std::int64_t from, std::int64_t to) noexcept { return double (to - from) * 0.001; }

    static constexpr double decisionInterval = 3.0;
    static constexpr double downgradeHold = 180.0;
    static constexpr double updateGap = 3.0;

    Clock clock;
    bool levelsValid = true;
    bool autoDetect = true;
    std::int64_t lastUpdate;
    std::int64_t windowStart;
    std::int64_t lastChange;
    int detectedLayout = 0;
    std::array<std::int64_t, numChannels> channelActivity {};
    juce::ValueTree state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelDetector)
};

} // namespace ambiro
