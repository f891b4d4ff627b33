#include "ui/toolkit/PushButtonLNF.h"

#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/LookDrawing.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"

namespace ambiro
{
namespace
{
// Button captions keep the Latin design's faces in every language.
constexpr int fixedLanguage = 1;

bool isKnownTheme (int theme)
{
    return theme == 0 || theme == 1;
}

// Colour sets, in field order: fill normal / over / down / on / disabled;
// text normal / down / on / disabled; outline normal / over / down / on / disabled.
using ColourSet = std::vector<juce::uint32>;

const ColourSet primarySet { 0xff3b3b3b, 0xff3b3b3b, 0x993b3b3b, 0xff50f8f1, 0x66ffffff, //
                             0xff50f8f1, 0x9950f8f1, 0xff000000, 0xff000000,             //
                             0x00000000, 0xff50f8f1, 0x9950f8f1, 0x00000000, 0x00000000 };

const ColourSet primaryFtuiSet { 0xff50f8f1, 0xff50f8f1, 0x9950f8f1, 0xff50f8f1, 0xff434343, //
                                 0xff000000, 0xff000000, 0xff000000, 0xff000000,             //
                                 0x00000000, 0xff50f8f1, 0x9950f8f1, 0x00000000, 0x00000000 };

// The set-up primary's theme operation stops after the pressed outline.
const ColourSet primaryFtuiThemeSet { 0xff50f8f1, 0xff50f8f1, 0x9950f8f1, 0xff50f8f1, 0xff434343, //
                                      0xff000000, 0xff000000, 0xff000000, 0xff000000,             //
                                      0x00000000, 0xff50f8f1, 0x9950f8f1 };

const ColourSet secondarySet0 { 0xff000000, 0xff000000, 0xff000000, 0xff50f8f1, 0xff3b3b3b, //
                                0xff50f8f1, 0x9950f8f1, 0xff000000, 0xff000000,             //
                                0x00000000, 0xff50f8f1, 0x9950f8f1, 0x00000000, 0x00000000 };

const ColourSet secondarySet1 { 0xff3b3b3b, 0xff3b3b3b, 0x993b3b3b, 0xff50f8f1, 0xff3b3b3b, //
                                0xff50f8f1, 0x9950f8f1, 0xff000000, 0xff000000,             //
                                0x00000000, 0xff50f8f1, 0x9950f8f1, 0x00000000, 0x00000000 };

const ColourSet yellowSet0 { 0xff000000, 0xff000000, 0xff000000, 0xffffae00, 0xff3b3b3b, //
                             0xffffae00, 0x99ffae00, 0xff000000, 0xff000000,             //
                             0x00000000, 0xffffae00, 0x99ffae00, 0x00000000, 0x00000000 };

const ColourSet yellowSet1 { 0xff3b3b3b, 0xff3b3b3b, 0x993b3b3b, 0xff50f8f1, 0xff3b3b3b, //
                             0xffffae00, 0x99ffae00, 0xff000000, 0xff000000,             //
                             0x00000000, 0xffffae00, 0x99ffae00, 0x00000000, 0x00000000 };

const ColourSet backSet0 { 0xff3b3b3b, 0xff3b3b3b, 0x993b3b3b, 0xff50f8f1, 0xff3b3b3b, //
                           0xff50f8f1, 0x9950f8f1, 0xff000000, 0xff000000,             //
                           0x00000000, 0xff50f8f1, 0x9950f8f1, 0x00000000, 0x00000000 };

const ColourSet backSet1 { 0xff000000, 0xff000000, 0xff000000, 0xff50f8f1, 0xff3b3b3b, //
                           0xff50f8f1, 0x9950f8f1, 0xff000000, 0xff000000,             //
                           0x00000000, 0xff50f8f1, 0x9950f8f1, 0x00000000, 0x00000000 };

const ColourSet webStoreSet0 { 0xff3b3b3b, 0xff3b3b3b, 0x993b3b3b, 0xffffae00, 0xff676767, //
                               0xffffae00, 0x99ffae00, 0xff000000, 0xff000000,             //
                               0x99ffae00, 0xffffae00, 0x99ffae00, 0x00000000, 0x00000000 };

const ColourSet webStoreSet1 { 0xff000000, 0xff000000, 0x99000000, 0xffffae00, 0xff676767, //
                               0xffffae00, 0x99ffae00, 0xff000000, 0xff000000,             //
                               0x00000000, 0xffffae00, 0x99ffae00, 0x00000000, 0x00000000 };

const ColourSet inAppMessageSet { 0xff3b3b3b, 0xff3b3b3b, 0x993b3b3b, 0xffffae00, 0xff676767, //
                                  0xffffae00, 0x99ffae00, 0xff000000, 0xff000000,             //
                                  0x00ffffff, 0xffffae00, 0x99ffae00, 0x00ffffff, 0x00ffffff };

const ColourSet ftuiWebStoreSet0 = webStoreSet0;

const ColourSet ftuiWebStoreSet1 { 0xff000000, 0xff000000, 0x99000000, 0xffffae00, 0xff676767, //
                                   0xffffae00, 0x99ffae00, 0xff000000, 0xff000000,             //
                                   0x99ffae00, 0xffffae00, 0x99ffae00, 0x00000000, 0x00000000 };

const ColourSet textEntrySet { 0xff000000, 0xff000000, 0xff000000, 0xff000000, 0xff000000, //
                               0xffafafaf, 0x99afafaf, 0xff000000, 0xff000000,             //
                               0xff3b3b3b, 0xff686868, 0x993b3b3b, 0x00000000, 0x00000000 };

void applyThemeSets (QuenorBaseButtonLNF& look, int theme, const ColourSet& set0, const ColourSet& set1)
{
    if (theme == 0)
        look.setColours (set0);
    else if (theme == 1)
        look.setColours (set1);
}
} // namespace

//==============================================================================
QuenorBaseButtonLNF::QuenorBaseButtonLNF (const juce::ValueTree& t) : QuenorBaseButtonLNF (t, {}) { }

QuenorBaseButtonLNF::QuenorBaseButtonLNF (const juce::ValueTree& t, CaptionFont c) : tree (t), caption (c) { }

void QuenorBaseButtonLNF::setColours (const std::vector<juce::uint32>& argbInFieldOrder)
{
    juce::Colour* const fields[] { &fillNormal,  &fillOver,    &fillDown,  &fillOn,         &fillDisabled,
                                   &textNormal,  &textDown,    &textOn,    &textDisabled,   &outlineNormal,
                                   &outlineOver, &outlineDown, &outlineOn, &outlineDisabled };

    size_t index = 0;
    for (const auto argb : argbInFieldOrder)
    {
        jassert (index < std::size (fields));
        if (index < std::size (fields))
            *fields[index++] = juce::Colour (argb);
    }
}

void QuenorBaseButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto area
        = LookDrawing::nonNegative (1.0f, 1.0f, (float) button.getWidth() - 2.0f, (float) button.getHeight() - 2.0f);
    const auto radius = area.getHeight() * 0.5f;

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
    switch (caption.face)
    {
        case CaptionFont::Face::regular:
            return getQuenorRegularFont (caption.height, fixedLanguage);
        case CaptionFont::Face::bold:
            return getQuenorBoldFont (caption.height, fixedLanguage);
        case CaptionFont::Face::medium:
            break;
    }

