/*
 * Sets up the web-store screen's buttons and browser. The browser is added hidden, so no page
 * shows until a derived class makes it visible.
 */
#include "ui/setup/WebStoreView.h"

#include "core/Localisation.h"

namespace ambiro
{

WebStoreView::WebStoreView (juce::ValueTree stateTree) : ViewBase (stateTree)
{
    updateLocalisedTexts();
    addAndMakeVisible (backButton);
    addAndMakeVisible (nextButton);
    addChildComponent (webView);
}

WebStoreView::~WebStoreView() = default;

void WebStoreView::updateLocalisedTexts()
{
    backButton.setButtonText (localise ("WEB_BACK_BUTTON"));
    nextButton.setButtonText (localise ("WEB_NEXT_BUTTON"));
}

} // namespace ambiro
