#pragma once

#include "ui/settings/SettingsViewBase.h"
#include "ui/toolkit/AnimatedTextButton.h"
#include "ui/toolkit/ClickableLabel.h"
#include "ui/toolkit/FixedComboBox.h"
#include "ui/toolkit/SurroundConfigButton.h"

namespace ambiro
{

/** The audio settings page's components (ViewId 3): the automatic channel
    detection switch, the three layout buttons (each a small direction
    wheel), the test-sound button, the distance slider, and the
    communication selector and pre-gain slider, which the skin does not
    place. Message thread only.
*/
class SettingsAudioView : public SettingsViewBase
{
public:
    explicit SettingsAudioView (juce::ValueTree tree);
    ~SettingsAudioView() override;

    void updateLocalisedTexts() override;

    /** The layout buttons with their channel counts 2, 6 and 8. */
    std::array<std::pair<SurroundConfigButton*, int>, 3> getLayoutButtons() noexcept;

    AnimatedTextButton autoDetectButton { "autoDetectButton" };
    juce::TextButton testSoundButton { "testSoundButton" };
    juce::Label communicationLabel { "communicationLabel" };
    FixedComboBox currentCommunicationSelector { "currentCommunicationSelector" };
    juce::Label pregainLabel { "pregainLabel" };
    juce::Label pregainOnlyLabel { "pregainOnlyLabel" };
    juce::Label pregainLevelLabel { "pregainLevelLabel" };
    juce::Slider pregainSlider { "pregainSlider" };
    juce::Label surroundConfigLabel { "surroundConfigLabel" };
    SurroundConfigButton surroundConfig2chButton { "surroundConfig2chButton" };
    SurroundConfigButton surroundConfig5d1Button { "surroundConfig5d1Button" };
    SurroundConfigButton surroundConfig7d1Button { "surroundConfig7d1Button" };
    juce::TextButton configDummyButton { "configDummyButton" };
    juce::Label distanceLabel { "distanceLabel" };
    juce::Label distanceOnlyLabel { "distanceOnlyLabel" };
    ClickableLabel distanceLevelLabel { "distanceLevelLabel" };
    juce::Slider distanceSlider { "distanceSlider" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsAudioView)
};

} // namespace ambiro
