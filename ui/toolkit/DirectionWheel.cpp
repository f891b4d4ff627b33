#include "ui/toolkit/DirectionWheel.h"

#include <cmath>

namespace ambiro
{

namespace
{
constexpr float degrees (float d)
{
    return d * juce::MathConstants<float>::pi / 180.0f;
}

/** The colour's hue and saturation at the brightness, its own alpha. */
juce::Colour atBrightness (juce::Colour colour, float brightness)
{
    return juce::Colour (colour.getHue(), colour.getSaturation(), juce::jlimit (0.0f, 1.0f, brightness),
                         colour.getAlpha());
}

juce::uint8 alphaByte (float proportion)
{
    return (juce::uint8) juce::jlimit (0, 255, (int) (255.996f * proportion));
}

/** Dots and rings are rounded rectangles whose corners are half their side. */
void fillCircle (juce::Graphics& g, juce::Rectangle<float> square)
{
    g.fillRoundedRectangle (square, square.getWidth() * 0.5f);
}

void strokeCircle (juce::Graphics& g, juce::Rectangle<float> square, float thickness)
{
    g.drawRoundedRectangle (square, square.getWidth() * 0.5f, thickness);
}
} // namespace

DirectionWheel::DirectionWheel (const juce::String& componentName) : juce::Component (componentName) { }

DirectionWheel::~DirectionWheel() = default;

void DirectionWheel::setChannelLayout (int channels, bool clear)
{
    if (channels == 2)
    {
        levels = { 1, 1, 0, 0, 0, 0, 0, 0 };
        active = { true, true, false, false, false, false, false };
    }
    else if (channels == 6)
    {
        levels = { 1, 1, 1, 1, 1, 1, 0, 0 };
        active = { true, true, true, true, true, false, false };
    }
    else
    {
        levels.fill (1.0f);
        active.fill (true);
        channels = 8;
    }

    layoutChannels = channels;

    if (clear)
        levels.fill (0.0f);

    layoutSpeakers (highlightedRing);
    postRepaint();
}

void DirectionWheel::clearLevels()
{
    levels.fill (0.0f);
    postRepaint();
}

void DirectionWheel::setChannelLevels (const float* input, int channels)
{
    if (input == nullptr || ! isVisible())
        return;

    if (! isEnabled() && clearWhenDisabled)
    {
        clearLevels();
        return;
    }

    for (size_t i = 0; i < 4; ++i)
        levels[i] = input[i];

    if (channels == 8)
    {
        levels[4] = input[6];
        levels[5] = input[7];
        levels[6] = input[4];
        levels[7] = input[5];
    }
    else
    {
        for (size_t i = 4; i < 8; ++i)
            levels[i] = input[i];

        if (channels == 6)
        {
            levels[4] = input[4] + input[6];
            levels[5] = input[5] + input[7];
        }
    }

    postRepaint();
}

void DirectionWheel::visibilityChanged()
{
    if (! isVisible())
        clearLevels();
}

void DirectionWheel::resized()
{
    const auto side = (float) juce::jmin (getWidth(), getHeight());
    ringSpacing = (side - speakerDiameter - centreDiameter) * 0.5f * 0.8f / (float) juce::jmax (1, ringCount);
    layoutSpeakers (highlightedRing);
}

void DirectionWheel::layoutSpeakers (int requestedRing)
{
    const auto ring = requestedRing < 1 ? 1 : juce::jmin (ringCount, requestedRing);
    highlightedRing = ring;

    if (style == 2)
    {
        frontRadius = surroundRadius = (float) ring * ringSpacing;
    }
    else if (style == 1)
    {
        const auto k = ring - surroundRing > 1 ? ring - surroundRing : 1;
        frontRadius = surroundRadius = (float) k * ringSpacing;
        highlightedRing = k;
    }
    else if (style == 0)
    {
        surroundRadius = (float) surroundRing * ringSpacing;
        frontRadius = (surroundRing <= 3 ? (float) surroundRing - 0.5f : (float) surroundRing - 1.0f) * ringSpacing;
        highlightedRing = highlightBase + ringCount / 2;
    }

    const auto halfCentre = (centreDiameter <= 0.0f ? -1.0f : centreDiameter) * 0.5f;
    const auto front = halfCentre + frontRadius;
    const auto surround = halfCentre + surroundRadius;
    const auto at = [] (float angleDegrees, float distance)
    {
        const auto a = degrees (angleDegrees);
        return juce::Point<float> (std::cos (a) * distance, std::sin (a) * distance);
    };

    positions.clear();

    switch (layoutChannels)
    {
        case 8:
            positions = { at (135, front),  at (45, front),     at (90, front),    at (180, surround),
                          at (0, surround), at (225, surround), at (315, surround) };
            break;
        case 6:
            positions = { at (145, front), at (35, front), at (90, front), at (200, surround), at (340, surround) };
            break;
        case 2:
            positions = { at (145, front), at (35, front) };
            break;
        default:
            positions = { at (145, front), at (35, front), at (90, front) };
            break;
    }

    postRepaint();
}

juce::Rectangle<float> DirectionWheel::getDrawingSquare() const
{
    const auto side = (float) juce::jmin (getWidth(), getHeight());
    return getLocalBounds().toFloat().withSizeKeepingCentre (side, side);
}

void DirectionWheel::paint (juce::Graphics& g)
{
    drawCentre (g);
    drawRings (g);
    drawSpeakers (g);
}

void DirectionWheel::drawCentre (juce::Graphics& g)
{
    if (centreDiameter <= 0.0f)
        return;

    const auto circle
        = juce::Rectangle<float> (centreDiameter, centreDiameter).withCentre (getDrawingSquare().getCentre());

    if (! centreGlow)
    {
        g.setColour (centreColour);
        fillCircle (g, circle);
        return;
    }

    if (levels[3] > 0.0f)
    {
        g.setColour (atBrightness (centreColour, juce::jmin (1.0f, 20.0f * levels[3])));
        fillCircle (g, circle);
    }

    g.setColour (centreColour);
    strokeCircle (g, circle, lineThickness);
}

void DirectionWheel::drawRings (juce::Graphics& g)
{
    // The rings change only with the size, the layout and the colours, while
    // the dots move with every feed: they are drawn once into a picture at the
    // context's pixel scale and copied from it on each frame.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const RingPictureKey key {
        getWidth(), getHeight(),     scale, ringSpacing,          centreDiameter,           lineThickness,
        ringCount,  highlightedRing, style, ringColour.getARGB(), highlightColour.getARGB()
    };