    return getQuenorMediumFont (caption.height, fixedLanguage);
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
QuenorPrimaryButtonLNF::QuenorPrimaryButtonLNF (const juce::ValueTree& t)
    : QuenorBaseButtonLNF (t, { CaptionFont::Face::bold, 14.0f })
{
    setColours (primarySet);
}

QuenorPrimaryButtonFTUILNF::QuenorPrimaryButtonFTUILNF (const juce::ValueTree& t)
    : QuenorBaseButtonLNF (t, { CaptionFont::Face::medium, 16.0f })
{
    setColours (primaryFtuiSet);
}

QuenorPrimaryButtonSettingsLNF::QuenorPrimaryButtonSettingsLNF (const juce::ValueTree& t)
    : QuenorBaseButtonLNF (t, { CaptionFont::Face::medium, 13.0f })
{
    setColours (primaryFtuiSet);
}

QuenorSecondaryButtonLNF::QuenorSecondaryButtonLNF (const juce::ValueTree& t)
    : QuenorBaseButtonLNF (t, { CaptionFont::Face::medium, 13.0f })
{
    setColours (secondarySet0);
}

QuenorSecondaryButtonYellowLNF::QuenorSecondaryButtonYellowLNF (const juce::ValueTree& t)
    : QuenorBaseButtonLNF (t, { CaptionFont::Face::medium, 13.0f })
{
    setColours (yellowSet0);
}

QuenorTertiaryButtonLNF::QuenorTertiaryButtonLNF (const juce::ValueTree& t)
    : QuenorTertiaryButtonLNF (t, { CaptionFont::Face::medium, 12.0f })
{
}

QuenorTertiaryButtonLNF::QuenorTertiaryButtonLNF (const juce::ValueTree& t, CaptionFont caption)
    : QuenorBaseButtonLNF (t, caption)
{
    applyQuenorSecondaryButtonThemeColours (*this, 0);
}

QuenorTertiaryLargeFontButtonLNF::QuenorTertiaryLargeFontButtonLNF (const juce::ValueTree& t)
    : QuenorTertiaryButtonLNF (t, { CaptionFont::Face::bold, 14.0f })
{
}

QuenorBackButtonLNF::QuenorBackButtonLNF (const juce::ValueTree& t)
    : QuenorBaseButtonLNF (t, { CaptionFont::Face::medium, 13.0f })
{
    applyQuenorBackButtonThemeColours (*this, 0);
}

QuenorWebStoreButtonLNF::QuenorWebStoreButtonLNF (const juce::ValueTree& t)
    : QuenorBaseButtonLNF (t, { CaptionFont::Face::bold, 13.0f })
{
    applyQuenorWebStoreButtonThemeColours (*this, 0);
}

QuenorInAppMessageButtonLNF::QuenorInAppMessageButtonLNF (const juce::ValueTree& t)
    : QuenorBaseButtonLNF (t, { CaptionFont::Face::regular, 9.0f })
{
    setColours (inAppMessageSet);
}

QuenorFTUIWebStoreButtonLNF::QuenorFTUIWebStoreButtonLNF (const juce::ValueTree& t)
    : QuenorBaseButtonLNF (t, { CaptionFont::Face::bold, 13.0f })
{
    setColours (ftuiWebStoreSet0);
}

QuenorTextEntryButtonLNF::QuenorTextEntryButtonLNF (const juce::ValueTree& t)
    : QuenorBaseButtonLNF (t, { CaptionFont::Face::regular, 13.0f })
{
    setColours (textEntrySet);
    outlineThickness = 1.0f;
}

//==============================================================================
QuenorPersonalizeButtonLNF::QuenorPersonalizeButtonLNF (const juce::ValueTree& t)
    : QuenorBaseButtonLNF (t, { CaptionFont::Face::medium, 12.0f })
{
    applyTheme (0);
}

void QuenorPersonalizeButtonLNF::applyTheme (int newTheme)
{
    theme = newTheme;

    if (! isKnownTheme (newTheme))
        return;

    const auto base = QuenorPalette::yellow.darker (0.3f); // 0xffc4c400

    // The framework's HSB round trip keeps 0xffc4c400 exactly when there is no shift.
    fillNormal = juce::Colour (base.getHue() + hueShift, base.getSaturation(), base.getBrightness(), base.getAlpha());
    fillOver = fillNormal.darker (0.1f);
    fillDown = fillNormal.darker (0.2f);
    fillOn = fillDisabled = QuenorPalette::greyA9.darker (0.7f); // 0xff636363
    textNormal = textDown = textOn = textDisabled = QuenorPalette::white;
}

void QuenorPersonalizeButtonLNF::applyGenericHrtfDays (int days)
{
    hueShift = juce::jmax ((float) days * hueShiftPerDay, hueShiftLimit);
    applyTheme (theme);
}

//==============================================================================
void applyQuenorPrimaryButtonThemeColours (QuenorBaseButtonLNF& look, int theme)
{
    applyThemeSets (look, theme, primarySet, primarySet);
}

void applyQuenorPrimaryButtonFTUIThemeColours (QuenorBaseButtonLNF& look, int theme)
{
    applyThemeSets (look, theme, primaryFtuiThemeSet, primaryFtuiThemeSet);
}

void applyQuenorSecondaryButtonThemeColours (QuenorBaseButtonLNF& look, int theme)
{
    applyThemeSets (look, theme, secondarySet0, secondarySet1);
}

void applyQuenorSecondaryButtonYellowThemeColours (QuenorBaseButtonLNF& look, int theme)
{
    applyThemeSets (look, theme, yellowSet0, yellowSet1);
}

void applyQuenorBackButtonThemeColours (QuenorBaseButtonLNF& look, int theme)
{
    applyThemeSets (look, theme, backSet0, backSet1);
}

void applyQuenorWebStoreButtonThemeColours (QuenorBaseButtonLNF& look, int theme)
{
    applyThemeSets (look, theme, webStoreSet0, webStoreSet1);
    look.outlineThickness = 2.0f;
}

void applyQuenorFTUIWebStoreButtonThemeColours (QuenorBaseButtonLNF& look, int theme)
{
    applyThemeSets (look, theme, ftuiWebStoreSet0, ftuiWebStoreSet1);
    look.outlineThickness = 2.0f;
}

//==============================================================================
QuenorPrimaryButtonLNF* getQuenorPrimaryButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorPrimaryButtonLNF> (tree);
}

