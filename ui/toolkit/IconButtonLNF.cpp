/*
 * Draws the icon buttons in two families. Picture buttons share one drawing routine and differ
 * only in the drawable that getPicture returns. Help buttons share another, where the variant and
 * the mouse state choose the icon's opacity and the ring around it. Theme changes arrive through
 * followTheme and take effect at the next draw, since nothing here repaints a button. The getters
 * at the end hand out shared instances, so a change to one shows on every button that uses it.
 */
#include "ui/toolkit/IconButtonLNF.h"

#include "ui/toolkit/IconGlyphs.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorColourScheme.h"
#include "ui/toolkit/QuenorPalette.h"

namespace ambiro
{
namespace
{
/** The help or support icon in the theme's colours. */
std::unique_ptr<juce::Drawable> makeHelpIcon (IconGlyph glyph, int theme)
{
    // The row is used without a null check, so theme must be one that has alert colours; the
    // constructor passes 0 and 1.
    const auto& colours = *findAlertColours (theme);
    RoundIconStyle style;
    style.side = 50.0f;
    style.disc = colours.helpDisc;
    style.glyph = colours.helpGlyph;
    style.glyphSide = glyph == IconGlyph::question ? 24.0f : 22.0f;
    return createRoundIcon (glyph, style);
}

// What one mouse state draws: the icon's box and opacity, then the ring. With ring false the last
// three fields are not used.
struct RingStep
{
    juce::Rectangle<float> iconArea;
    float iconOpacity;
    bool ring;
    juce::Rectangle<float> ringArea;
    juce::Colour ringColour;
    float ringThickness;
};
} // namespace

//==============================================================================
void QuenorPictureButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The picture is fetched on every draw, so a swapped source or a changed theme shows at the
    // next paint.
    LookDrawing::drawStatefulIcon (g, getPicture(), button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

std::unique_ptr<juce::Drawable> createSonarIcon()
{
    return createGlyphDrawable (IconGlyph::sonar, QuenorPalette::white);
}

QuenorSonarButtonLNF::QuenorSonarButtonLNF() : icon (createSonarIcon()) { }

const juce::Drawable* QuenorSonarButtonLNF::getPicture() const
{
    // The stored theme may hold any value; outside 0 and 1 the null makes the button draw nothing.
    return (theme == 0 || theme == 1) ? icon.get() : nullptr;
}

//==============================================================================
QuenorHelpButtonLNF::QuenorHelpButtonLNF() : QuenorHelpButtonLNF (Variant::help) { }

// Both icons are built here and live as long as this object, so a theme change only moves the
// plain pointer icon between them. It starts on theme 0.
QuenorHelpButtonLNF::QuenorHelpButtonLNF (Variant v) : accentColour (QuenorPalette::accent), variant (v)
{
    const auto glyph = variant == Variant::support ? IconGlyph::envelope : IconGlyph::question;
    iconTheme0 = makeHelpIcon (glyph, 0);
    iconTheme1 = makeHelpIcon (glyph, 1);
    icon = iconTheme0.get();
}

void QuenorHelpButtonLNF::applyTheme (int theme)
{
    if (theme == 0)
        icon = iconTheme0.get();
    else if (theme == 1)
        icon = iconTheme1.get();
}

// The small help returns early and so keeps the icon and accent from its constructor. For the
// others, the ring takes the glyph's colour whenever the theme has a row.
void QuenorHelpButtonLNF::followTheme (int theme)
{
    if (variant == Variant::smallHelp)
        return;

    applyTheme (theme);
    if (const auto* row = findAlertColours (theme))
        accentColour = row->helpGlyph;
}

void QuenorHelpButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto whole = LookDrawing::nonNegative (0.0f, 0.0f, w, h);
    const auto inset1 = LookDrawing::nonNegative (1.0f, 1.0f, w - 2.0f, h - 2.0f);
    const auto inset2 = LookDrawing::nonNegative (2.0f, 2.0f, w - 4.0f, h - 4.0f);
    const bool small = variant == Variant::smallHelp;
    const float thickness = small ? 1.0f : 2.0f;

    // Pressed is tested before hovered, as both flags can be set at once. Each result carries
    // everything the drawing below needs.
    const RingStep step = [&]() -> RingStep
    {
        // Pressing shrinks the icon by 1 px a side and moves the ring in to 2 px. The alpha 0x99
        // is 153 of 255, so the ring is at 60 %.
        if (shouldDrawButtonAsDown)
            return { inset1, variant == Variant::support ? 0.6f : 1.0f,   true,
                     inset2, accentColour.withAlpha ((juce::uint8) 0x99), thickness };

        // The small variant already has a ring at rest, so hovering dims its icon and ring to 80 %
        // (0xcc is 204 of 255). The others show hovering by gaining a ring.
        if (shouldDrawButtonAsHighlighted)
            return small ? RingStep { whole, 0.8f, true, inset1, accentColour.withAlpha ((juce::uint8) 0xcc), 1.0f }
                         : RingStep { whole, 1.0f, true, inset1, accentColour, 2.0f };

        return small ? RingStep { whole, 1.0f, true, inset1, accentColour, 1.0f }
                     : RingStep { whole, 1.0f, false, {}, {}, 0.0f };
    }();

    LookDrawing::drawWithin (g, icon, step.iconArea, juce::RectanglePlacement::centred, step.iconOpacity);

    // A radius of half the height makes the ring a circle on a square button: 40 px inset by 1
    // gives 38 and a radius of 19. A wider button gets a pill shape.
    if (step.ring)
        LookDrawing::strokeRounded (g, step.ringArea, step.ringArea.getHeight() * 0.5f, step.ringColour,
                                    step.ringThickness);
}

// This subclass only fixes the variant, but being a type of its own gives it a separate shared
// instance, with its own icon and accent.
QuenorHelpButtonSmallLNF::QuenorHelpButtonSmallLNF() : QuenorHelpButtonLNF (Variant::smallHelp) { }

QuenorSupportButtonLNF::QuenorSupportButtonLNF() : QuenorHelpButtonLNF (Variant::support) { }

//==============================================================================
QuenorLogoButtonLNF* getQuenorLogoButtonLNF()
{
    return &LookAndFeelSingletons::get<QuenorLogoButtonLNF>();
}

QuenorSonarButtonLNF* getQuenorSonarButtonLNF()
{
    return &LookAndFeelSingletons::get<QuenorSonarButtonLNF>();
}

QuenorSettingsButtonLNF* getQuenorSettingsButtonLNF()
{
    return &LookAndFeelSingletons::get<QuenorSettingsButtonLNF>();
}

QuenorHelpButtonLNF* getQuenorHelpButtonLNF()
{
    return &LookAndFeelSingletons::get<QuenorHelpButtonLNF>();
}

QuenorHelpButtonSmallLNF* getQuenorHelpButtonSmallLNF()
{
    return &LookAndFeelSingletons::get<QuenorHelpButtonSmallLNF>();
}

QuenorSupportButtonLNF* getQuenorSupportButtonLNF()
{
    return &LookAndFeelSingletons::get<QuenorSupportButtonLNF>();
}

} // namespace ambiro
