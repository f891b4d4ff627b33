/*
 * Re-pans a 5.1 or 7.1 block against the listener's head yaw, using gain tables that are checked
 * once at construction. Each block is copied aside, cleared and rebuilt by adding every speaker
 * input, scaled by one table row, to the ring's channels. A changed yaw renders the block twice,
 * at the old and the new angle, and fades between the two. The channel count, last yaw and target
 * angle are members shared by these steps, so rotate must set them before rendering.
 */
#include "audio/hrtf/HeadRotationPanner.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ambiro
{
namespace
{
constexpr int numRows = 360;
// The buffers have room for the larger layout, so switching between six and eight channels needs
// no new allocation.
constexpr int numBufferChannels = 8;
constexpr int lfeChannel = 3;

HeadRotationPanner::GainTable readEmbedded (const char* data, int size)
{
    // Missing data becomes an empty table, which fails the row count check and makes rotate leave
    // the audio alone.
    return data != nullptr ? HeadRotationPanner::parseGainTable (data, (size_t) size)
                           : HeadRotationPanner::GainTable {};
}
} // namespace

int wrapAngle360 (int angle) noexcept
{
    // The remainder keeps the sign of the angle: -30 stays -30 and becomes 330, while 725 gives 5.
    const auto wrapped = angle % 360;
    return wrapped < 0 ? wrapped + 360 : wrapped;
}

// An entry's position is also its gain column in the table. Channel 3, the LFE, has no entry, so
// positions and channel numbers differ from there on. The constructor's checks already call this,
// so the static lists exist before the first block.
const std::vector<SpeakerDirection>& HeadRotationPanner::getLayout (int numChannels) noexcept
{
    static const std::vector<SpeakerDirection> layout5p1 {
        { 0, -30.0f }, { 1, 30.0f }, { 2, 0.0f }, { 4, -90.0f }, { 5, 90.0f }
    };
    static const std::vector<SpeakerDirection> layout7p1 { { 0, -30.0f }, { 1, 30.0f },  { 2, 0.0f }, { 4, -150.0f },
                                                           { 5, 150.0f }, { 6, -90.0f }, { 7, 90.0f } };
    return numChannels == 6 ? layout5p1 : layout7p1;
}

HeadRotationPanner::HeadRotationPanner()
    : HeadRotationPanner (readEmbedded (BinaryData::VbapGains5p1_txt, BinaryData::VbapGains5p1_txtSize),
                          readEmbedded (BinaryData::VbapGains7p1_txt, BinaryData::VbapGains7p1_txtSize))
{
}

HeadRotationPanner::HeadRotationPanner (GainTable five, GainTable seven)
    : table5p1 (std::move (five)), table7p1 (std::move (seven))
{
    // The tables never change: they are checked once, not every block.
    valid5p1 = checkTable (6);
    valid7p1 = checkTable (8);
}

// Every line makes a row, even a blank one, whose zero width then fails the table check. Reading a
// row stops at the first text that is not a number. A line feed at the very end adds no row.
HeadRotationPanner::GainTable HeadRotationPanner::parseGainTable (const char* text, size_t numBytes)
{
    GainTable table;
    std::istringstream lines (std::string (text, numBytes));

    for (std::string line; std::getline (lines, line);)
    {
        std::istringstream values (line);
        auto& row = table.emplace_back();

        for (double value; values >> value;)
            row.push_back ((float) value);
    }

    return table;
}

bool HeadRotationPanner::isTableValid (int numChannels) const noexcept
{
    return numChannels == 6 ? valid5p1 : (numChannels == 8 && valid7p1);
}

bool HeadRotationPanner::checkTable (int numChannels) const noexcept
{
    const auto& table = numChannels == 6 ? table5p1 : table7p1;
    const auto width = getLayout (numChannels).size();
    return table.size() == (size_t) numRows
           && std::all_of (table.begin(), table.end(), [width] (const auto& row) { return row.size() == width; });
}

void HeadRotationPanner::prepare (int blockSize)
{
    panningAngle.reset (blockSize);
    panningAngle.setCurrentAndTargetValue (panningAngle.getTargetValue());

    if (inputCopy.getNumSamples() != blockSize || inputCopy.getNumChannels() != numBufferChannels)
        sizeBuffers (blockSize, false);
}

// With keepExisting the buffers also reuse their memory where it suffices. The ramp length is
// reset because the resized ramp buffer must be filled again before use.
void HeadRotationPanner::sizeBuffers (int numSamples, bool keepExisting)
{
    inputCopy.setSize (numBufferChannels, numSamples, keepExisting, false, keepExisting);
    mix.setSize (numBufferChannels, numSamples, keepExisting, false, keepExisting);
    oldMix.setSize (numBufferChannels, numSamples, keepExisting, false, keepExisting);
    ramp.setSize (1, numSamples, keepExisting, false, keepExisting);
    rampLength = 0;
}

void HeadRotationPanner::rotate (juce::AudioBuffer<float>& buffer, float yaw)
{
    const auto numSamples = buffer.getNumSamples();
    channelCount = buffer.getNumChannels();

    // Only a block longer than the prepared size allocates.
    if (inputCopy.getNumSamples() < numSamples)
        sizeBuffers (numSamples, true);

    // Past this point the count is 6 or 8, which the eight-channel copies and the table lookups
    // depend on.
    if (! isTableValid (channelCount))
        return;

    for (int channel = 0; channel < channelCount; ++channel)
        inputCopy.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    // A broken reading keeps the previous angle rather than reaching the table.
    if (! std::isfinite (yaw) || std::abs (yaw) > 1.0e6f)
        yaw = lastYaw;

    // Panning adds into its destination, so old samples left here would be heard on top of the new
    // ones.
    buffer.clear();
    yawChanged = yaw != lastYaw;
    panningAngle.setTargetValue (yaw);
    render (buffer, numSamples);
    // Updated only after rendering, which still needs the previous yaw for the fade.
    lastYaw = yaw;
}

void HeadRotationPanner::render (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (yawChanged)
    {
        // Fade from the old angle's panning to the new one's across the
        // block: sample k is old + k/n (new - old).
        mix.clear();
        panAtAngle (mix, numSamples);
        // The target is borrowed for the old angle and stays there afterwards; the next rotate
        // sets it again before rendering.
        panningAngle.setTargetValue (lastYaw);
        oldMix.clear();
        panAtAngle (oldMix, numSamples);

        const auto* gains = getRamp (numSamples);

        for (int channel = 0; channel < channelCount; ++channel)
        {
            auto* out = buffer.getWritePointer (channel);
            const auto* older = oldMix.getReadPointer (channel);
            // Computes old + gain * (new - old) in three steps. With old 0.2, new 0.6 and sample 2
            // of 4, the gain is 0.5 and the result 0.4.
            juce::FloatVectorOperations::subtract (out, mix.getReadPointer (channel), older, numSamples);
            juce::FloatVectorOperations::multiply (out, gains, numSamples);
            juce::FloatVectorOperations::add (out, older, numSamples);
        }
    }
    else
    {
        panAtAngle (buffer, numSamples);
    }

    // Panning skips this channel, so it is copied back at full level from the saved input.
    if (channelCount > lfeChannel)
        buffer.copyFrom (lfeChannel, 0, inputCopy, lfeChannel, 0, numSamples);
}

const float* HeadRotationPanner::getRamp (int numSamples) noexcept
{
    auto* gains = ramp.getWritePointer (0);

    if (rampLength != numSamples)
    {
        // For four samples the gains are 0, 0.25, 0.5 and 0.75; the new angle is reached in full
        // at the start of the next block.
        for (int k = 0; k < numSamples; ++k)
            gains[k] = (float) k / (float) numSamples;

        rampLength = numSamples;
    }

    return gains;
}

void HeadRotationPanner::panAtAngle (juce::AudioBuffer<float>& destination, int numSamples)
{
    const auto& layout = getLayout (channelCount);
    const auto& table = getTable();
    // Only the target is read, never a smoothed value: the fade comes from the ramp in render.
    const auto angle = panningAngle.getTargetValue();

    for (int input = 0; input < channelCount; ++input)
    {
        if (input == lfeChannel)
            continue;

        // Closes the gap left by the LFE: inputs 0 to 2 keep their number, input 4 uses entry 3
        // and input 5 entry 4.
        const auto entry = input < lfeChannel ? input : input - 1;
        // The cast drops the fraction towards zero. In 5.1, input 4 sits at -90, so a yaw of 30.5
        // gives -59.5, then -59, then row 301.
        const auto row = wrapAngle360 ((int) (layout[(size_t) entry].azimuth + angle));
        const auto& gains = table[(size_t) row];

        for (size_t e = 0; e < layout.size(); ++e)
        {
            const auto target = layout[e].channel;

            if (gains[e] != 0.0f && target < channelCount)
                destination.addFrom (target, 0, inputCopy, input, 0, numSamples, gains[e]);
        }
    }
}

} // namespace ambiro
