#pragma once

#include "ui/settings/AutoUpdateView.h"
#include "ui/toolkit/QuenorSkin.h"

namespace ambiro
{

/** The skin's update page (`ViewId` 16): the update background, the panel in
    the middle, the back button (or, for a required update, the logo) and the
    title-bar buttons. Its texts go back to their defaults each time it is
    shown or hidden. Message thread only.
*/
class QuenorAutoUpdateView final
    : public AutoUpdateViewCon
    , public QuenorViewBase
{
public:
    explicit QuenorAutoUpdateView (juce::ValueTree tree, Services services = Services::makeDefault());
    ~QuenorAutoUpdateView() override;

    void updateLocalisedTexts() override;
    juce::Rectangle<int> getPreferredBounds() const override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The tree the back button's look reads. */
    juce::ValueTree lookTree;

private:
    void quenorCloseClicked();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorAutoUpdateView)
};

} // namespace ambiro
