/*
 * Builds the audio page's controls, gives the sliders their whole-number ranges, and loads the
 * texts that depend on the language. The constructor needs no stored settings for this: it sets up
 * the sliders, loads the texts, gives the wheels their layouts and then adds the controls as
 * visible children. SettingsAudioViewCon derives from the class, attaches the callbacks and moves
 * values between the controls and the state tree. Both classes reach the layout buttons through
 * getLayoutButtons, so a button and its channel count stay paired in one place.
 */
#include "ui/settings/SettingsAudioView.h"

#include "core/Localisation.h"
#include "core/SurroundLayout.h"

namespace ambiro
{

SettingsAudioView::SettingsAudioView (juce::ValueTree stateTree) : SettingsViewBase (std::move (stateTree))
{
    // The button flips its own state before onClick runs, so the controller's click handler reads
    // the new state, not the old one.
    autoDetectButton.setClickingTogglesState (true);

    for (auto* slider : { &pregainSlider, &distanceSlider })
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
    pregainSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    distanceSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    pregainSlider.setRange (0.0, 5.0, 1.0);
    // A starting range of four levels, 0 to 3. The controller's applyMaxDistance replaces it with
    // a range that fits the loaded HRTF set.
    distanceSlider.setRange (0.0, 3.0, 1.0);

    // A virtual call from a constructor runs this class's version, so an override in a derived
    // class does not take part yet.
    updateLocalisedTexts();

    for (auto [button, channels] : getLayoutButtons())
        button->wheel.setChannelLayout (channels, false);

    for (auto* component : std::initializer_list<juce::Component*> {
             &autoDetectButton, &testSoundButton, &communicationLabel, &currentCommunicationSelector, &pregainLabel,
             &pregainOnlyLabel, &pregainLevelLabel, &pregainSlider, &surroundConfigLabel, &surroundConfig2chButton,
             &surroundConfig5d1Button, &surroundConfig7d1Button, &configDummyButton, &distanceLabel, &distanceOnlyLabel,
             &distanceLevelLabel, &distanceSlider })
        addAndMakeVisible (component);

    // Clicks pass through these labels to whatever lies beneath, while child components could
    // still receive them. distanceOnlyLabel is not in the list and keeps its normal mouse
    // handling.
    for (auto* label : std::initializer_list<juce::Label*> { &communicationLabel, &pregainLabel, &pregainOnlyLabel,
                                                             &pregainLevelLabel, &surroundConfigLabel, &distanceLabel,
                                                             &distanceLevelLabel })
        label->setInterceptsMouseClicks (false, true);
}

SettingsAudioView::~SettingsAudioView()
{
    // A component does not own its look-and-feel, so the link is dropped before these members are
    // destroyed.
    for (auto* component : std::initializer_list<juce::Component*> {
             &autoDetectButton, &testSoundButton, &distanceOnlyLabel, &distanceSlider, &configDummyButton })
        component->setLookAndFeel (nullptr);
}

// The pointers refer to members and are valid as long as the view. The count serves both as the
// wheel's layout and as the value compared with SurroundType: a stored 6 selects the 5d1 button.
std::array<std::pair<SurroundConfigButton*, int>, 3> SettingsAudioView::getLayoutButtons() noexcept
{
    return { { { &surroundConfig2chButton, stereoLayout },
               { &surroundConfig5d1Button, surround51Layout },
               { &surroundConfig7d1Button, surround71Layout } } };
}

void SettingsAudioView::updateLocalisedTexts()
{
    SettingsViewBase::updateLocalisedTexts();
    headlineLabel.setText (localise ("SA_STR_HEADLINE_AUDIO"), juce::dontSendNotification);

    // Derives the tooltip key from the control's key: SA_PREGAIN_SLIDER looks up
    // SA_PREGAIN_SLIDER_TOOLTIP.
    const auto tooltip = [] (const char* key) { return localise (juce::String (key) + "_TOOLTIP"); };

    autoDetectButton.setButtonText (localise ("SA_AUTO_DETECT_BUTTON"));
    autoDetectButton.setTooltip (tooltip ("SA_AUTO_DETECT_BUTTON"));
    testSoundButton.setButtonText (localise ("SA_TEST_SOUND_BUTTON"));
    testSoundButton.setTooltip (tooltip ("SA_TEST_SOUND_BUTTON"));
    communicationLabel.setText (localise ("SA_COMMUNICATION_LABEL"), juce::dontSendNotification);
    communicationLabel.setTooltip (tooltip ("SA_COMMUNICATION_LABEL"));
    currentCommunicationSelector.setTextWhenNothingSelected (
        localise ("SA_CURRENT_COMMUNICATION_SELECTOR_NOTHING_SELECTED"));
    currentCommunicationSelector.setTextWhenNoChoicesAvailable (
        localise ("SA_CURRENT_COMMUNICATION_SELECTOR_NO_CHOICES"));
    currentCommunicationSelector.setTooltip (tooltip ("SA_CURRENT_COMMUNICATION_SELECTOR"));
    // No text is set here because updatePreGainLabels composes it from the translated name and the
    // current step.
    pregainLabel.setTooltip (tooltip ("SA_PREGAIN_LABEL"));
    pregainOnlyLabel.setText (localise ("SA_PREGAIN_LABEL"), juce::dontSendNotification);
    pregainOnlyLabel.setTooltip (tooltip ("SA_PREGAIN_LABEL"));
    pregainSlider.setTooltip (tooltip ("SA_PREGAIN_SLIDER"));
    surroundConfigLabel.setText (localise ("SA_SURROUND_CONFIG_LABEL"), juce::dontSendNotification);
    surroundConfigLabel.setTooltip (tooltip ("SA_SURROUND_CONFIG_LABEL"));
    surroundConfig2chButton.label = localise ("SA_STR_CONFIG_STEREOPLUS");
    surroundConfig5d1Button.label = localise ("SA_STR_CONFIG_5D1");
    surroundConfig7d1Button.label = localise ("SA_STR_CONFIG_7D1");
    surroundConfig2chButton.setTooltip (tooltip ("SA_SURROUND_CONFIG_2CH_BUTTON"));
    surroundConfig5d1Button.setTooltip (tooltip ("SA_SURROUND_CONFIG_5D1_BUTTON"));
    surroundConfig7d1Button.setTooltip (tooltip ("SA_SURROUND_CONFIG_7D1_BUTTON"));
    configDummyButton.setTooltip (tooltip ("SA_CONFIG_DUMMY_BUTTON"));
    distanceLabel.setText (localise ("SA_DISTANCE_LABEL"), juce::dontSendNotification);
    distanceLabel.setTooltip (tooltip ("SA_DISTANCE_LABEL"));
    distanceOnlyLabel.setText (localise ("SA_DISTANCE_LABEL"), juce::dontSendNotification);
    distanceOnlyLabel.setTooltip (tooltip ("SA_DISTANCE_LABEL"));
    distanceSlider.setTooltip (tooltip ("SA_DISTANCE_SLIDER"));

    // The captions above are assigned to a field, so the buttons are asked to repaint for a new
    // language to appear.
    for (auto [button, channels] : getLayoutButtons())
    {
        juce::ignoreUnused (channels);
        button->repaint();
    }
}

} // namespace ambiro
