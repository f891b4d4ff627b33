#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace ambiro
{

/** One speaker of a layout: its channel in the capture layout and its
    azimuth in degrees, positive to the right (clockwise seen from above).
*/
struct SpeakerDirection
{
    int channel = 0;
    float azimuth = 0.0f;
    float elevation = 0.0f;
};

/** An angle in whole degrees, wrapped into 0..359. */
int wrapAngle360 (int angle) noexcept;

/** Keeps the virtual speakers fixed in the room while the listener turns
    the head: every speaker channel is re-panned onto the speaker ring at its
    azimuth plus the head yaw, with amplitude-panning gains from a table with
    one row per degree. When the yaw changes, the block is panned at the old
    and the new angle and crossfaded across the block. The LFE passes unchanged.
*/
class HeadRotationPanner
{
public:
    /** Gains per row (panning angle, 0..359) and column (speaker entry). */
    using GainTable = std::vector<std::vector<float>>;

    /** Reads the two embedded gain tables. */
    HeadRotationPanner();

    /** Uses the given tables (5.1 and 7.1). */
    HeadRotationPanner (GainTable table5p1, GainTable table7p1);

    /** Parses a table: rows separated by line feeds (a carriage return
        before one is dropped), values by tabs or blanks.
    */
    static GainTable parseGainTable (const char* text, size_t numBytes);

    /** Sizes the working buffers for blocks of up to blockSize samples. */
    void prepare (int blockSize);

    /** Re-pans a six- or eight-channel buffer (the capture layout) in place
        for the head yaw in degrees. Other channel counts, or a table that is
        not valid, leave the buffer unchanged.
    */
    void rotate (juce::AudioBuffer<float>& buffer, float yaw);

    /** The table for this channel count (6: 5.1, 8: 7.1) has 360 rows of the layout's width. */
    bool isTableValid (int numChannels) const noexcept;

    static const std::vector<SpeakerDirection>& getLayout (int numChannels) noexcept;

private:
    void render (juce::AudioBuffer<float>& buffer, int numSamples);
    void panAtAngle (juce::AudioBuffer<float>& destination, int numSamples);
    bool checkTable (int numChannels) const noexcept;
    void sizeBuffers (int numSamples, bool keepExisting);
    const float* getRamp (int numSamples) noexcept;
    const GainTable& getTable() const noexcept { return channelCount == 6 ? table5p1 : table7p1; }

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> panningAngle;
    juce::AudioBuffer<float> inputCopy, mix, oldMix, ramp;
    int rampLength = 0;
    float lastYaw = 0.0f;
    bool yawChanged = false;
    int channelCount = 8;
    GainTable table5p1, table7p1;
    bool valid5p1 = false, valid7p1 = false;

    JUCE_LEAK_DETECTOR (HeadRotationPanner)
};

} // namespace ambiro