    if (! ringPicture.isValid() || ! (key == ringPictureKey))
    {
        const auto w = juce::jmax (1, juce::roundToInt ((float) getWidth() * scale));
        const auto h = juce::jmax (1, juce::roundToInt ((float) getHeight() * scale));
        ringPicture = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics picture (ringPicture);
        picture.addTransform (juce::AffineTransform::scale ((float) w / (float) juce::jmax (1, getWidth()),
                                                            (float) h / (float) juce::jmax (1, getHeight())));
        strokeRings (picture);
        ringPictureKey = key;
    }

    g.setOpacity (1.0f);

    // At one pixel per unit the picture is copied as it is, the cheapest draw there is.
    if (ringPicture.getWidth() == getWidth() && ringPicture.getHeight() == getHeight())
        g.drawImageAt (ringPicture, 0, 0);
    else
        g.drawImage (ringPicture, getLocalBounds().toFloat());
}

void DirectionWheel::strokeRings (juce::Graphics& g) const
{
    const auto middle = getDrawingSquare().getCentre();
    const auto c = juce::jmax (0.0f, centreDiameter);

    for (int i = 0; i < ringCount; ++i)
    {
        const auto diameter = juce::jmax (0.0f, c + 2.0f * ringSpacing * (float) (i + 1));
        const auto circle = juce::Rectangle<float> (diameter, diameter).withCentre (middle);

        g.setColour (ringColour);
        strokeCircle (g, circle, lineThickness);

        if (style != 0 && highlightedRing == i + 1)
        {
            g.setColour (highlightColour);
            strokeCircle (g, circle, lineThickness);
        }
    }
}

