#include "ui/toolkit/DirectionWheel.h"

#include "core/SurroundLayout.h"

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
    if (channels == stereoLayout)
    {
        levels = { 1, 1, 0, 0, 0, 0, 0, 0 };
        active = { true, true, false, false, false, false, false };
    }
    else if (channels == surround51Layout)
    {
        levels = { 1, 1, 1, 1, 1, 1, 0, 0 };
        active = { true, true, true, true, true, false, false };
    }
    else
    {
        levels.fill (1.0f);
        active.fill (true);
        channels = surround71Layout;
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

    if (channels == surround71Layout)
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

        if (channels == surround51Layout)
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
    // Every colour drawn here takes the centre colour's alpha: a transparent
    // centre (the skin's) leaves no trace, so it is not rasterised at all.
    if (centreDiameter <= 0.0f || centreColour.getAlpha() == 0)
        return;

    const auto circle
        = juce::Rectangle<float> (centreDiameter, centreDiameter).withCentre (getDrawingSquare().getCentre());
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (circle.expanded (lineThickness + 2.0f).getSmallestIntegerContainer());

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
    // the dots move with every feed: their outlines are stroked once (as
    // Graphics::strokePath would, at the context's pixel scale) and only
    // filled on each frame. Copying a picture of them instead blended every
    // pixel of the square, which cost more than the rings themselves.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const RingPictureKey key {
        getWidth(), getHeight(),     scale, ringSpacing,          centreDiameter,           lineThickness,
        ringCount,  highlightedRing, style, ringColour.getARGB(), highlightColour.getARGB()
    };

    if (! ringStrokesValid || ! (key == ringPictureKey))
    {
        strokeRings (scale);
        ringPictureKey = key;
        ringStrokesValid = true;
    }

    for (const auto& [outline, colour] : ringStrokes)
    {
        // Narrowed as the dots are (Graphics::strokePath fills over every row of the clip).
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (outline.getBounds().getSmallestIntegerContainer().expanded (1));
        g.setColour (colour);
        g.fillPath (outline);
    }
}

void DirectionWheel::strokeRings (float pixelScale)
{
    ringStrokes.clear();
    const auto middle = getDrawingSquare().getCentre();
    const auto c = juce::jmax (0.0f, centreDiameter);
    const juce::PathStrokeType stroke (lineThickness);

    // Rings whose strokes cannot share a pixel are filled together when they
    // have the same colour: one pass over the rows instead of one per ring,
    // and the same coverage for every pixel.
    const auto apart = ringSpacing >= lineThickness + 2.0f;

    const auto add = [&] (juce::Rectangle<float> circle, juce::Colour colour)
    {
        juce::Path outline, stroked;
        outline.addRoundedRectangle (circle, circle.getWidth() * 0.5f);
        stroke.createStrokedPath (stroked, outline, {}, pixelScale);

        if (apart && ! ringStrokes.empty() && ringStrokes.back().second == colour)
            ringStrokes.back().first.addPath (stroked);
        else
            ringStrokes.emplace_back (std::move (stroked), colour);
    };

    for (int i = 0; i < ringCount; ++i)
    {
        const auto diameter = juce::jmax (0.0f, c + 2.0f * ringSpacing * (float) (i + 1));
        const auto circle = juce::Rectangle<float> (diameter, diameter).withCentre (middle);
        add (circle, ringColour);

        if (style != 0 && highlightedRing == i + 1)
            add (circle, highlightColour);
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

    // At one pixel per unit a dot is copied from a small picture of it, kept
    // while its size, colours and position within the pixel stay the same:
    // a silent or fully lit speaker looks the same frame after frame, and its
    // halo of thin rings is the costliest thing the wheel draws.
    const auto onePixelPerUnit = g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
    ++spriteClock;

    for (size_t i = 0; i < positions.size(); ++i)
    {
        const auto drawing = describeSpeaker (i);

        if (! drawing.drawn)
            continue;

        if (drawing.lit && style == 0)
            haloColour = highlightColour;

        const auto dot = juce::Rectangle<float> (drawing.diameter, drawing.diameter).withCentre (drawing.centre);
        const auto reach = drawing.lit && style == 0 ? 0.35f * (float) juce::jmax (0, glowRingCount) : 0.0f;
        // The dot, its halo, the widest outline and the antialiased pixel around them.
        const auto area = dot.expanded (reach + 2.0f).getSmallestIntegerContainer();

        if (onePixelPerUnit)
        {
            if (const auto* sprite = findSpeakerSprite (i, drawing, dot, area))
            {
                g.drawImageAt (*sprite, area.getX(), area.getY());
                continue;
            }
        }

        // A shape is rasterised over every row of the clip: narrowed to the dot.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        paintSpeaker (g, drawing, dot);
    }
}

void DirectionWheel::paintSpeaker (juce::Graphics& g, const SpeakerDrawing& drawing, juce::Rectangle<float> dot) const
{
    if (drawing.lit)
    {
        if (style == 0)
        {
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

const juce::Image* DirectionWheel::findSpeakerSprite (size_t position, const SpeakerDrawing& drawing,
                                                      juce::Rectangle<float> dot, juce::Rectangle<int> area)
{
    const SpriteKey key { dot.getX() - (float) area.getX(),
                          dot.getY() - (float) area.getY(),
                          dot.getWidth(),
                          drawing.lit ? drawing.sizeFactor : 0.0f,
                          area.getWidth(),
                          area.getHeight(),
                          drawing.lit,
                          style,
                          drawing.lit && style == 0 ? glowRingCount : 0,
                          (drawing.lit ? drawing.fill : inactiveColour).getARGB(),
                          drawing.lit ? haloColour.getARGB() : activeColour.getARGB() };

    for (auto& sprite : speakerSprites)
    {
        if (sprite.key == key)
        {
            sprite.lastUse = spriteClock;
            return &sprite.image;
        }
    }

    // A look seen for the first time is drawn directly: a level still moving
    // would only fill the store with pictures never used again.
    auto& previous = lastSpeakerKeys[juce::jmin (position, lastSpeakerKeys.size() - 1)];
    const auto seenBefore = previous == key;
    previous = key;

    if (! seenBefore)
        return nullptr;

    // Room for every speaker in two looks; the one unused longest makes way.
    constexpr size_t maximumSprites = 16;
    if (speakerSprites.size() >= maximumSprites)
        speakerSprites.erase (std::min_element (speakerSprites.begin(), speakerSprites.end(),
                                                [] (const auto& a, const auto& b) { return a.lastUse < b.lastUse; }));

    juce::Image image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
    {
        juce::Graphics sprite (image);
        sprite.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
        paintSpeaker (sprite, drawing, dot);
    }

    speakerSprites.push_back ({ key, std::move (image), spriteClock });
    return &speakerSprites.back().image;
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
