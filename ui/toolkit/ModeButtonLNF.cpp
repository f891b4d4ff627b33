/*
 * Draws the listening-mode buttons in two styles and hands out one instance per mode and style.
 * The round style builds its pictures for both themes at construction, and applyTheme points the
 * four public icon pointers at one set; each draw then picks one of them by button state. The ring
 * style builds a single picture on its first draw and ignores the state. Both paint through
 * LookDrawing::drawWithin, which scales the picture to the button.
 */
#include "ui/toolkit/ModeButtonLNF.h"

#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/LookDrawing.h"
#include "ui/toolkit/QuenorColourScheme.h"
#include "ui/toolkit/QuenorPalette.h"

namespace ambiro
{
namespace
{
IconGlyph glyphOf (ListeningModeIcon mode)
{
    switch (mode)
    {
        case ListeningModeIcon::closeCombat:
            return IconGlyph::closeCombatMode;
        case ListeningModeIcon::ambiro:
            return IconGlyph::ambiroMode;
        case ListeningModeIcon::awaken:
            return IconGlyph::awakenMode;
    }

    // Reached only when mode holds a value outside the enumerators, such as one cast from an int.
    return IconGlyph::ambiroMode;
}

std::unique_ptr<juce::Drawable> makeRoundIcon (ListeningModeIcon mode, const IconColours& colours)
{
    RoundIconStyle style;
    style.side = 60.0f;
    style.disc = colours.disc;
    style.ring = colours.ring;
    style.ringThickness = 2.0f;
    style.glyph = colours.glyph;
    style.glyphSide = 28.0f;
    return createRoundIcon (glyphOf (mode), style);
}

/** The Sonar window's ring picture on its 110 x 110 design: a black disc of
    radius 40.5 and a black ring out to the edge, both at 60 %, and the
    mode's glyph in white at 70 %.
*/
std::unique_ptr<juce::Drawable> makeRingPicture (ListeningModeIcon mode)
{
    constexpr float centre = 54.5f, discRadius = 40.5f, ringInner = 44.0f, ringOuter = 54.5f, glyphSide = 40.0f;
    auto picture = std::make_unique<juce::DrawableComposite>();

    const auto addShape = [&picture] (const juce::Path& path, juce::Colour colour)
    {
        auto shape = std::make_unique<juce::DrawablePath>();
        shape->setPath (path);
        shape->setFill (colour);
        // release hands the shape to the composite, which deletes its children when it is
        // destroyed. Shapes added later are painted on top, so the glyph comes last.
        picture->addAndMakeVisible (shape.release());
    };

    // Invisible, but it counts towards the picture's bounds, which drawWithin scales to the
    // button. It fixes them at 109.1 x 109.1, slightly more than the 109 the ring spans.
    juce::Path designSquare;
    designSquare.addRectangle (0.0f, 0.0f, 109.1f, 109.1f);
    addShape (designSquare, juce::Colours::transparentBlack);

    juce::Path disc;
    disc.addEllipse (centre - discRadius, centre - discRadius, 2.0f * discRadius, 2.0f * discRadius);
    addShape (disc, QuenorPalette::black.withAlpha (0.6f));

    juce::Path ring;
    ring.addEllipse (centre - ringOuter, centre - ringOuter, 2.0f * ringOuter, 2.0f * ringOuter);
    ring.addEllipse (centre - ringInner, centre - ringInner, 2.0f * ringInner, 2.0f * ringInner);
    // Even-odd filling leaves the inner circle open: a point at radius 50 lies in one ellipse and
    // is painted, one at radius 42 lies in both and is not. The band from the disc's 40.5 to 44
    // therefore stays clear.
    ring.setUsingNonZeroWinding (false);
    addShape (ring, QuenorPalette::black.withAlpha (0.6f));

    auto glyph = getIconGlyph (glyphOf (mode));
    glyph.applyTransform (glyph.getTransformToScaleToFit (centre - glyphSide * 0.5f, centre - glyphSide * 0.5f,
                                                          glyphSide, glyphSide, true, juce::Justification::centred));
    addShape (glyph, QuenorPalette::white.withAlpha (0.7f));

    return picture;
}
} // namespace

//==============================================================================
QuenorModeButtonRoundLNF::QuenorModeButtonRoundLNF (ListeningModeIcon mode)
{
    // Building both sets here lets a theme change swap pointers without making any picture.
    for (const int theme : { 0, 1 })
    {
        const auto& colours = *findModeColours (theme);
        auto& set = sets[(size_t) theme];
        set.normal = makeRoundIcon (mode, colours.normal);
        set.over = makeRoundIcon (mode, colours.over);
        set.on = makeRoundIcon (mode, colours.on);
        set.disabled = makeRoundIcon (mode, colours.disabled);
        if (colours.disabledOpacity < 1.0f)
            set.disabled = withOpacity (std::move (set.disabled), colours.disabledOpacity);
    }

    // themeInUse starts at -1, so this call is not taken for a repeat; it gives the four pointers
    // their first values.
    applyTheme (0);
}

void QuenorModeButtonRoundLNF::applyTheme (int theme)
{
    if ((theme != 0 && theme != 1) || theme == themeInUse)
        return;

    // The pointers only borrow: sets owns the pictures and is not changed after construction, so a
    // pointer read before a theme change still refers to a live picture as long as this look
    // exists.
    const auto& set = sets[(size_t) theme];
    normalIcon = set.normal.get();
    overIcon = set.over.get();
    onIcon = set.on.get();
    disabledIcon = set.disabled.get();
    themeInUse = theme;
}

void QuenorModeButtonRoundLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                     bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto whole = LookDrawing::nonNegative (0.0f, 0.0f, w, h);
    const bool on = button.getToggleState();

