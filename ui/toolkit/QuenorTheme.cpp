#include "ui/toolkit/QuenorTheme.h"

#include "core/StateKeys.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/ThemeFollower.h"

namespace ambiro
{

void applyQuenorTheme()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const int theme = currentUITheme;

    // The amber secondary look is made here, on the first call, rather than by a getter.
    LookAndFeelSingletons::get<QuenorSecondaryButtonYellowLNF> (juce::ValueTree());

    // Every look made so far that follows the theme, in the order of making.
    LookAndFeelSingletons::forEach (
        [theme] (juce::LookAndFeel& look)
        {
            if (auto* follower = dynamic_cast<ThemeFollower*> (&look))
                follower->followTheme (theme);
        });

    selectQuenorSkinDrawablesForTheme (theme);
}

void applyQuenorThemeFromState (const juce::ValueTree& tree)
{
    currentUITheme = (int) tree.getProperty (StateKeys::UITheme, UIThemes::light);
    applyQuenorTheme();
}

} // namespace ambiro
