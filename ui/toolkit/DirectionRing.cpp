/*
 * Fills seven arc segments with a colour whose opacity comes from the channel levels. Showing the
 * component builds the paths for its current size, painting asks segmentFill for each one's
 * colour, and hiding it resets the levels, history and window. The running average from
 * updateHistory changes nothing drawn; it is only returned to the caller.
 */
#include "ui/toolkit/DirectionRing.h"

#include <cmath>
#include <numeric>

namespace ambiro
{

namespace
{
constexpr float stored (float n)
{
    return n * juce::MathConstants<float>::pi / 180.0f;
}

float toDecibels (float level)
{
    return level <= 0.0f ? -100.0f : juce::jmax (-100.0f, 20.0f * std::log10 (level));
}
} // namespace

DirectionRing::DirectionRing (const juce::String& componentName)
    : juce::Component (componentName)
    , segmentAngles { stored (-24), stored (-10), stored (10), stored (24),  stored (-8),  stored (8),  stored (-40),
                      stored (-26), stored (26),  stored (40), stored (-56), stored (-42), stored (42), stored (56) }
{
    // The cached image is reused until repaint is called, so new levels alone do not show.
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, true);
    setAlwaysOnTop (true);
}

DirectionRing::~DirectionRing() = default;

void DirectionRing::clear()
{
    levels.fill (0.0f);
    history.clear();
    historySum = 0.0;
    historyCount = 0;
    maxDb = minDb = 0.0f;

    // The ring may be deleted before the posted call runs, hence the safe pointer.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<DirectionRing> (this)]
        {
            if (safe != nullptr)
                safe->repaint();
        });
}

float DirectionRing::updateHistory()
{
    auto peak = 0.0f;
    for (const auto slot : segmentSlots)
        peak = juce::jmax (peak, levels[slot]);

    history.push_front (peak);
    historySum += peak;

    if (historyCount > historyLimit)
    {
        historySum -= history.back();
        history.pop_back();
    }
    else
    {
        // The count stops at historyLimit + 1; from then on each push drops the oldest value.
        ++historyCount;
    }

    // A running sum drifts by rounding; start it afresh once in a while.
    if (historyCount > historyLimit && history.size() % 4096 == 0)
        historySum = std::accumulate (history.begin(), history.end(), 0.0);

    // Linear peaks are averaged before conversion: 1 and 0 give 0.5, about -6 dB.
    return toDecibels ((float) (historySum / (double) history.size()));
}

juce::Rectangle<float> DirectionRing::segmentArea (int width, int height)
{
    return { 4.5f, 4.5f, (float) juce::jmax (0, width - 8) - 1.0f, (float) juce::jmax (0, height - 8) - 1.0f };
}

void DirectionRing::rebuildPaths()
{
    const auto area = segmentArea (getWidth(), getHeight());

    for (size_t i = 0; i < paths.size(); ++i)
    {
        paths[i].clear();
        // The stored angles are multiplied by angleScale: with pi, a stored 24 degrees lands at
        // about 75.4, clockwise from the top.
        paths[i].addPieSegment (area, angleScale * segmentAngles[2 * i], angleScale * segmentAngles[2 * i + 1],
                                innerProportion);
    }
}

void DirectionRing::visibilityChanged()
{
    if (isVisible())
        rebuildPaths();
    else
        clear();
}

void DirectionRing::paint (juce::Graphics& g)
{
    paintSegments (g);
}

std::optional<juce::Colour> DirectionRing::segmentFill (size_t slot) const
{
    const auto v = levels[slot];
    const auto alpha = juce::jmin (1.0f, v * levelGain + alphaBase);
    const auto db = toDecibels (v);

    if (! bypassWindow && (db < minDb || db > maxDb))
        return std::nullopt;

    // With the defaults, level 0.05 gives alpha 0.65 and byte 166. The byte type selects
    // withAlpha's 0 to 255 overload.
    const auto byte = (juce::uint8) juce::jlimit (0, 255, (int) (255.996f * alpha * opacity));
    return segmentColour.withAlpha (byte);
}

void DirectionRing::paintSegments (juce::Graphics& g)
{
    for (size_t i = 0; i < segmentSlots.size(); ++i)
    {
        // Paths go by segment, levels by slot: path 3 shows slot 4.
        if (const auto fill = segmentFill (segmentSlots[i]))
        {
            g.setColour (*fill);
            g.fillPath (paths[i]);
        }
    }
}

} // namespace ambiro
