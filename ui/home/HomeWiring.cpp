/*
 * Connects the home screen's controls to their actions: links go to the URL service, view changes
 * to the state tree, and engine switches to commands. Helpers wire the controls they look after.
 * The callbacks are stored now and run on later clicks, when they read the services afresh.
 */
#include "ui/home/HomeViewCon.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateTree.h"
#include "core/ViewId.h"

#include <array>

namespace ambiro
{

namespace Keys = LocalisationKeys;

void HomeViewCon::wireControls()
{
    wireLinks();
    wireScreenButtons();

    readouts.wire();
    users.wire();
    outputList.wire();
    tour.wire();
    notifications.wire();
    headTrackingToggle.wire();
    hrtfOverride.wire();

    currentHeadsetSelector.onChange = [this] { applyHeadsetSelection(); };
    headsetAlertIcon.onClick = [this] { openHeadsetMenu(); };
}

void HomeViewCon::wireLinks()
{
    const std::array<std::pair<juce::Button*, const char*>, 5> social { {
        { &discordButton, "https://discord.gg/ambiro" },
        { &twitterButton, "https://twitter.com/ambiro" },
        { &instagramButton, "https://www.instagram.com/ambiro" },
        { &facebookButton, "https://www.facebook.com/ambiro" },
        { &twitchButton, "https://www.twitch.tv/ambiro" },
    } };

    // Each callback owns a copy of its address, because the table is gone when the click comes.
    for (const auto& [button, address] : social)
        button->onClick = [this, url = juce::String (address)]
        {
            if (services.openUrl)
                services.openUrl (url);
        };

    settingsTextButton.onClick = [this] { changeViewState (tree, settingsGeneralView); };
    // Copies the callback, so assigning a new one to either button later does not change the
    // other.
    settingsButton.onClick = settingsTextButton.onClick;

    const auto followSettingsState = [this]
    {
        alertButton.setState (settingsButton.getState());
        alertButton.repaint();
    };
    settingsTextButton.onStateChange = followSettingsState;
    settingsButton.onStateChange = followSettingsState;

    personalizeButton.onClick = [this] { changeViewState (tree, ftuiQrView); };
}

void HomeViewCon::wireScreenButtons()
{
    // JUCE flips the toggle before it calls onClick, so onActivateClicked already sees the new
    // state.
    activateButton.setClickingTogglesState (true);
    activateButton.onClick = [this] { onActivateClicked(); };

    // The mode number is captured by value, so each button keeps its own 0, 1 or 2.
    for (int mode = 0; mode < 3; ++mode)
        getModeButton (mode).onClick = [this, mode] { onModeClicked (mode); };

    testSoundButton.onClick = [this]
    {
        services.invokeCommand (CommandIds::PlayTestSound);
        testSoundButton.setTooltip (localise (Keys::HV_TEST_SOUND_BUTTON_TOOLTIP));
    };

    toggleHPEQButton.onClick = [this] { services.invokeCommand (CommandIds::ToggleHeadphoneEQ); };
    limiterButton.onClick = [this] { services.invokeCommand (CommandIds::ToggleLimiter); };
    lfeButton.onClick = [this] { services.invokeCommand (CommandIds::ToggleLFE); };
}

} // namespace ambiro
