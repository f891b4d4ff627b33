/*
 * Dresses the update page in the skin: it lends looks to buttons that come from the base classes,
 * places everything at fixed coordinates on a 620 x 617 page and paints a single background
 * drawable. The constructor sets the looks before setSize, whose size change runs resized. Showing
 * or hiding the page refreshes the texts and then runs the base handler. The close button goes to
 * quenorCloseClicked, which quits, hides or minimises depending on CloseOnX.
 */
#include "ui/settings/QuenorAutoUpdateView.h"

#include "core/StateKeys.h"
#include "ui/toolkit/IconButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/TitlebarButtonLooks.h"
#include "ui/toolkit/TrayComponent.h"

namespace ambiro
{

// stateTree is copied into the base, not moved, because lookTree is initialised from it
// afterwards.
QuenorAutoUpdateView::QuenorAutoUpdateView (juce::ValueTree stateTree, Services servicesToUse)
    : AutoUpdateViewCon (stateTree, std::move (servicesToUse)), lookTree (stateTree)
{
    setName ("autoUpdateView");

    closeWindowButton.setLookAndFeel (getQuenorCloseWindowButtonLNF());
    minimizeWindowButton.setLookAndFeel (getQuenorMinimizeWindowButtonLNF());
    backButton.setLookAndFeel (getQuenorBackButtonLNF (lookTree));
    logoButton.setLookAndFeel (getQuenorLogoButtonLNF());

    closeWindowButton.onClick = [this] { quenorCloseClicked(); };

    const auto preferred = getPreferredBounds();
    setSize (preferred.getWidth(), preferred.getHeight());
}

QuenorAutoUpdateView::~QuenorAutoUpdateView()
{
    // These inherited buttons outlive lookTree, so they let go of their looks before it is
    // destroyed.
    backButton.setLookAndFeel (nullptr);
    logoButton.setLookAndFeel (nullptr);
}

void QuenorAutoUpdateView::updateLocalisedTexts()
{
    AutoUpdateView::updateLocalisedTexts();
}

juce::Rectangle<int> QuenorAutoUpdateView::getPreferredBounds() const
{
    return { 0, 0, 620, 617 };
}

void QuenorAutoUpdateView::visibilityChanged()
{
    updateLocalisedTexts();
    AutoUpdateViewCon::visibilityChanged();
}

void QuenorAutoUpdateView::paint (juce::Graphics& g)
{
    if (auto* background = getQuenorSkinDrawable (QuenorSkinDrawable::skinUpdateBackground))
        background->draw (g, 1.0f);
}

void QuenorAutoUpdateView::resized()
{
    ViewBase::resized();
    logoButton.setBounds (20, 20, 330, 38);
    backButton.setBounds (39, 12, 116, 36);
    autoUpdateComponent.setBounds (75, 232, 470, 154);

    // The internal notices show here as on every other screen, under the top row.
    notificationRibbonInternal.setBounds (24, 64, juce::jmax (0, getWidth() - 48), 40);
}

void QuenorAutoUpdateView::quenorCloseClicked()
{
    if ((bool) tree.getProperty (StateKeys::CloseOnX, false))
    {
        // With CloseOnX set but no quit callback the click does nothing; it does not fall back to
        // hiding the window.
        if (services.requestQuit)
            services.requestQuit();
    }
    else if (auto* window = getTopLevelComponent(); window != nullptr && window->isOnDesktop())
    {
        // As the main window's close: into the tray only while its icon can
        // bring the window back, else minimised.
        hideToTrayOrMinimise (tree, *window);
    }
}

} // namespace ambiro
