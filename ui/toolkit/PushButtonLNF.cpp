/*
 * Draws the skin's pill buttons from one table of looks. A look copies its row when made and fills
 * its colour fields from its role's light set; each draw then reads those fields, with the fill
 * and the caption choosing their colours separately. A theme switch arrives through followTheme
 * and rewrites the fields of a themed look, so colours set by hand on it last only until then. The
 * personalise look has no role and computes its colours from a hue shift. The getters at the end
 * hand out shared instances, so a field changed on one shows on every button using it.
 */
#include "ui/toolkit/PushButtonLNF.h"

#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/LookDrawing.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"

#include <array>

namespace ambiro
{
namespace
{
// Button captions keep the Latin design's faces in every language.
constexpr int fixedLanguage = 1;

// Only the personalise look needs this test; the looks with a role rely on findButtonColours
// giving null for a theme without colours.
bool isKnownTheme (int theme)
{
    return theme == 0 || theme == 1;
}

using Face = QuenorFace;
using Style = QuenorBaseButtonLNF::Style;

/** A look that takes its role's colours at each theme switch. */
Style themed (Face face, float height, ButtonRole role)
{
    // The values fill Style by position: caption, role, followsTheme, outlineThickness,
    // themeSetsThickness. A change to the struct's order must be made here and in the two helpers
    // below.
    return { { face, height }, role, true, 2.0f, false };
}

/** A look that keeps the light colours of its role whatever the theme. */
Style fixed (Face face, float height, ButtonRole role)
{
    return { { face, height }, role, false, 2.0f, false };
}

/** The store buttons: themed, and each switch sets their outline thickness again. */
Style store (ButtonRole role)
{
    return { { Face::bold, 13.0f }, role, true, 2.0f, true };
}

Style thinOutline (Style style, float thickness)
{
    style.outlineThickness = thickness;
    return style;
}

// One row a look, in PushButtonStyle order.
const std::array<Style, 12> styles {
    themed (Face::bold, 14.0f, ButtonRole::primary),                         // primary
    themed (Face::medium, 16.0f, ButtonRole::setupPrimary),                  // setupPrimary
    fixed (Face::medium, 13.0f, ButtonRole::setupPrimary),                   // settingsPrimary
    themed (Face::medium, 13.0f, ButtonRole::secondary),                     // secondary
    themed (Face::medium, 13.0f, ButtonRole::amberSecondary),                // amberSecondary
    themed (Face::medium, 12.0f, ButtonRole::secondary),                     // tertiary
    themed (Face::bold, 14.0f, ButtonRole::secondary),                       // largeTertiary
    themed (Face::medium, 13.0f, ButtonRole::back),                          // back
    store (ButtonRole::webStore),                                            // webStore
    fixed (Face::regular, 9.0f, ButtonRole::inAppMessage),                   // inAppMessage
    store (ButtonRole::setupWebStore),                                       // setupWebStore
    thinOutline (fixed (Face::regular, 13.0f, ButtonRole::textEntry), 1.0f), // textEntry
};
} // namespace

const QuenorBaseButtonLNF::Style& getPushButtonStyle (PushButtonStyle row)
{
    // The enum value is the index, so a new look needs its enumerator and its row at the same
    // place, and a larger array size. A value past the table makes at() throw instead of reading
    // beyond it.
    return styles.at ((size_t) row);
}

//==============================================================================
QuenorBaseButtonLNF::QuenorBaseButtonLNF (const juce::ValueTree& t) : QuenorBaseButtonLNF (t, Style {}) { }

// The style is copied, so passing a temporary is fine, as the delegating constructor and the
// personalise look do.
QuenorBaseButtonLNF::QuenorBaseButtonLNF (const juce::ValueTree& t, const Style& s) : tree (t), style (s)
{
    outlineThickness = style.outlineThickness;
    // Without a role the fields stay default-constructed, which is transparent. The result is
    // dereferenced unchecked, so a role named in a row must have colours for theme 0.
    if (style.role.has_value())
        setColours (*findButtonColours (*style.role, 0));
}

void QuenorBaseButtonLNF::setColours (const ButtonColours& colours)
{
    // The names bind by position, so they must match the member order of ButtonColours.
    const auto& [fill, text, outline] = colours;
    fillNormal = fill.normal, fillOver = fill.over, fillDown = fill.down, fillOn = fill.on,
    fillDisabled = fill.disabled;
    textNormal = text.normal, textDown = text.down, textOn = text.on, textDisabled = text.disabled;
    outlineNormal = outline.normal, outlineOver = outline.over, outlineDown = outline.down, outlineOn = outline.on,
    outlineDisabled = outline.disabled;
}

void QuenorBaseButtonLNF::setColours (const std::vector<juce::uint32>& argbInFieldOrder)
{
    // This order is the contract with callers: a list of five values sets just the fills, and the
    // sixth would set textNormal.
    juce::Colour* const fields[] { &fillNormal,  &fillOver,    &fillDown,  &fillOn,         &fillDisabled,
                                   &textNormal,  &textDown,    &textOn,    &textDisabled,   &outlineNormal,
                                   &outlineOver, &outlineDown, &outlineOn, &outlineDisabled };

    size_t index = 0;
    for (const auto argb : argbInFieldOrder)
    {
        // Surplus values stop a debug build; in a release build they are skipped.
        jassert (index < std::size (fields));
        if (index < std::size (fields))
            *fields[index++] = juce::Colour (argb);
    }
}

void QuenorBaseButtonLNF::followTheme (int theme)
{
    if (style.followsTheme && style.role.has_value())
        applyQuenorButtonRoleColours (*this, *style.role, theme);

    // Kept apart from the colours, so it also runs for a theme value that changes none.
    if (style.themeSetsThickness)
        outlineThickness = style.outlineThickness;
}

void QuenorBaseButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The pill is inset by one pixel on each side, half of the usual 2.0 outline. A 100 x 30
    // button gives a 98 x 28 area and a radius of 14.
    const auto area
        = LookDrawing::nonNegative (1.0f, 1.0f, (float) button.getWidth() - 2.0f, (float) button.getHeight() - 2.0f);
    const auto radius = area.getHeight() * 0.5f;

