#pragma once

#include "ui/toolkit/ViewBase.h"
#include "ui/toolkit/WebView2Component.h"

namespace ambiro
{

/** The web-store screen's layout (`ViewId` 15): a page of the store in the
    embedded browser, with Back and Next buttons. Message thread only.
*/
class WebStoreView : public ViewBase
{
public:
    explicit WebStoreView (juce::ValueTree tree);
    ~WebStoreView() override;

    void updateLocalisedTexts() override;

    juce::TextButton backButton { "backButton" };
    juce::TextButton nextButton { "nextButton" };
    WebView2Component webView;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebStoreView)
};

} // namespace ambiro
