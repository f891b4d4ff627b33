#include "ui/toolkit/QuenorTheme.h"

#include "core/StateKeys.h"
#include "ui/toolkit/AlertLNF.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/IconButtonLNF.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/ModeButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/RadioButtonLNF.h"
#include "ui/toolkit/SocialMediaButtonLNF.h"
#include "ui/toolkit/TitlebarButtonLooks.h"
#include "ui/toolkit/ToggleSwitchLooks.h"

namespace ambiro
{
namespace
{
/** Runs the theme operation on the look's instance, if a getter has made one. */
template <typename Look, typename Operation>
void applyIfMade (int theme, Operation&& operation)
{
    if (auto* look = LookAndFeelSingletons::find<Look>())
        operation (*look, theme);
}
} // namespace

void applyQuenorTheme()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const int theme = currentUITheme;
    const auto ownTheme = [] (auto& look, int value) { look.applyTheme (value); };

    // The order is fixed: title-bar looks; main and right-hand switches;
    // primary, set-up primary, secondary, amber secondary and tertiary
    // buttons; radio, web-store, set-up web-store and personalise buttons;
    // the three link looks; large-font tertiary and back buttons; the three
    // round mode looks; the head-tracking switch; tabs; help and support;
    // the two alert badges; the sonar look; the five social-media looks; the
    // alert window; the skin drawables; the text editor.
    applyIfMade<QuenorCloseWindowButtonLNF> (theme, ownTheme);
    applyIfMade<QuenorMinimizeWindowButtonLNF> (theme, ownTheme);
    applyIfMade<QuenorToggleSwitchMainLNF> (theme, applyQuenorToggleSwitchMainThemeColours);
    applyIfMade<QuenorPrimaryToggleSwitchRightLNF> (theme, applyQuenorToggleSwitchRightThemeColours);
    applyIfMade<QuenorSecondaryToggleSwitchRightLNF> (theme, applyQuenorToggleSwitchRightThemeColours);

    applyIfMade<QuenorPrimaryButtonLNF> (theme, applyQuenorPrimaryButtonThemeColours);
    applyIfMade<QuenorPrimaryButtonFTUILNF> (theme, applyQuenorPrimaryButtonFTUIThemeColours);
    applyIfMade<QuenorSecondaryButtonLNF> (theme, applyQuenorSecondaryButtonThemeColours);
    // The amber secondary look is made here, on the first call, rather than by a getter.
    applyQuenorSecondaryButtonYellowThemeColours (
        LookAndFeelSingletons::get<QuenorSecondaryButtonYellowLNF> (juce::ValueTree()), theme);
    applyIfMade<QuenorTertiaryButtonLNF> (theme, applyQuenorSecondaryButtonThemeColours);
    applyIfMade<QuenorRadioButtonLNF> (theme, applyQuenorRadioButtonThemeColours);
    applyIfMade<QuenorWebStoreButtonLNF> (theme, applyQuenorWebStoreButtonThemeColours);
    applyIfMade<QuenorFTUIWebStoreButtonLNF> (theme, applyQuenorFTUIWebStoreButtonThemeColours);
    applyIfMade<QuenorPersonalizeButtonLNF> (theme, ownTheme);

    const auto linkColour = [] (juce::Colour colour)
    {
        return [colour] (QuenorBaseLinkButtonLNF& look, int value)
        { applyQuenorLinkButtonThemeColour (look, colour, value); };
    };
    applyIfMade<QuenorPrimaryLinkButtonLNF> (theme, linkColour (QuenorPalette::accent));
    applyIfMade<QuenorSecondaryLinkButtonLNF> (theme, linkColour (QuenorPalette::accent));
    applyIfMade<QuenorTertiaryLinkButtonLNF> (theme, linkColour (QuenorPalette::white));

    applyIfMade<QuenorTertiaryLargeFontButtonLNF> (theme, applyQuenorSecondaryButtonThemeColours);
    applyIfMade<QuenorBackButtonLNF> (theme, applyQuenorBackButtonThemeColours);

    applyIfMade<QuenorModeCloseCombatButtonRoundLNF> (theme, ownTheme);
    applyIfMade<QuenorModeAmbiroButtonRoundLNF> (theme, ownTheme);
    applyIfMade<QuenorModeAwakenButtonRoundLNF> (theme, ownTheme);
    applyIfMade<QuenorHeadTrackingButtonLNF> (theme, applyQuenorHeadTrackingButtonThemeColours);

    applyIfMade<QuenorTabNavButtonLNF> (theme, applyQuenorTabNavButtonThemeColours);

    const auto helpStyle = [] (QuenorHelpButtonLNF& look, int value)
    {
        look.applyTheme (value);
        if (value == 0 || value == 1)
            look.accentColour = QuenorPalette::accent;
    };
    applyIfMade<QuenorHelpButtonLNF> (theme, helpStyle);
    applyIfMade<QuenorSupportButtonLNF> (theme, helpStyle);

    applyIfMade<QuenorAlertIconLNF> (theme, applyQuenorAlertIconThemeColour);
    applyIfMade<QuenorAlertIconLargeLNF> (theme, applyQuenorAlertIconThemeColour);

    const auto storeTheme = [] (auto& look, int value) { look.theme = value; };
    applyIfMade<QuenorSonarButtonLNF> (theme, storeTheme);
    applyIfMade<QuenorDiscordButtonLNF> (theme, storeTheme);
    applyIfMade<QuenorTwitchButtonLNF> (theme, storeTheme);
    applyIfMade<QuenorTwitterButtonLNF> (theme, storeTheme);
    applyIfMade<QuenorInstagramButtonLNF> (theme, storeTheme);
    applyIfMade<QuenorFacebookButtonLNF> (theme, storeTheme);

    applyIfMade<QuenorAlertWindowLNF> (theme, ownTheme);
    selectQuenorSkinDrawablesForTheme (theme);

    applyIfMade<QuenorTextEditorLNF> (theme, ownTheme);
}

void applyQuenorThemeFromState (const juce::ValueTree& tree)
{
    currentUITheme = (int) tree.getProperty (StateKeys::UITheme, UIThemes::light);
    applyQuenorTheme();
}

} // namespace ambiro
