#include "ui/home/HomeViewCon.h"

#include "audio/engine/AudioComponent.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "core/VolumeRule.h"

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;

void HomeViewCon::wireControls()
{
    const std::array<std::pair<juce::Button*, const char*>, 5> social { {
        { &discordButton, "https://discord.gg/ambiro" },
        { &twitterButton, "https://twitter.com/ambiro" },
        { &instagramButton, "https://www.instagram.com/ambiro" },
        { &facebookButton, "https://www.facebook.com/ambiro" },
        { &twitchButton, "https://www.twitch.tv/ambiro" },
    } };

    for (const auto& [button, address] : social)
        button->onClick = [this, url = juce::String (address)]
        {
            if (services.openUrl)
                services.openUrl (url);
        };

    settingsTextButton.onClick = [this] { changeViewState (tree, settingsGeneralView); };
    settingsButton.onClick = settingsTextButton.onClick;

    const auto followSettingsState = [this]
    {
        alertButton.setState (settingsButton.getState());
        alertButton.repaint();
    };
    settingsTextButton.onStateChange = followSettingsState;
    settingsButton.onStateChange = followSettingsState;

    activateButton.setClickingTogglesState (true);
    activateButton.onClick = [this] { onActivateClicked(); };

    headTrackingButton.onClick = [this]
    {
        // The rule's effects (a view change, a command, a tree write that
        // opens or closes the camera) all belong to the message thread: it
        // runs there, after the click has returned.
        juce::MessageManager::callAsync (
            [safe = self]
            {
                if (auto* view = safe.getComponent())
                    view->runHeadTrackingToggle();
            });
    };

    for (int mode = 0; mode < 3; ++mode)
        getModeButton (mode).onClick = [this, mode] { onModeClicked (mode); };

    volumeWheel.headphone = false;
    volumeWheel.applyVirtualDevice
        = [this] (float gain, bool) { return setEndpointLevel (Readout::volume, juce::roundToInt (gain * 100.0f)); };
    outputWheel.headphone = true;
    outputWheel.applyHeadphone
        = [this] (float gain, bool) { return setEndpointLevel (Readout::output, juce::roundToInt (gain * 100.0f)); };
    volumeLevelLabel.wheelVolume = &volumeWheel;
    outputLevelLabel.wheelVolume = &outputWheel;

    for (const auto r : { Readout::volume, Readout::output })
    {
        auto& label = labelOf (r);
        label.onMouseDown = [this, r] (const juce::MouseEvent&) { readoutMouseDown (r); };
        label.onMouseDrag = [this, r] (const juce::MouseEvent& e)
        { readoutDrag (r, juce::roundToInt (e.getDistanceFromDragStartY()), e.mods); };
        label.onMouseUp = [this, r] (const juce::MouseEvent& e) { readoutMouseUp (r, e.mods); };
        label.onDoubleClick = [this, r] (const juce::MouseEvent& e) { readoutDoubleClick (r, e.mods); };
        label.onTextChange = [this, r] { readoutTyped (r, labelOf (r).getText()); };
    }

    volumeSlider.setRange (0.0, 100.0, 1.0);
    volumeSlider.onValueChange = [this]
    {
        const auto value = volumeSlider.getValue();
        volumeWheel.virtualDevicePercentage = (int) value;
        const auto gain = (float) (value / 100.0);

        if (services.virtualDevice.setGain)
            services.virtualDevice.setGain (tree, gain);

        // The engine undoes the virtual device's volume with this factor.
        tree.setProperty (K::SliderGainInverse, VolumeRule::sliderGainInverse (gain), nullptr);
    };

    outputSlider.onValueChange = [this]
    {
        const auto value = outputSlider.getValue();
        outputWheel.headphonePercentage = (int) value;
        const auto gain = (float) (value / 100.0);

        if (services.output.setGain)
            services.output.setGain (tree, gain);

        if (services.output.setMuted)
            services.output.setMuted (tree, gain == 0.0f);
    };

    personalizeButton.onClick = [this] { changeViewState (tree, ftuiQrView); };

    currentUserSelector.onChange = [this] { onUserChosen(); };
    currentOutputSelector.onChange = [this]
    {
        tree.setProperty (K::TEMP_OutputBeforeChange, tree.getProperty (K::CurrentOutput), nullptr);
        tree.setProperty (K::CurrentOutput, currentOutputSelector.getText(), nullptr);
    };
    currentHeadsetSelector.onChange = [this] { applyHeadsetSelection(); };
    headsetAlertIcon.onClick = [this] { openHeadsetMenu(); };

    testSoundButton.onClick = [this]
    {
        services.invokeCommand (AudioComponent::PlayTestSound);
        testSoundButton.setTooltip (localise (Keys::HV_TEST_SOUND_BUTTON_TOOLTIP));
    };

    for (int step = firstTourStep; step <= lastTourStep; ++step)
    {
        auto* box = getTourDialog (step);
        box->actionButton.onClick = [this, step] { advanceTour (step); };
        box->closeButton.onClick = [this] { endTour(); };
    }

    // The notice shows only its close button; either button serves it.
    notificationDialogBox.actionButton.onClick = [this] { dismissNotification(); };
    notificationDialogBox.closeButton.onClick = [this] { dismissNotification(); };

    loadOverrideHRTFbutton.onClick = [this] { loadOverrideHrtf(); };
    loadUserHRTFbutton.setClickingTogglesState (true);
    loadUserHRTFbutton.onClick = [this] { loadUserHrtf(); };
    toggleHPEQButton.onClick = [this] { services.invokeCommand (AudioComponent::ToggleHeadphoneEQ); };
    limiterButton.onClick = [this] { services.invokeCommand (AudioComponent::ToggleLimiter); };
    lfeButton.onClick = [this] { services.invokeCommand (AudioComponent::ToggleLFE); };
}

} // namespace ambiro
