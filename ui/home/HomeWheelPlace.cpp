/*
 * Stores the speaker levels, channel count and distance for a direction wheel, and asks for a
 * repaint after each change it accepts. The layout call sets the stored channel count; the level
 * call uses its own count for the mapping and leaves the stored one alone.
 */
#include "ui/home/HomeWheelPlace.h"

namespace ambiro
{

HomeWheelPlace::HomeWheelPlace()
{
    setComponentID ("directionWheel");
}

void HomeWheelPlace::setChannelLayout (int count, bool clear)
{
    if (count != 2 && count != 6 && count != 8)
        return;

    channelCount = count;
    levels.fill (0.0f);

    if (! clear)
        for (int i = 0; i < count; ++i)
            levels[(size_t) i] = 1.0f;

    repaint();
}

void HomeWheelPlace::setChannelLevels (const std::array<float, 8>& in, int count)
{
    if (! isVisible())
        return;

    for (size_t i = 0; i < 4; ++i)
        levels[i] = in[i];

    if (count == 8)
    {
        levels[4] = in[5];
        levels[5] = in[4];
        levels[6] = in[7];
        levels[7] = in[6];
    }
    else if (count == 6)
    {
        // The sums are not limited: 0.7 and 0.6 give 1.3.
        levels[4] = in[4] + in[6];
        levels[5] = in[5] + in[7];
        levels[6] = 0.0f;
        levels[7] = 0.0f;
    }
    else
    {
        for (size_t i = 4; i < 8; ++i)
            levels[i] = in[i];
    }

    repaint();
}

void HomeWheelPlace::setDistance (int d)
{
    // With a ring count of 3, a distance of 5 becomes 3; while the count is 0, every distance
    // becomes 0.
    distance = juce::jlimit (0, juce::jmax (0, ringCount), d);
    repaint();
}

void HomeWheelPlace::clearLevels()
{
    levels.fill (0.0f);
    repaint();
}

} // namespace ambiro
