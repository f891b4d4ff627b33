#pragma once

#include "ui/setup/WebStoreViewCon.h"
#include "ui/toolkit/QuenorSkin.h"

namespace ambiro
{

/** The skin's web-store screen: the logo, Back and Next at the top right,
    the page below on the store background. Message thread only.
*/
class QuenorWebStoreView final
    : public WebStoreViewCon
    , public QuenorViewBase
{
public:
    explicit QuenorWebStoreView (juce::ValueTree tree, Services services = Services::makeDefault());
    ~QuenorWebStoreView() override;

    void updateLocalisedTexts() override;
    juce::Rectangle<int> getPreferredBounds() const override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorWebStoreView)
};

} // namespace ambiro
