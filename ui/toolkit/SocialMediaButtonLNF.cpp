/*
 * Paints two families of social network buttons, one for the driver skin and one for Quenor, from
 * the same glyphs. Each concrete constructor picks a glyph, its base turns that into a white
 * drawable once, and each repaint hands the drawable to LookDrawing::drawStatefulIcon with the
 * hover and press flags. The families differ in one step: the Quenor base first checks the theme
 * number that followTheme stored. The getters at the end hand out shared instances from
 * LookAndFeelSingletons, so a change to one look reaches all the buttons that use it.
 */
#include "ui/toolkit/SocialMediaButtonLNF.h"

#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/LookDrawing.h"
#include "ui/toolkit/QuenorPalette.h"

namespace ambiro
{

// White is fixed into the drawable here, so painting never recolours it and builds nothing new.
SocialMediaButtonBaseLNF::SocialMediaButtonBaseLNF (IconGlyph glyph)
    : icon (createGlyphDrawable (glyph, QuenorPalette::white))
{
}

// This is the look's whole drawing, because drawButtonText is empty. The colour argument is
// ignored, so a button's own background colour has no effect.
void SocialMediaButtonBaseLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                     bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    LookDrawing::drawStatefulIcon (g, icon.get(), button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

// A separate type per network matters even though only the glyph differs: the getters select the
// shared instance by type.
DiscordButtonLNF::DiscordButtonLNF() : SocialMediaButtonBaseLNF (IconGlyph::discord) { }
TwitterButtonLNF::TwitterButtonLNF() : SocialMediaButtonBaseLNF (IconGlyph::twitter) { }
InstagramButtonLNF::InstagramButtonLNF() : SocialMediaButtonBaseLNF (IconGlyph::instagram) { }
FacebookButtonLNF::FacebookButtonLNF() : SocialMediaButtonBaseLNF (IconGlyph::facebook) { }
TwitchButtonLNF::TwitchButtonLNF() : SocialMediaButtonBaseLNF (IconGlyph::twitch) { }

//==============================================================================
QuenorSocialMediaButtonBaseLNF::QuenorSocialMediaButtonBaseLNF (IconGlyph glyph)
    : icon (createGlyphDrawable (glyph, QuenorPalette::white))
{
}

void QuenorSocialMediaButtonBaseLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                           bool shouldDrawButtonAsHighlighted,
                                                           bool shouldDrawButtonAsDown)
{
    // Theme 2 or -1, for example, leaves the button blank yet still clickable, since only the
    // drawing is skipped.
    if (theme != 0 && theme != 1)
        return;

    LookDrawing::drawStatefulIcon (g, icon.get(), button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

QuenorDiscordButtonLNF::QuenorDiscordButtonLNF() : QuenorSocialMediaButtonBaseLNF (IconGlyph::discord) { }
QuenorTwitterButtonLNF::QuenorTwitterButtonLNF() : QuenorSocialMediaButtonBaseLNF (IconGlyph::twitter) { }
QuenorInstagramButtonLNF::QuenorInstagramButtonLNF() : QuenorSocialMediaButtonBaseLNF (IconGlyph::instagram) { }
QuenorFacebookButtonLNF::QuenorFacebookButtonLNF() : QuenorSocialMediaButtonBaseLNF (IconGlyph::facebook) { }
QuenorTwitchButtonLNF::QuenorTwitchButtonLNF() : QuenorSocialMediaButtonBaseLNF (IconGlyph::twitch) { }

//==============================================================================
DiscordButtonLNF* getDiscordButtonLNF()
{
    // The caller gets a plain pointer and must not delete it.
    return &LookAndFeelSingletons::get<DiscordButtonLNF>();
}
TwitterButtonLNF* getTwitterButtonLNF()
{
    return &LookAndFeelSingletons::get<TwitterButtonLNF>();
}
InstagramButtonLNF* getInstagramButtonLNF()
{
    return &LookAndFeelSingletons::get<InstagramButtonLNF>();
}
FacebookButtonLNF* getFacebookButtonLNF()
{
    return &LookAndFeelSingletons::get<FacebookButtonLNF>();
}
TwitchButtonLNF* getTwitchButtonLNF()
{
    return &LookAndFeelSingletons::get<TwitchButtonLNF>();
}
QuenorDiscordButtonLNF* getQuenorDiscordButtonLNF()
{
    // As the instance is shared, one followTheme call on it serves all the buttons using this
    // look.
    return &LookAndFeelSingletons::get<QuenorDiscordButtonLNF>();
}
QuenorTwitterButtonLNF* getQuenorTwitterButtonLNF()
{
    return &LookAndFeelSingletons::get<QuenorTwitterButtonLNF>();
}
QuenorInstagramButtonLNF* getQuenorInstagramButtonLNF()
{
    return &LookAndFeelSingletons::get<QuenorInstagramButtonLNF>();
}
QuenorFacebookButtonLNF* getQuenorFacebookButtonLNF()
{
    return &LookAndFeelSingletons::get<QuenorFacebookButtonLNF>();
}
QuenorTwitchButtonLNF* getQuenorTwitchButtonLNF()
{
    return &LookAndFeelSingletons::get<QuenorTwitchButtonLNF>();
}

} // namespace ambiro
