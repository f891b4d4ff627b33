#pragma once

#include "ui/setup/FTUIHeadTrackingView.h"
#include "ui/toolkit/ComboBoxLNF.h"
#include "ui/toolkit/QuenorCameraPage.h"

namespace ambiro
{

/** The skin's head-tracking setup step (`ViewId` 12): the setup background
    with the logo, the introduction, the camera selector centred on its text,
    the preview with its flip button (or, in its place, a framed line saying
    why there is none), Next and the skip link. 620 x 617. Message thread only.
*/
class QuenorFTUIHeadTrackingView final : public QuenorCameraPage<FTUIHeadTrackingViewCon>
{
public:
    QuenorFTUIHeadTrackingView (juce::ValueTree tree, Services services);
    ~QuenorFTUIHeadTrackingView() override;

    void updateLocalisedTexts() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    const juce::TextEditor& getInfoLine() const override { return cameraSelectionEditor; }

    QuenorComboBoxCameraSelectorLNF selectorLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorFTUIHeadTrackingView)
};

} // namespace ambiro
