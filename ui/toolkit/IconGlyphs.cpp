/*
 * Turns an icon's enumerator into a vector outline from the embedded icon font and packs it into
 * JUCE drawables. The code point goes through one shared typeface to a path whose top left corner
 * is at the origin; createGlyphDrawable fills that path as it is, while createRoundIcon scales it
 * onto a disc. Drawables are built afresh on each call and belong to the caller.
 */
#include "ui/toolkit/IconGlyphs.h"

#include <BinaryData.h>

namespace ambiro
{
namespace
{
juce::juce_wchar codePointOf (IconGlyph glyph)
{
    switch (glyph)
    {
        case IconGlyph::question:
            return 0xf128;
        case IconGlyph::envelope:
            return 0xf0e0;
        case IconGlyph::gear:
            return 0xf013;
        case IconGlyph::discord:
            return 0xf2ee;
        case IconGlyph::twitter:
            return 0xf099;
        case IconGlyph::instagram:
            return 0xf16d;
        case IconGlyph::facebook:
            return 0xf09a;
        case IconGlyph::twitch:
            return 0xf1e8;
        case IconGlyph::closeCombatMode:
            return 0xf05b;
        case IconGlyph::ambiroMode:
            return 0xf025;
        case IconGlyph::awakenMode:
            return 0xf06e;
        case IconGlyph::sonar:
            return 0xf140;
    }

    // Reached only by a value outside the enumerators: debug builds stop here, release builds fall
    // back to the question mark.
    jassertfalse;
    return 0xf128;
}

juce::Typeface::Ptr getIconFace()
{
    // Made once; the typeface is reference-counted and lives until exit.
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (
        BinaryData::forkawesomewebfont_ttf, (size_t) BinaryData::forkawesomewebfont_ttfSize);
    return face;
}

/** A shape that draws nothing but gives a composite the bounds of its design square. */
std::unique_ptr<juce::Drawable> makeDesignBounds (float side)
{
    auto bounds = std::make_unique<juce::DrawablePath>();
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, side, side);
    bounds->setPath (square);
    bounds->setFill (juce::Colours::transparentBlack);
    return bounds;
}
} // namespace

juce::Path getIconGlyph (IconGlyph glyph)
{
    juce::Path outline;
    auto face = getIconFace();

    if (face == nullptr)
        return outline;

    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (juce::Font (face).withHeight (100.0f), juce::String::charToString (codePointOf (glyph)),
                               0.0f, 0.0f);
    arrangement.createPath (outline);

    // Text is laid out on a baseline at y = 0, so ink above it has negative y. An outline starting
    // at (3, -80) moves by (-3, 80) to start at (0, 0), its size unchanged.
    const auto bounds = outline.getBounds();
    outline.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()));
    return outline;
}

std::unique_ptr<juce::Drawable> createGlyphDrawable (IconGlyph glyph, juce::Colour colour)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (getIconGlyph (glyph));
    drawable->setFill (colour);
    return drawable;
}

std::unique_ptr<juce::Drawable> createRoundIcon (IconGlyph glyph, const RoundIconStyle& style)
{
    auto icon = std::make_unique<juce::DrawableComposite>();
    // The composite deletes its children, hence release(). They paint in the order added: square,
    // disc, glyph.
    icon->addAndMakeVisible (makeDesignBounds (style.side).release());

    const auto centre = style.side * 0.5f;
    // A stroke straddles its path, so the radius gives up half the ring: side 50 and ring 2 make
    // 24, and the ring covers 23 to 25, just reaching the square's edge.
    const auto radius = (style.side - style.ringThickness) * 0.5f;

    auto disc = std::make_unique<juce::DrawablePath>();
    juce::Path circle;
    circle.addEllipse (centre - radius, centre - radius, radius * 2.0f, radius * 2.0f);
    disc->setPath (circle);
    disc->setFill (style.disc);

    if (style.ringThickness > 0.0f)
    {
        disc->setStrokeFill (style.ring);
        disc->setStrokeType (juce::PathStrokeType (style.ringThickness));
    }

    icon->addAndMakeVisible (disc.release());

    auto outline = getIconGlyph (glyph);
    // With side 50 and glyphSide 24 the glyph is fitted between 13 and 37 on both axes. An empty
    // outline yields the identity transform and leaves a bare disc.
    outline.applyTransform (outline.getTransformToScaleToFit (centre - style.glyphSide * 0.5f,
                                                              centre - style.glyphSide * 0.5f, style.glyphSide,
                                                              style.glyphSide, true, juce::Justification::centred));
    auto mark = std::make_unique<juce::DrawablePath>();
    mark->setPath (outline);
    mark->setFill (style.glyph);
    icon->addAndMakeVisible (mark.release());

    return icon;
}

std::unique_ptr<juce::Drawable> withOpacity (std::unique_ptr<juce::Drawable> drawable, float opacity)
{
    auto wrapper = std::make_unique<juce::DrawableComposite>();
    // Drawable::draw ignores the alpha of the drawable it is called on but honours its children's,
    // hence the wrapper. The argument must not be null.
    drawable->setAlpha (opacity);
    wrapper->addAndMakeVisible (drawable.release());
    return wrapper;
}

} // namespace ambiro
