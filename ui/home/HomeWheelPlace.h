#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace ambiro
{

/** Where the home screen's direction wheel sits, with the wheel's interface:
    the fields the controller writes and the operations it calls. It keeps
    what it is given (layout, levels, rings) so that the screen can be driven
    and checked before the drawn wheel of the toolkit takes its place.

    Message thread only.
*/
class HomeWheelPlace : public juce::Component
{
public:
    HomeWheelPlace();

    /** The speaker set of a channel count (2, 6 or 8) at full level, or at
        zero when `clear` is true; other counts keep the speaker set.
    */
    void setChannelLayout (int channelCount, bool clear);

    /** Copies eight levels in the engine's channel order into the speakers'
        order: channels 0 to 3 as they are; for 8 channels the pairs 4/5 and
        6/7 exchanged; for 6 channels 6 and 7 added to 4 and 5. Nothing while
        the wheel is not visible.
    */
    void setChannelLevels (const std::array<float, 8>& levels, int channelCount);

    /** Sets the radii for a distance, held to the ring count. */
    void setDistance (int distance);

    void clearLevels();

    const std::array<float, 8>& getLevels() const noexcept { return levels; }
    int getChannelCount() const noexcept { return channelCount; }
    int getDistance() const noexcept { return distance; }

    /** The first geometry constant: the diameter of the centre circle. */
    float centreCircleDiameter = 50.0f;

    int glowRingCount = 0;
    int listeningMode = 0;
    int currentRing = 0;
    int distanceStepCount = 0;
    int ringCount = 0;
    bool bypassSensitivity = false;

private:
    std::array<float, 8> levels {};
    int channelCount = 8;
    int distance = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeWheelPlace)
};

} // namespace ambiro