    // The order of the tests decides. A hovered button that is not chosen shows the hover picture
    // even while pressed, so the inset normal picture appears for a press on a chosen button, or
    // one without hover. Disabled is tested before chosen, so a disabled chosen button looks
    // disabled. A pressed 60 x 60 button draws into 58 x 58 from (1, 1).
    const auto [icon, area] = [&]() -> std::pair<const juce::Drawable*, juce::Rectangle<float>>
    {
        if (shouldDrawButtonAsHighlighted && ! on)
            return { overIcon, whole };
        if (shouldDrawButtonAsDown)
            return { normalIcon, LookDrawing::nonNegative (1.0f, 1.0f, w - 2.0f, h - 2.0f) };
        if (! button.isEnabled())
            return { disabledIcon, whole };
        return { on ? onIcon : normalIcon, whole };
    }();

    LookDrawing::drawWithin (g, icon, area, juce::RectanglePlacement::centred, 1.0f);
}

// Each mode has its own class because LookAndFeelSingletons keeps one instance per type; a shared
// class would give every mode the glyph of the first one made. The constructors take no arguments,
// as the getters pass none.
QuenorModeCloseCombatButtonRoundLNF::QuenorModeCloseCombatButtonRoundLNF()
    : QuenorModeButtonRoundLNF (ListeningModeIcon::closeCombat)
{
}

QuenorModeAmbiroButtonRoundLNF::QuenorModeAmbiroButtonRoundLNF() : QuenorModeButtonRoundLNF (ListeningModeIcon::ambiro)
{
}

QuenorModeAwakenButtonRoundLNF::QuenorModeAwakenButtonRoundLNF() : QuenorModeButtonRoundLNF (ListeningModeIcon::awaken)
{
}

//==============================================================================
ModeButtonRingLNF::ModeButtonRingLNF (ListeningModeIcon m) : mode (m) { }

void ModeButtonRingLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    if (picture == nullptr)
        picture = makeRingPicture (mode);

    // opacity is read at each draw and multiplies the picture's own alpha: at 0.5 the 60 % disc
    // shows at 30 %. A change needs a repaint but no new picture.
    LookDrawing::drawWithin (
        g, picture.get(), LookDrawing::nonNegative (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight()),
        juce::RectanglePlacement::centred, opacity);
}

ModeCloseCombatButtonRingLNF::ModeCloseCombatButtonRingLNF() : ModeButtonRingLNF (ListeningModeIcon::closeCombat) { }

ModeAmbiroButtonRingLNF::ModeAmbiroButtonRingLNF() : ModeButtonRingLNF (ListeningModeIcon::ambiro) { }

ModeAwakenButtonRingLNF::ModeAwakenButtonRingLNF() : ModeButtonRingLNF (ListeningModeIcon::awaken) { }

//==============================================================================
QuenorModeCloseCombatButtonRoundLNF* getQuenorModeCloseCombatButtonRoundLNF()
{
    return &LookAndFeelSingletons::get<QuenorModeCloseCombatButtonRoundLNF>();
}

QuenorModeAmbiroButtonRoundLNF* getQuenorModeAmbiroButtonRoundLNF()
{
    return &LookAndFeelSingletons::get<QuenorModeAmbiroButtonRoundLNF>();
}

QuenorModeAwakenButtonRoundLNF* getQuenorModeAwakenButtonRoundLNF()
{
    return &LookAndFeelSingletons::get<QuenorModeAwakenButtonRoundLNF>();
}

ModeCloseCombatButtonRingLNF* getModeCloseCombatButtonRingLNF()
{
    return &LookAndFeelSingletons::get<ModeCloseCombatButtonRingLNF>();
}

ModeAmbiroButtonRingLNF* getModeAmbiroButtonRingLNF()
{
    return &LookAndFeelSingletons::get<ModeAmbiroButtonRingLNF>();
}

ModeAwakenButtonRingLNF* getModeAwakenButtonRingLNF()
{
    return &LookAndFeelSingletons::get<ModeAwakenButtonRingLNF>();
}

} // namespace ambiro
