/*
 * Switches the global theme number and checks what applyQuenorTheme does to looks held as
 * singletons. The test first applies a theme with no look made, then takes one reference to each
 * look under test and keeps it through all later switches, so it also relies on looks being
 * re-coloured in place and not replaced. It goes from light (0) to dark (1), back to light, to
 * dark again and then to 2, which is neither. The steps build on each other: pointers and colours
 * saved in one phase are compared in a later one, so their order matters.
 */
#include "core/StateKeys.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/AlertLNF.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/IconButtonLNF.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/ModeButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/RadioButtonLNF.h"
#include "ui/toolkit/SocialMediaButtonLNF.h"

namespace ambiro
{
using namespace test;

namespace
{
using LookThemes = LooksTest;

// The theme travels through the global because applyQuenorTheme takes no argument, so the
// assignment has to come first.
void applyTheme (int theme)
{
    currentUITheme = theme;
    applyQuenorTheme();
}
} // namespace

TEST_F (LookThemes, ApplyingTheThemeReachesEveryThemedLookAndOnlyThose)
{
    const juce::ValueTree tree (StateKeys::root);

    // Looks not made yet are not made by the theme, except the amber secondary look.
    applyTheme (0);
    EXPECT_EQ (LookAndFeelSingletons::find<QuenorSecondaryButtonLNF>(), nullptr);
    auto* yellow = LookAndFeelSingletons::find<QuenorSecondaryButtonYellowLNF>();
    ASSERT_NE (yellow, nullptr);
    EXPECT_EQ (yellow->fillOn.getARGB(), 0xffffae00u);

    // The getters make the looks that the theme did not make. The references stay valid until
    // TearDown destroys the singletons.
    auto& secondary = *getQuenorSecondaryButtonLNF (tree);
    auto& tertiary = *getQuenorTertiaryButtonLNF (tree);
    auto& large = *getQuenorTertiaryLargeFontButtonLNF (tree);
    auto& back = *getQuenorBackButtonLNF (tree);
    auto& radio = *getQuenorRadioButtonLNF (tree);
    auto& webStore = *getQuenorWebStoreButtonLNF (tree);
    auto& ftuiWebStore = *getQuenorFTUIWebStoreButtonLNF (tree);
    auto& personalise = *getQuenorPersonalizeButtonLNF (tree);
    auto& primaryLink = *getQuenorPrimaryLinkButtonLNF (tree);
    auto& tertiaryLink = *getQuenorTertiaryLinkButtonLNF (tree);
    auto& tab = *getQuenorTabNavButtonLNF (tree);
    auto& help = *getQuenorHelpButtonLNF();
    auto& support = *getQuenorSupportButtonLNF();
    auto& badge = *getQuenorAlertIconLNF (tree);
    auto& sonar = *getQuenorSonarButtonLNF();
    auto& discord = *getQuenorDiscordButtonLNF();
    auto& facebook = *getQuenorFacebookButtonLNF();
    auto& mode = *getQuenorModeAwakenButtonRoundLNF();
    auto& alert = *getQuenorAlertWindowLNF();
    auto& editor = *getQuenorTextEditorLNF (tree);
    auto& settingsPrimary = *getQuenorPrimaryButtonSettingsLNF (tree);
    auto& inApp = *getQuenorInAppMessageButtonLNF (tree);
    auto& small = *getQuenorHelpButtonSmallLNF();

    // Dark: grey fills, grey tab text, black help discs.
    applyTheme (1);
    for (auto* look : std::initializer_list<QuenorBaseButtonLNF*> { &secondary, &tertiary, &large, &radio })
        EXPECT_EQ (look->fillNormal.getARGB(), 0xff3b3b3bu);
    EXPECT_EQ (back.fillNormal.getARGB(), 0xff000000u);
    EXPECT_EQ (yellow->fillOn.getARGB(), 0xff50f8f1u);
    EXPECT_EQ (webStore.outlineNormal.getARGB(), 0u);
    EXPECT_EQ (ftuiWebStore.outlineNormal.getARGB(), 0x99ffae00u);
    EXPECT_EQ (personalise.theme, 1);
    EXPECT_EQ (tab.textColour, QuenorPalette::greyAF);
    EXPECT_EQ (badge.badgeColour, QuenorPalette::accent);
    EXPECT_EQ (sonar.theme, 1);
    EXPECT_EQ (discord.theme, 1);
    EXPECT_EQ (facebook.theme, 1);
    // Pictures are compared by address, so these pointers stand for the dark set in the checks
    // after the next switches.
    const auto* darkOn = mode.onIcon;
    const auto* darkHelp = help.getIcon();
    const auto* darkSupport = support.getIcon();
    EXPECT_EQ (alert.scheme.getUIColour (juce::LookAndFeel_V4::ColourScheme::defaultText), QuenorPalette::white);

    // Light: black fills, white tab text, grey help discs; the other set of pictures.
    applyTheme (0);
    for (auto* look : std::initializer_list<QuenorBaseButtonLNF*> { &secondary, &tertiary, &large, &radio })
        EXPECT_EQ (look->fillNormal.getARGB(), 0xff000000u);
    EXPECT_EQ (back.fillNormal.getARGB(), 0xff3b3b3bu);
    EXPECT_EQ (webStore.outlineNormal.getARGB(), 0x99ffae00u);
    EXPECT_EQ (tab.textColour, QuenorPalette::white);
    EXPECT_NE (mode.onIcon, darkOn);
    EXPECT_NE (help.getIcon(), darkHelp);
    EXPECT_NE (support.getIcon(), darkSupport);

    // Links, help rings and menu colours are the same in both themes.
    primaryLink.textColour = tertiaryLink.textColour = help.accentColour = juce::Colours::red;
    editor.menuTextColour = juce::Colours::red;
    // Red is the colour of neither theme, so the checks below pass only if the switch writes these
    // fields; a value left from creation would not do.
    applyTheme (1);
    EXPECT_EQ (primaryLink.textColour, QuenorPalette::accent);
    EXPECT_EQ (tertiaryLink.textColour, QuenorPalette::white);
    EXPECT_EQ (help.accentColour, QuenorPalette::accent);
    EXPECT_EQ (editor.menuTextColour, QuenorPalette::white);

    // Any other value: every colour and picture stays; the Sonar and social looks store it.
    const auto fills = secondary.fillNormal;
    const auto* onIcon = mode.onIcon;
    // Nine is a marker too: it must go back to 2 even for theme 2, while the red tab text below
    // must survive the same call. One look is thus still written to and another left alone.
    webStore.outlineThickness = 9.0f;
    tab.textColour = juce::Colours::red;
    applyTheme (2);
    EXPECT_EQ (secondary.fillNormal, fills);
    EXPECT_EQ (mode.onIcon, onIcon);
    // The theme before this one was dark, and going back to dark gave the same picture object as
    // the first time.
    EXPECT_EQ (help.getIcon(), darkHelp);
    EXPECT_EQ (tab.textColour, juce::Colours::red);
    EXPECT_FLOAT_EQ (webStore.outlineThickness, 2.0f);
    EXPECT_EQ (personalise.theme, 2);
    EXPECT_EQ (sonar.theme, 2);
    EXPECT_EQ (discord.theme, 2);

    // The looks without a theme keep the colours (and the small help its light picture) they were made with.
    const auto* smallIcon = small.getIcon();
    // Both real themes are applied after theme 2, so a look that followed either of them would
    // fail in one of the two passes.
    for (const int theme : { 0, 1 })
    {
        applyTheme (theme);
        EXPECT_EQ (settingsPrimary.fillNormal.getARGB(), 0xff50f8f1u);
        EXPECT_EQ (inApp.fillOn.getARGB(), 0xffffae00u);
        EXPECT_EQ (small.getIcon(), smallIcon);
    }
}

} // namespace ambiro
