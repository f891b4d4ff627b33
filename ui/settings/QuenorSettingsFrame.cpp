/*
 * Applies the skin to the parts that the settings pages have in common: looks, skin texts, layout
 * and background. Each function works on the page it is handed and keeps no state of its own. The
 * theme comes from the shared currentUITheme, read at paint time, so a repaint is enough to show
 * or drop the dark theme's rule.
 */
#include "ui/settings/QuenorSettingsFrame.h"

#include "core/Localisation.h"
#include "ui/toolkit/AlertLNF.h"
#include "ui/toolkit/IconButtonLNF.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/ViewStyling.h"

namespace ambiro
{
namespace
{
// getLookAndFeel returns the look in effect, which may be inherited from a parent, so a component
// that already shows the wanted look is not given one of its own.
void setLookIfDifferent (juce::Component& component, juce::LookAndFeel* look)
{
    if (&component.getLookAndFeel() != look)
        component.setLookAndFeel (look);
}
} // namespace

void styleQuenorSettingsFrame (SettingsViewBase& page, int ownViewId)
{
    applyTitleBarLookAndFeels (page.tree, page.closeWindowButton, page.minimizeWindowButton, page.backButton);
    setLookIfDifferent (page.sonarTextButton, getQuenorSonarButtonLNF());

    auto* tabLook = getQuenorTabNavButtonLNF (page.tree);
    for (auto* tab : page.getTabsInColumnOrder())
    {
        setLookIfDifferent (*tab, tabLook);
        // Each tab is set on every call, so a call with another id moves the disabled state
        // instead of adding to it.
        tab->setEnabled (tab != page.getTabFor (ownViewId));
    }

    setLookIfDifferent (page.updatesAlertIcon, getQuenorAlertIconLNF (page.tree));
    setLookIfDifferent (page.helpButton, getQuenorHelpButtonLNF());
    setLookIfDifferent (page.supportButton, getQuenorSupportButtonLNF());
    applySettingsHeaderFonts (page.settingsLabel, page.headlineLabel);
}

void refreshQuenorSettingsFrameTexts (SettingsViewBase& page)
{
    page.audioButton.setButtonText (localise ("SET_AUDIO_BUTTON_QUENOR"));
    applySettingsHeaderFonts (page.settingsLabel, page.headlineLabel);
}

juce::Rectangle<int> layoutQuenorSettingsFrame (SettingsViewBase& page)
{
    // Names ViewBase explicitly: a virtual call would land in the page's own resized, which calls
    // this function, and recurse without end.
    page.ViewBase::resized();
    layoutSettingsTitleButtons ({ &page.closeWindowButton, &page.minimizeWindowButton, &page.sonarTextButton });

    SettingsPageColumn column;
    column.title = &page.settingsLabel;
    column.tabs = { &page.generalButton, &page.usersButton,  &page.audioButton,    &page.headTrackingButton,
                    &page.sonarButton,   &page.tutorialsButton, &page.updatesButton };
    column.updateBadge = &page.updatesAlertIcon;
    column.help = &page.helpButton;
    column.support = &page.supportButton;
    layoutSettingsPage (column);

    // Comes after layoutSettingsPage, which is handed settingsLabel as the title and so settles
    // the row.
    page.headlineLabel.setBounds (240, page.settingsLabel.getY(), 205, 36);
    page.backButton.setBounds (39, 12, 116, 36);

    // The internal notices show under the title bar, over the page's header band.
    page.notificationRibbonInternal.setBounds (214, 40, juce::jmax (0, page.getWidth() - 238), 30);

    const auto w = page.getWidth(), h = page.getHeight();
    // At 620 x 617 this gives 40, a top of 130 and a content area of 415 x 487. At a height of 100
    // the band is cut to 60, so top is 100 and the area has no height rather than a negative one.
    const auto titleBar = juce::jmin (h, 40);
    const auto top = titleBar + juce::jmin (h - titleBar, 90);
    return { 205, top, juce::jmax (0, w - 205), juce::jmax (0, h - top) };
}

void paintSettingsPage (juce::Component& page, juce::Graphics& g)
{
    juce::ignoreUnused (page);

    if (auto* background = getQuenorSkinDrawable (QuenorSkinDrawable::skinViewBackground))
        background->draw (g, 1.0f);

    if (auto* overlay = getQuenorSkinDrawable (QuenorSkinDrawable::skinSidePanel))
        overlay->draw (g, 1.0f);

    if (auto* gear = getQuenorSkinDrawable (QuenorSkinDrawable::skinSettingsGlyph))
        gear->drawWithin (g, { 478.0f, 12.0f, 18.0f, 25.0f }, juce::RectanglePlacement::centred, 1.0f);

    if (currentUITheme.load() == UIThemes::dark)
    {
        g.setColour (juce::Colour (0xff000000));
        g.drawLine (206.0f, 0.0f, 206.0f, 617.0f, 2.0f);
    }
}

} // namespace ambiro
