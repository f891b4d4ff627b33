#pragma once

#include "ui/setup/FTUIHeadTrackingView.h"
#include "ui/toolkit/ComboBoxLNF.h"
#include "ui/toolkit/QuenorSkin.h"

namespace ambiro
{

/** The skin's head-tracking setup step (`ViewId` 12): the setup background
    with the logo, the introduction, the camera selector centred on its text,
    the preview with its flip button (or, in its place, a framed line saying
    why there is none), Next and the skip link. 620 x 617. Message thread only.
*/
class QuenorFTUIHeadTrackingView final
    : public FTUIHeadTrackingViewCon
    , public QuenorViewBase
{
public:
    QuenorFTUIHeadTrackingView (juce::ValueTree tree, Services services);
    ~QuenorFTUIHeadTrackingView() override;

    void updateLocalisedTexts() override;
    juce::Rectangle<int> getPreferredBounds() const override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The frame drawn round the info line, or empty when none is drawn. */
    juce::Rectangle<float> getInfoOutline() const;

private:
    void displayChanged() override;

    QuenorComboBoxCameraSelectorLNF selectorLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorFTUIHeadTrackingView)
};

} // namespace ambiro