    // The order of the tests is the precedence. A button that is toggled on and held down takes
    // the pressed fill here but keeps textOn for its caption, as drawButtonText tests the toggle
    // first.
    auto [fill, outline] = [&]() -> std::pair<juce::Colour, juce::Colour>
    {
        if (! button.isEnabled())
            return { fillDisabled, outlineDisabled };
        if (shouldDrawButtonAsDown)
            return { fillDown, outlineDown };
        if (button.getToggleState())
            return { fillOn, outlineOn };
        if (shouldDrawButtonAsHighlighted)
            return { fillOver, outlineOver };
        return { fillNormal, outlineNormal };
    }();

    LookDrawing::fillRounded (g, area, radius, fill);
    LookDrawing::strokeRounded (g, area, radius, outline, outlineThickness);
}

juce::Font QuenorBaseButtonLNF::getTextButtonFont (juce::TextButton&, int)
{
    // The button's height is ignored: a caption keeps its row's size however tall the button is.
    return getQuenorFont (style.caption.face, style.caption.height, fixedLanguage);
}

void QuenorBaseButtonLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool,
                                          bool shouldDrawButtonAsDown)
{
    const auto colour = ! button.isEnabled()      ? textDisabled
                        : button.getToggleState() ? textOn
                        : shouldDrawButtonAsDown  ? textDown
                                                  : textNormal;

    LookDrawing::drawButtonCaption (g, button, getTextButtonFont (button, button.getHeight()), colour, 15);
}

//==============================================================================
QuenorPersonalizeButtonLNF::QuenorPersonalizeButtonLNF (const juce::ValueTree& t)
    : QuenorBaseButtonLNF (t, Style { { QuenorFace::medium, 12.0f }, std::nullopt, false, 2.0f, false })
{
    // The base constructor set no colours, as the style has no role. This fills them in with no
    // shift; the outline colours are not touched and stay transparent.
    applyTheme (0);
}

