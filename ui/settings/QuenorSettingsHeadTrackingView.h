#pragma once

#include "ui/settings/SettingsHeadTrackingView.h"
#include "ui/toolkit/ComboBoxLNF.h"
#include "ui/toolkit/QuenorCameraPage.h"
#include "ui/toolkit/SliderLNF.h"

namespace ambiro
{

/** The skin's head-tracking settings page (`ViewId` 4): the switch beside
    the headline, the camera selector with the calibrate button, the preview
    with its flip button (or a framed line saying why there is none), the
    aspect ratio and the sensitivity slider. 620 x 617. Message thread only.
*/
class QuenorSettingsHeadTrackingView final : public QuenorCameraPage<SettingsHeadTrackingViewCon>
{
public:
    QuenorSettingsHeadTrackingView (juce::ValueTree tree, Services services);
    ~QuenorSettingsHeadTrackingView() override;

    void updateLocalisedTexts() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    const juce::TextEditor& getInfoLine() const override { return htInfoTextEditor; }

    QuenorComboBoxLeftSettingsLNF aspectLook;
    QuenorComboBoxCameraSelectorLNF cameraLook;
    QuenorLambdaSliderLNF sliderLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorSettingsHeadTrackingView)
};

} // namespace ambiro
