/*
 * Dresses and lays out the web-store screen and loads its page each time the screen is shown. The
 * constructor gives the buttons their looks and takes the fixed size of 620 x 617. From then on
 * visibilityChanged() drives the browser with currentUrl, which the base class keeps in step with
 * the tree.
 */
#include "ui/setup/QuenorWebStoreView.h"

#include "ui/toolkit/IconButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/TitlebarButtonLooks.h"
#include "web/ServiceSettings.h"

namespace ambiro
{

QuenorWebStoreView::QuenorWebStoreView (juce::ValueTree stateTree, Services servicesToUse)
    : WebStoreViewCon (stateTree, std::move (servicesToUse))
{
    setName ("webStoreView");
    closeWindowButton.setLookAndFeel (getQuenorCloseWindowButtonLNF());
    minimizeWindowButton.setLookAndFeel (getQuenorMinimizeWindowButtonLNF());
    logoButton.setLookAndFeel (getQuenorLogoButtonLNF());
    backButton.setLookAndFeel (getQuenorTertiaryLargeFontButtonLNF (tree));
    nextButton.setLookAndFeel (getQuenorTertiaryLargeFontButtonLNF (tree));

    // setSize() calls resized() at once, so the children have their places before the screen is
    // first shown.
    const auto preferred = getPreferredBounds();
    setSize (preferred.getWidth(), preferred.getHeight());
}

QuenorWebStoreView::~QuenorWebStoreView()
{
    for (auto* button : { &logoButton, &backButton, &nextButton })
        button->setLookAndFeel (nullptr);
}

void QuenorWebStoreView::updateLocalisedTexts()
{
    WebStoreView::updateLocalisedTexts();
}

juce::Rectangle<int> QuenorWebStoreView::getPreferredBounds() const
{
    return { 0, 0, 620, 617 };
}

void QuenorWebStoreView::visibilityChanged()
{
    updateLocalisedTexts();

    if (! isVisible())
    {
        webView.setVisible (false);
        return;
    }

    // Plain http only to this machine, and only where the web client may use it.
    WebView2Component::allowLoopbackHttp = getWebServiceSettings().allowInsecureLoopback;
    webView.navigate (currentUrl);
    webView.setVisible (true);
    // nextClicked() hides both buttons before it leaves the screen, so each show has to bring them
    // back.
    backButton.setVisible (true);
    nextButton.setVisible (true);
}

void QuenorWebStoreView::paint (juce::Graphics& g)
{
    // Only draws: the page paints itself, in a window of its own.
    if (auto* background = getQuenorSkinDrawable (QuenorSkinDrawable::skinStoreBackground))
        background->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

void QuenorWebStoreView::resized()
{
    ViewBase::resized();
    const int w = getWidth();
    logoButton.setBounds (20, 20, 330, 38);
    closeWindowButton.setBounds (w - 36, 12, 20, 25);
    minimizeWindowButton.setBounds (w - 72, 12, 20, 25);
    // At the width of 620 Back spans 372 to 446 and Next 456 to 530, which leaves 18 pixels before
    // the minimise button at 548.
    nextButton.setBounds (w - 164, 22, 74, 32);
    backButton.setBounds (w - 248, 22, 74, 32);
    webView.setBounds (20, 77, 586, 522);
    // ViewBase::resized() has already run, so these empty bounds win: neither component is drawn
    // or takes clicks here.
    notificationRibbonInternal.setBounds (0, 0, 0, 0);
    sonarTextButton.setBounds (0, 0, 0, 0);
}

} // namespace ambiro