void QuenorPersonalizeButtonLNF::applyTheme (int newTheme)
{
    // Stored before the check, so after an unknown theme a new day count updates hueShift but
    // shows only once theme 0 or 1 arrives.
    theme = newTheme;

    if (! isKnownTheme (newTheme))
        return;

    // Themes 0 and 1 give the same colours, as nothing below depends on which it is. The yellow's
    // hue is 1/6 of a turn, so the full shift of -0.2 takes it just below zero, where the hue
    // wraps round to red.
    const auto base = QuenorPalette::yellow.darker (0.3f); // 0xffc4c400

    // The framework's HSB round trip keeps 0xffc4c400 exactly when there is no shift.
    fillNormal = juce::Colour (base.getHue() + hueShift, base.getSaturation(), base.getBrightness(), base.getAlpha());
    // Derived from the shifted fill, so the hover and pressed shades follow the day's hue; the
    // grey below does not.
    fillOver = fillNormal.darker (0.1f);
    fillDown = fillNormal.darker (0.2f);
    fillOn = fillDisabled = QuenorPalette::greyA9.darker (0.7f); // 0xff636363
    textNormal = textDown = textOn = textDisabled = QuenorPalette::white;
}

void QuenorPersonalizeButtonLNF::applyGenericHrtfDays (int days)
{
    // Both values are negative, so jmax stops the shift at the limit: 3 days give about -0.086, 7
    // give -0.2, and 10 would give -0.286 but stay at -0.2.
    hueShift = juce::jmax ((float) days * hueShiftPerDay, hueShiftLimit);
    applyTheme (theme);
}

//==============================================================================
void applyQuenorButtonRoleColours (QuenorBaseButtonLNF& look, ButtonRole role, int theme)
{
    // The look's own style is not consulted, so this recolours even a look that keeps its colours
    // through followTheme.
    if (const auto* colours = findButtonColours (role, theme))
        look.setColours (*colours);
}

void applyQuenorPushButtonThemeColours (QuenorBaseButtonLNF& look, PushButtonStyle row, int theme)
{
    // The row comes from the caller, not from the look, and its followsTheme flag is not tested,
    // unlike in followTheme.
    const auto& style = getPushButtonStyle (row);
    if (style.role.has_value())
        applyQuenorButtonRoleColours (look, *style.role, theme);

    if (style.themeSetsThickness)
        look.outlineThickness = style.outlineThickness;
}

//==============================================================================
namespace
{
// The instance is chosen by type alone, which is why each row has its own class. Callers get a
// pointer to a shared object and must not delete it.
template <typename Look>
Look* made (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<Look> (tree);
}
} // namespace

// clang-format off
QuenorPrimaryButtonLNF* getQuenorPrimaryButtonLNF (const juce::ValueTree& t) { return made<QuenorPrimaryButtonLNF> (t); }
QuenorPrimaryButtonFTUILNF* getQuenorPrimaryButtonFTUILNF (const juce::ValueTree& t) { return made<QuenorPrimaryButtonFTUILNF> (t); }
QuenorPrimaryButtonSettingsLNF* getQuenorPrimaryButtonSettingsLNF (const juce::ValueTree& t) { return made<QuenorPrimaryButtonSettingsLNF> (t); }
QuenorSecondaryButtonLNF* getQuenorSecondaryButtonLNF (const juce::ValueTree& t) { return made<QuenorSecondaryButtonLNF> (t); }
QuenorTertiaryButtonLNF* getQuenorTertiaryButtonLNF (const juce::ValueTree& t) { return made<QuenorTertiaryButtonLNF> (t); }
QuenorTertiaryLargeFontButtonLNF* getQuenorTertiaryLargeFontButtonLNF (const juce::ValueTree& t) { return made<QuenorTertiaryLargeFontButtonLNF> (t); }
QuenorBackButtonLNF* getQuenorBackButtonLNF (const juce::ValueTree& t) { return made<QuenorBackButtonLNF> (t); }
QuenorWebStoreButtonLNF* getQuenorWebStoreButtonLNF (const juce::ValueTree& t) { return made<QuenorWebStoreButtonLNF> (t); }
QuenorInAppMessageButtonLNF* getQuenorInAppMessageButtonLNF (const juce::ValueTree& t) { return made<QuenorInAppMessageButtonLNF> (t); }
QuenorFTUIWebStoreButtonLNF* getQuenorFTUIWebStoreButtonLNF (const juce::ValueTree& t) { return made<QuenorFTUIWebStoreButtonLNF> (t); }
QuenorPersonalizeButtonLNF* getQuenorPersonalizeButtonLNF (const juce::ValueTree& t) { return made<QuenorPersonalizeButtonLNF> (t); }
QuenorTextEntryButtonLNF* getQuenorTextEntryButtonLNF (const juce::ValueTree& t) { return made<QuenorTextEntryButtonLNF> (t); }
// clang-format on

} // namespace ambiro
