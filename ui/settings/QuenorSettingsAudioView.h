#pragma once

#include "ui/settings/QuenorSettingsPage.h"
#include "ui/settings/SettingsAudioViewCon.h"
#include "ui/toolkit/SliderLNF.h"

namespace ambiro
{

/** The audio page in the skin Quenor: the detection switch, the three layout
    tiles, the test-sound button and the distance slider with "Near" and
    "Far" and the level in the thumb's bubble. The communication selector
    and the pre-gain controls are not placed in this skin. Message thread only.
*/
class QuenorSettingsAudioView final : public QuenorSettingsPage<SettingsAudioViewCon>
{
public:
    explicit QuenorSettingsAudioView (juce::ValueTree tree, Services services = Services::makeDefault());
    ~QuenorSettingsAudioView() override;

    void updateLocalisedTexts() override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void applyDistanceSliderTheme();

    QuenorDistanceSliderLNF distanceLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorSettingsAudioView)
};

} // namespace ambiro