QuenorPrimaryButtonFTUILNF* getQuenorPrimaryButtonFTUILNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorPrimaryButtonFTUILNF> (tree);
}

QuenorPrimaryButtonSettingsLNF* getQuenorPrimaryButtonSettingsLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorPrimaryButtonSettingsLNF> (tree);
}

QuenorSecondaryButtonLNF* getQuenorSecondaryButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorSecondaryButtonLNF> (tree);
}

QuenorTertiaryButtonLNF* getQuenorTertiaryButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTertiaryButtonLNF> (tree);
}

QuenorTertiaryLargeFontButtonLNF* getQuenorTertiaryLargeFontButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTertiaryLargeFontButtonLNF> (tree);
}

QuenorBackButtonLNF* getQuenorBackButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorBackButtonLNF> (tree);
}

QuenorWebStoreButtonLNF* getQuenorWebStoreButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorWebStoreButtonLNF> (tree);
}

QuenorInAppMessageButtonLNF* getQuenorInAppMessageButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorInAppMessageButtonLNF> (tree);
}

QuenorFTUIWebStoreButtonLNF* getQuenorFTUIWebStoreButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorFTUIWebStoreButtonLNF> (tree);
}

QuenorPersonalizeButtonLNF* getQuenorPersonalizeButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorPersonalizeButtonLNF> (tree);
}

QuenorTextEntryButtonLNF* getQuenorTextEntryButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTextEntryButtonLNF> (tree);
}

} // namespace ambiro
