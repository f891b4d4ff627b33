#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <deque>
#include <optional>

namespace ambiro
{

/** The ring around the Sonar window that shows where sound comes from: seven
    arc segments, one per speaker channel (the LFE has none), each lit in one
    colour with an opacity that follows its level while that level lies in a
    decibel window. The owner copies the levels in (in the direction wheel's
    arrangement), asks updateHistory for the recent average, sets the window,
    opacity and bypass, and posts the repaint; the ring has no timer.

    Message thread only; clear posts its repaint there.
*/
class DirectionRing : public juce::Component
{
public:
    explicit DirectionRing (const juce::String& componentName = {});
    ~DirectionRing() override;

    /** Levels all 0, history emptied, window [0, 0]; posts a repaint. */
    void clear();

    /** Puts the current peak level (LFE excluded) at the front of the history
        and returns the history's average in decibels (-100 at or below 0).
        The history keeps the newest historyLimit + 1 values.
    */
    float updateHistory();

    /** The segment paths, built for the current size each time the ring is shown. */
    const std::array<juce::Path, 7>& getSegmentPaths() const noexcept { return paths; }

    /** The rectangle the segments are drawn in, for a ring of the size. */
    static juce::Rectangle<float> segmentArea (int width, int height);

    /** The level slot each segment shows, in segment order. */
    static constexpr std::array<size_t, 7> segmentSlots { 0, 1, 2, 4, 5, 6, 7 };

    /** The colour slot i's segment is drawn in, or nothing when it stays dark. */
    std::optional<juce::Colour> segmentFill (size_t slot) const;

    size_t getHistorySize() const noexcept { return history.size(); }

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    virtual void paintSegments (juce::Graphics&);

    bool clearWhenDisabled = true;
    float levelGain = 10.0f;
    float alphaBase = 0.15f;
    float opacity = 1.0f;
    float sensitivity = 0.0f;
    bool bypassWindow = false;
    juce::Colour segmentColour { 0xffffffff };
    float angleScale = juce::MathConstants<float>::pi;
    float innerProportion = 0.86f;
    std::array<float, 8> levels {};
    int historyCount = 0;
    int historyLimit = 18000;
    float maxDb = 0.0f;
    float minDb = 0.0f;

    /** Segment bounds as stored (degrees written as radians), from and to per segment. */
    std::array<float, 14> segmentAngles;

private:
    void rebuildPaths();

    std::deque<float> history;
    double historySum = 0.0;
    std::array<juce::Path, 7> paths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirectionRing)
};

} // namespace ambiro
