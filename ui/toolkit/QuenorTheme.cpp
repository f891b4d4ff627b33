#include "ui/toolkit/QuenorTheme.h"

#include "core/StateKeys.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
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
    applyIfMade<QuenorHeadTrackingButtonLNF> (theme, applyQuenorHeadTrackingButtonThemeColours);
    selectQuenorSkinDrawablesForTheme (theme);
}

void applyQuenorThemeFromState (const juce::ValueTree& tree)
{
    currentUITheme = (int) tree.getProperty (StateKeys::UITheme, UIThemes::light);
    applyQuenorTheme();
}

} // namespace ambiro