float DirectionWheel::levelOf (size_t position) const
{
    const auto v = levels[position < 3 ? position : position + 1];

    if (rawLevels)
        return v;

    return v > levelThreshold ? v - levelThreshold : 0.0f;
}

juce::Colour DirectionWheel::haloRingColour (juce::Colour base, int j, int count, float sizeFactor)
{
    const auto f = 1.0f / ((float) (count - j) * sizeFactor / (float) count + 1.0f);
    const auto toWhite = [f] (juce::uint8 channel)
    { return (juce::uint8) juce::jlimit (0, 255, (int) (255.0f - (255.0f - (float) channel) * f)); };

    return juce::Colour (toWhite (base.getRed()), toWhite (base.getGreen()), toWhite (base.getBlue()),
                         alphaByte (0.25f * sizeFactor));
}

DirectionWheel::SpeakerDrawing DirectionWheel::describeSpeaker (size_t position) const
{
    jassert (position < positions.size());
    SpeakerDrawing drawing;

    if (sumRangeMode && ! summedLevelInRange())
        return drawing;

    const auto v = levelOf (position);
    drawing.sizeFactor = juce::jmin (1.0f, v * levelGain + levelBase);
    drawing.diameter = drawing.sizeFactor * speakerDiameter;
    drawing.centre
        = getDrawingSquare().getCentre() + juce::Point<float> (positions[position].x, -positions[position].y);

    if (active[position] && v > 0.0f)
    {
        drawing.drawn = drawing.lit = true;
        drawing.fill = atBrightness (activeColour, drawing.sizeFactor);
    }
    else if (! sumRangeMode)
    {
        drawing.drawn = true;
        drawing.fill = inactiveColour;
    }

    return drawing;
}

bool DirectionWheel::summedLevelInRange() const
{
    if (positions.empty())
        return false;

    auto sum = 0.0f;
    for (size_t i = 0; i < positions.size(); ++i)
        sum += levelOf (i);

    // Per speaker, so that a layout shown at full level (the surround
    // buttons' picture, every level 1) counts as 1 and stays drawn; silence
    // and overload still hide the dots.
    const auto perSpeaker = sum / (float) positions.size();
    return perSpeaker > 0.0f && perSpeaker <= 1.0f;
}

void DirectionWheel::drawSpeakers (juce::Graphics& g)
{
    if (sumRangeMode && ! summedLevelInRange())
        return;

    for (size_t i = 0; i < positions.size(); ++i)
    {
        const auto drawing = describeSpeaker (i);

        if (! drawing.drawn)
            continue;

        const auto dot = juce::Rectangle<float> (drawing.diameter, drawing.diameter).withCentre (drawing.centre);

        if (drawing.lit)
        {
            if (style == 0)
            {
                haloColour = highlightColour;
                auto halo = dot;

                for (int j = 1; j <= glowRingCount; ++j)
                {
                    halo = halo.expanded (0.35f);
                    g.setColour (haloRingColour (haloColour, j, glowRingCount, drawing.sizeFactor));
                    strokeCircle (g, halo, 1.0f);
                }
            }

            g.setColour (drawing.fill);
            fillCircle (g, dot);
        }
        else
        {
            g.setColour (inactiveColour);
            fillCircle (g, dot);
            g.setColour (activeColour);
            strokeCircle (g, dot, 2.0f);
        }
    }
}

void DirectionWheel::postRepaint()
{
    // One post at a time: levels fed faster than the message thread repaints
    // are drawn together by the repaint already on its way.
    if (repaintPosted)
        return;

    repaintPosted = true;
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<DirectionWheel> (this)]
        {
            if (safe == nullptr)
                return;

            safe->repaintPosted = false;
            safe->repaint();
        });
}

} // namespace ambiro
