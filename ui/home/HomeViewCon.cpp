#include "ui/home/HomeViewCon.h"

#include "audio/engine/EndpointControl.h"
#include "audio/engine/VolumeChangeListener.h"
#include "audio/hrtf/HRTFManager.h"
#include "audio/hrtf/HrtfSelection.h"
#include "core/Commands.h"
#include "core/HeadsetDatabase.h"
#include "core/ListeningModes.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserRecords.h"
#include "core/ViewId.h"
#include "core/VolumeRule.h"
#include "headtracking/HeadTrackingManager.h"
#include "platform/ExternalUrl.h"
#include "ui/toolkit/AlertWindows.h"
#include "ui/toolkit/WebView2Component.h"
#include "web/HttpTransport.h"
#include "web/ResourceManager.h"
#include "web/ServiceSettings.h"

#include <BinaryData.h>

#include <array>
#include <cstring>
#include <ctime>

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;

namespace
{
bool boolOf (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return static_cast<bool> (tree.getProperty (key, false));
}

int intOf (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return static_cast<int> (tree.getProperty (key, 0));
}

int localDayOfYear()
{
    const auto now = std::time (nullptr);
    std::tm local {};

    if (localtime_r (&now, &local) == nullptr)
        return 0;

    return local.tm_yday;
}

} // namespace

HomeViewCon::Services HomeViewCon::Services::makeDefault()
{
    Services s;
    s.virtualDevice = { getVirtualDeviceGain, setVirtualDeviceGain, isVirtualDeviceMuted, setVirtualDeviceMuted };
    s.output = { getCurrentOutputGain, setCurrentOutputGain, isCurrentOutputMuted, setCurrentOutputMuted };
    s.watchEndpoint = [] (const juce::String& id) -> std::unique_ptr<juce::ChangeBroadcaster>
    { return std::make_unique<VolumeChangeListener> (id); };
    s.invokeCommand = [] (int id) { invokeCommandAsync (id); };
    s.refreshHrtf = [] (const juce::String& hrtfId, const juce::String& imageId)
    { HRTFManager::getInstance().refreshHRTF (hrtfId, imageId); };
    s.getDayOfYear = localDayOfYear;
    s.openUrl = [] (const juce::String& address) { openExternalUrl (address); };
    s.getNotification = []
    {
        const auto& resources = ResourceManager::getInstance();
        return std::pair { resources.getNotificationTitle(), resources.getNotificationMessage() };
    };
    s.reapplyHeadTracking = [] (juce::ValueTree state)
    { HeadTrackingManager::getInstance().valueTreePropertyChanged (state, K::DoHeadTracking); };
    // Pages open inside the window wherever the embedded browser can run.
    s.hasStoreView = [] { return WebView2Component::isRuntimeAvailable(); };
    s.checkCompanionApp = [] (juce::ValueTree state) { checkCompanionAppRunning (state); };
    return s;
}

juce::Image HomeViewCon::getDefaultHeadsetImage()
{
    // Drawn once from the skin's picture at the size of a headset photo.
    static const juce::Image picture = []
    {
        juce::Image image (juce::Image::ARGB, 600, 600, true);
        if (auto drawable = juce::Drawable::createFromImageData (BinaryData::home_default_headset_svg,
                                                                 BinaryData::home_default_headset_svgSize))
        {
            juce::Graphics g (image);
            drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }
        return image;
    }();

    return picture;
}

HomeViewCon::HomeViewCon (juce::ValueTree stateTree, Services servicesToUse)
    : HomeView (std::move (stateTree)), services (std::move (servicesToUse))
{
    tree.addListener (this);
    wireControls();
}

HomeViewCon::~HomeViewCon()
{
    tree.removeListener (this);

    for (auto* watcher : { virtualDeviceWatcher.get(), outputWatcher.get() })
        if (watcher != nullptr)
            watcher->removeAllChangeListeners();
}

//==============================================================================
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
        services.invokeCommand (CommandIds::PlayTestSound);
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
    toggleHPEQButton.onClick = [this] { services.invokeCommand (CommandIds::ToggleHeadphoneEQ); };
    limiterButton.onClick = [this] { services.invokeCommand (CommandIds::ToggleLimiter); };
    lfeButton.onClick = [this] { services.invokeCommand (CommandIds::ToggleLFE); };
}

//==============================================================================
void HomeViewCon::refreshFromStateTree()
{
    changeListenerCallback (nullptr);

    if (services.virtualDevice.getGain)
        volumeWheel.virtualDevicePercentage = (int) (services.virtualDevice.getGain (tree).value_or (0.0f) * 100.0f);

    setUpModeRadioGroup();
    visibilityChanged();

    for (const auto* key :
         { &K::AmbiroLevel, &K::DoConvolution, &K::DoHeadTracking, &K::TEMP_HasHTDependencies, &K::OutputDevices,
           &K::CurrentOutput, &K::UserArray, &K::SurroundType, &K::DriverUpdateMessage, &K::AmbiroUpdateMessage,
           &K::CurrentHeadset, &K::TEMP_MaxDistance, &K::ShowHomeViewTutorial, &K::ShowHeadTrackingTutorial,
           &K::CurrentHRTF, &K::UsingGenericHRTF, &K::EnableSonar, &K::TEMP_VACoutputID, &K::TEMP_currOutputID })
        valueTreePropertyChanged (tree, *key);
}

void HomeViewCon::visibilityChanged()
{
    directionWheel.clearLevels();
    directionWheel.setVisible (isVisible());

    // The webcam step's animation follows its own box only: a screen left
    // during that step must not keep it playing out of sight.
    webcamSetupDialogBox.animation.setPlaying (isVisible() && webcamSetupDialogBox.isVisible());

    if (! isVisible())
        return;

    for (const auto* key : { &K::CurrentHeadset, &K::SurroundType, &K::TEMP_AudioComponentIsSetUp, &K::AmbiroLevel })
        valueTreePropertyChanged (tree, *key);

    setUpModeRadioGroup();
    updateModeButtons();
    updateGenericHrtfDayCounter();
}

void HomeViewCon::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& key)
{
    if (changed != tree)
        return;

    // The tree's listeners run on the writer's thread; every reaction here
    // changes components or writes the tree, which belong to the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync (
            [safe = self, key]
            {
                if (auto* view = safe.getComponent())
                    view->valueTreePropertyChanged (view->tree, key);
            });
        return;
    }

    if (key == K::AmbiroLevel)
        updateWheelRings();
    else if (key == K::GameModeSonar)
        reactToGameModeSonar();
    else if (key == K::DoConvolution)
        reactToSpatialAudio();
    else if (key == K::DoHeadTracking || key == K::TEMP_HTImageStreamValid)
        reactToHeadTracking();
    else if (key == K::TEMP_HasHTDependencies)
    {
        if (boolOf (tree, K::TEMP_HasHTDependencies))
            valueTreePropertyChanged (tree, K::DoHeadTracking);
    }
    else if (key == K::NoNetwork)
        updateLocalisedTexts();
    else if (key == K::OutputDevices)
        reactToOutputDevices();
    else if (key == K::CurrentOutput)
        reactToCurrentOutput();
    else if (key == K::CurrentUser || key == K::UserArray || key == K::TEMP_RefreshUserData)
        reactToUsers();
    else if (key == K::SurroundType)
        reactToSurroundType();
    else if (key == K::DriverUpdateMessage || key == K::AmbiroUpdateMessage || key == K::TEMP_ambiroUpdateInProgress)
        reactToUpdateAlert();
    else if (key == K::TEMP_DriverUpdateRequired)
    {
        if (boolOf (tree, K::TEMP_DriverUpdateRequired))
            changeViewState (tree, autoUpdateView);
    }
    else if (key == K::TEMP_BypassVisualizerSensitivity)
        directionWheel.rawLevels = boolOf (tree, K::TEMP_BypassVisualizerSensitivity);
    else if (key == K::TEMP_ChannelLevels)
        reactToChannelLevels();
    else if (key == K::CurrentHeadset)
        reactToCurrentHeadset();
    else if (key == K::TEMP_TestPlaying)
        testSoundButton.setToggleState (boolOf (tree, K::TEMP_TestPlaying), juce::dontSendNotification);
    else if (key == K::TEMP_currOutputID)
        watchVolume (Readout::output);
    else if (key == K::TEMP_VACoutputID)
        watchVolume (Readout::volume);
    else if (key == K::TEMP_MaxDistance)
        reactToMaxDistance();
    else if (key == K::TEMP_AudioComponentIsSetUp)
        reactToAudioComponentSetUp();
    else if (key == K::ShowHomeViewTutorial)
        reactToHomeTour();
    else if (key == K::ShowHeadTrackingTutorial)
        reactToHeadTrackingTour();
    else if (key == K::NotificationID)
        reactToNotificationId();
    else if (key == K::TEMP_inAppMessageQueued)
        reactToInAppMessages();
    else if (key == K::TEMP_HRTFhasNFIR || key == K::TEMP_HRTFhasCFIR)
    {
        juce::MessageManager::callAsync (
            [safe = self]
            {
                if (auto* view = safe.getComponent())
                {
                    view->updateModeButtons();
                    view->updateWheelRings();
                    view->valueTreePropertyChanged (view->tree, K::GameModeSonar);
                }
            });
    }
    else if (key == K::UsingGenericHRTF)
        reactToGenericHrtf();
    else if (key == K::EnableSonar)
    {
        const bool enabled = boolOf (tree, K::EnableSonar);
        sonarTextButton.setEnabled (enabled);
        sonarTextButton.setAlpha (enabled ? 1.0f : 0.4f);
    }
    else if (key == K::TEMP_CurrentUserStatus)
    {
        if (intOf (tree, K::TEMP_CurrentUserStatus) == 5)
            tree.setProperty (K::DoConvolution, false, nullptr);
    }
}

//==============================================================================
void HomeViewCon::onActivateClicked()
{
    // The user's HRTF must be fetched again and the allowance is used up.
    if (intOf (tree, K::TEMP_CurrentUserStatus) == 5)
    {
        activateButton.setToggleState (false, juce::dontSendNotification);
        services.invokeCommand (CommandIds::AlertNeedPullAndPullsExhausted);
        return;
    }

    if (auto* record = getCurrentUserRecord (tree))
        record->setProperty (K::do_convolution, activateButton.getToggleState());

    // The command sets DoConvolution to what the switch now shows (a toggle
    // could diverge from it); the switch itself never writes the key.
    services.invokeCommand (activateButton.getToggleState() ? CommandIds::EnableAmbiro : CommandIds::DisableAmbiro);
}

void HomeViewCon::reactToSpatialAudio()
{
    updateModeButtons();

    const bool on = boolOf (tree, K::DoConvolution);
    activateButton.setToggleState (on, juce::dontSendNotification);

    if (on)
    {
        tree.setProperty (K::DoHeadTracking, static_cast<bool> (getCurrentUserProperty (tree, K::do_head_tracking)),
                          nullptr);
        valueTreePropertyChanged (tree, K::DoHeadTracking);
        currentHeadsetImage.setEnabled (true);
        headsetAlertIcon.setEnabled (true);
        applyChosenHeadset (tree.getProperty (K::CurrentHeadset).toString());
    }
    else
    {
        tree.setProperty (K::DoHeadTracking, false, nullptr);
        currentHeadsetLabel.setText ({}, juce::dontSendNotification);
        currentHeadsetImage.setEnabled (false);
        headsetAlertIcon.setEnabled (false);
    }
}

//==============================================================================
void HomeViewCon::showModeButton (int mode)
{
    for (int m = 0; m < 3; ++m)
        getModeButton (m).setToggleState (m == mode, juce::dontSendNotification);
}

void HomeViewCon::onModeClicked (int mode)
{
    // The previous mode goes to GameModeSonar, the new one to GameMode.
    tree.setProperty (K::GameModeSonar, tree.getProperty (K::GameMode, 0), nullptr);
    setTreeAndUserProperty (tree, K::GameMode, K::game_mode, mode);
    updateWheelRings();
    showModeButton (mode);
}

void HomeViewCon::reactToGameModeSonar()
{
    const auto mode = intOf (tree, K::GameModeSonar);

    if (mode >= 0 && mode <= 2)
    {
        tree.setProperty (K::GameMode, mode, nullptr);
        showModeButton (mode);
    }

    updateWheelRings();
}

void HomeViewCon::setUpModeRadioGroup()
{
    for (int m = 0; m < 3; ++m)
    {
        getModeButton (m).setRadioGroupId (modeRadioGroup, juce::dontSendNotification);
        getModeButton (m).setClickingTogglesState (true);
    }

    if (const auto mode = intOf (tree, K::GameMode); mode >= 0 && mode <= 2)
        getModeButton (mode).setToggleState (true, juce::dontSendNotification);
}

void HomeViewCon::updateModeButtons()
{
    const bool active = boolOf (tree, K::DoConvolution);
    const bool hasExtraSet = boolOf (tree, K::TEMP_HRTFhasCFIR);
    const bool hasNearSet = boolOf (tree, K::TEMP_HRTFhasNFIR);

    const auto setMode = [&] (juce::Button& button, int mode, const juce::String& tooltip)
    {
        const bool on = active && isListeningModeAvailable (tree, mode);
        button.setEnabled (on);
        button.setAlpha (on ? 1.0f : 0.15f);
        button.setTooltip (active ? tooltip : modeButtonHint);
    };

    setMode (modeAwakenButton, ListeningModes::awaken, localise (Keys::HV_MODE_AWAKEN_BUTTON_TOOLTIP));
    setMode (modeAmbiroButton, ListeningModes::ambiro,
             localise (hasExtraSet ? Keys::HV_MODE_AMBIRO_BUTTON_TOOLTIP
                                   : Keys::HV_MODE_AMBIRO_BUTTON_NOT_DETECTED_TOOLTIP));
    setMode (modeCloseCombatButton, ListeningModes::closeCombat,
             localise (hasNearSet ? Keys::HV_MODE_CLOSE_COMBAT_BUTTON_TOOLTIP
                                  : Keys::HV_MODE_CLOSE_COMBAT_BUTTON_NOT_DETECTED_TOOLTIP));

    const auto alpha = active ? 1.0f : 0.33f;

    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &directionWheel, &currentHeadsetSelector, &currentHeadsetImage })
    {
        c->setEnabled (active);
        c->setAlpha (alpha);
    }

    for (juce::Component* c : std::initializer_list<juce::Component*> { &surroundConfigLabel, &headsetAlertIcon,
                                                                        &headsetLabel, &currentHeadsetLabel })
        c->setAlpha (alpha);

    currentHeadsetImage.toBehind (&headsetAlertIcon);
    updateWheelRings();
    resized();
    repaint();
}

//==============================================================================
void HomeViewCon::runHeadTrackingToggle()
{
    const int cameraIndex = tree.getProperty (K::HTCameraIndex, -1);

    if (cameraIndex == -1 || ! boolOf (tree, K::TEMP_HTImageStreamValid))
    {
        // No usable camera: the head-tracking settings page helps choose one.
        changeViewState (tree, settingsHeadTrackingView);
        headTrackingButton.setToggleState (false, juce::dontSendNotification);
        return;
    }

    if (! boolOf (tree, K::TEMP_HasHTDependencies))
    {
        services.invokeCommand (CommandIds::AlertNoHTDependencies);
        return;
    }

    if (boolOf (tree, K::DoConvolution)
        && ! tree.getProperty (K::HTCameraName).toString().containsIgnoreCase ("virtual"))
    {
        setTreeAndUserProperty (tree, K::DoHeadTracking, K::do_head_tracking, ! headTrackingButton.getToggleState());
        return;
    }

    headTrackingButton.setToggleState (false, juce::dontSendNotification);
}

void HomeViewCon::reactToHeadTracking()
{
    const bool active = boolOf (tree, K::DoHeadTracking) && boolOf (tree, K::DoConvolution)
                        && boolOf (tree, K::TEMP_HasHTDependencies) && boolOf (tree, K::TEMP_HTImageStreamValid);

    headTrackingButton.setToggleState (active, juce::dontSendNotification);
    headTrackingStatusLabel.setText (
        localise (active ? Keys::HV_HEAD_TRACKING_STATUS_LABEL_ACTIVE : Keys::HV_HEAD_TRACKING_STATUS_LABEL_INACTIVE),
        juce::dontSendNotification);
    headTrackingButton.setTooltip (localise (active ? Keys::HV_HEAD_TRACKING_BUTTON_ENABLED_TOOLTIP
                                                    : Keys::HV_HEAD_TRACKING_BUTTON_DISABLED_TOOLTIP));
    headTrackingButton.repaint();
}

//==============================================================================
void HomeViewCon::reactToSurroundType()
{
    const auto channels = intOf (tree, K::SurroundType);
    const char* key = channels == 2   ? Keys::HV_STR_CONFIG_STEREOPLUS
                      : channels == 6 ? Keys::HV_STR_CONFIG_5D1
                      : channels == 8 ? Keys::HV_STR_CONFIG_7D1
                                      : nullptr;

    if (key == nullptr)
        return;

    const auto text = localise (key);

    if (text.isEmpty())
        return;

    const auto tooltip = localise (Keys::HV_STR_DIRECTIONWHEEL_TOOLTIP_BASE);
    surroundConfigLabel.setText (text, juce::dontSendNotification);
    surroundConfigLabel.setTooltip (tooltip);
    surroundConfigButton.setTooltip (tooltip);
    directionWheel.highlightedRing = intOf (tree, K::TEMP_MaxDistance) + intOf (tree, K::AmbiroLevel) + 1;
    directionWheel.setChannelLayout (channels, true);
    updateWheelRings();
}

void HomeViewCon::reactToMaxDistance()
{
    // An HRTF without distance steps keeps the skin's rings.
    if (const auto steps = intOf (tree, K::TEMP_MaxDistance); steps > 0)
    {
        directionWheel.ringCount = 2 * steps;
        directionWheel.resized();
    }

    updateWheelRings();
}

void HomeViewCon::updateWheelRings()
{
    const auto distance = intOf (tree, K::TEMP_MaxDistance);
    const auto level = intOf (tree, K::AmbiroLevel);
    const auto mode = intOf (tree, K::GameMode);

    directionWheel.glowRingCount = mode == ListeningModes::ambiro ? 2 * level + 4 : 0;
    directionWheel.layoutSpeakers (distance + juce::jmax (level, 0) + 1);
    directionWheel.repaint();
}

void HomeViewCon::reactToChannelLevels()
{
    if (! isVisible())
        return;

    const auto muted = services.virtualDevice.isMuted && services.virtualDevice.isMuted (tree);
    const auto* block = tree.getProperty (K::TEMP_ChannelLevels).getBinaryData();

    if (! boolOf (tree, K::DoConvolution) || muted || block == nullptr || block->getSize() < 8 * sizeof (float))
    {
        directionWheel.clearLevels();
        return;
    }

    std::array<float, 8> levels {};
    std::memcpy (levels.data(), block->getData(), sizeof (levels));
    directionWheel.setChannelLevels (levels.data(), intOf (tree, K::SurroundType));
}

//==============================================================================
void HomeViewCon::reactToGenericHrtf()
{
    const bool generic = boolOf (tree, K::UsingGenericHRTF);
    personalizeButton.setVisible (generic);
    activateButton.setButtonText (localise (generic ? Keys::HV_ACTIVATE_BUTTON_GENERIC : Keys::HV_ACTIVATE_BUTTON));
    updateGenericHrtfDayCounter();
    resized();
    repaint();
}

void HomeViewCon::updateGenericHrtfDayCounter()
{
    if (! boolOf (tree, K::UsingGenericHRTF))
        return;

    const int stamp = getCurrentUserProperty (tree, K::generic_hrtf_day_stamp);
    const int counter = getCurrentUserProperty (tree, K::generic_hrtf_day_counter);

    if (stamp == -1 || counter == -1)
        return;

    const auto today = services.getDayOfYear ? services.getDayOfYear() : 0;
    const auto days = today - stamp + (today < stamp ? 365 : 0);

    // The counter only ever grows here.
    if (counter < days)
        setTreeAndUserProperty (tree, K::GenericHRTFdayCounter, K::generic_hrtf_day_counter, days);
}

//==============================================================================
void HomeViewCon::reactToUpdateAlert()
{
    const bool show = tree.getProperty (K::DriverUpdateMessage).toString().isNotEmpty()
                      || (tree.getProperty (K::AmbiroUpdateMessage).toString().isNotEmpty()
                          && ! boolOf (tree, K::TEMP_ambiroUpdateInProgress));
    setAlertBadgeVisible (show);
    repaint();
}

void HomeViewCon::reactToAudioComponentSetUp()
{
    // The home screen is what starts the audio: once, the first time it is
    // shown with the engine ready, the main window enables the virtual device.
    if (! isVisible() || virtualDeviceEnabledOnce || ! boolOf (tree, K::TEMP_AudioComponentIsSetUp))
        return;

    virtualDeviceEnabledOnce = true;
    tree.setProperty (K::TEMP_ShouldEnableVAC, true, nullptr);
}

//==============================================================================
void HomeViewCon::applyHeadsetSelection()
{
    const auto& database = getHeadsetDatabase();
    const auto n = currentHeadsetSelector.getSelectedId();
    juce::Image picture;
    juce::String name;

    if (database.profiles.empty())
    {
        // The selected item and its record: both by the item ID, which is the
        // record's 1-based position, so name, picture and correction agree.
        const auto index = (size_t) (n - 1);
        const auto* record = n > 0 && index < database.headsets.size() ? &database.headsets[index] : nullptr;
        const auto uid = record != nullptr ? juce::String (record->uid.value) : juce::String();

        tree.setProperty (K::CurrentHeadset, uid, nullptr);
        setCurrentUserHeadphoneEq (tree, uid);

        if (record != nullptr)
        {
            if (record->pictureData.getSize() > 0)
                if (const auto image
                    = juce::ImageFileFormat::loadFrom (record->pictureData.getData(), record->pictureData.getSize());
                    image.isValid())
                    picture = image.rescaled (juce::roundToInt (image.getWidth() * 0.35),
                                              juce::roundToInt (image.getHeight() * 0.35),
                                              juce::Graphics::highResamplingQuality);

            name = localise (juce::String (record->name.value));
        }
    }
    else
    {
        tree.setProperty (K::CurrentHeadset, n, nullptr);

        if (auto* record = getCurrentUserRecord (tree))
        {
            if (n > 0)
                record->setProperty (K::headphone_eq, n);
            else
                record->removeProperty (K::headphone_eq);
        }

        if (n > 0 && (size_t) n <= database.profiles.size())
        {
            const auto& profile = database.profiles[(size_t) n - 1];

            if (profile.picture.size > 0)
                if (const auto image = juce::ImageFileFormat::loadFrom (profile.picture.data, profile.picture.size);
                    image.isValid())
                    picture = image.rescaled (juce::roundToInt (image.getWidth() * 0.18),
                                              juce::roundToInt (image.getHeight() * 0.18),
                                              juce::Graphics::highResamplingQuality);

            name = localise (profile.name);
        }
    }

    if (name.isEmpty())
        name = localise (Keys::HV_CURRENT_HEADSET_SELECTOR_NOTHING_SELECTED);

    currentHeadsetImage.setImages (false, true, true, picture, 1.0f, juce::Colours::transparentBlack, picture, 1.0f,
                                   juce::Colours::transparentBlack, picture, 1.0f, juce::Colours::transparentBlack);
    currentHeadsetLabel.setText (name, juce::dontSendNotification);
}

void HomeViewCon::showHeadsetPicture (const juce::Image& picture, const juce::String& name)
{
    currentHeadsetImage.setImages (false, true, true, picture, 1.0f, juce::Colour (0x00ffffff), picture, 0.8f,
                                   juce::Colour (0x33555555), picture, 0.8f, juce::Colour (0x331c1c1c), 0.0f);
    currentHeadsetLabel.setText (name, juce::dontSendNotification);
    resized();
    repaint();
}

void HomeViewCon::applyChosenHeadset (const juce::String& key)
{
    tree.setProperty (K::CurrentHeadset, key, nullptr);
    setCurrentUserHeadphoneEq (tree, key);

    juce::String name;

    if (key.length() < 3)
        name = localise (Keys::HV_CURRENT_HEADSET_SELECTOR_NOTHING_SELECTED);

    auto picture = getDefaultHeadsetImage();

    // With several records of one uid the last one wins.
    for (const auto& record : getHeadsetDatabase().headsets)
    {
        if (juce::String (record.uid.value) != key)
            continue;

        if (record.pictureData.getSize() > 0)
            if (const auto image
                = juce::ImageFileFormat::loadFrom (record.pictureData.getData(), record.pictureData.getSize());
                image.isValid())
                picture = image;

        if (const auto recordName = juce::String (record.name.value); recordName.isNotEmpty())
            name = recordName;
    }

    showHeadsetPicture (picture, name);
}

void HomeViewCon::reactToCurrentHeadset()
{
    if (getHeadsetDatabase().profiles.empty())
    {
        const auto key = tree.getProperty (K::CurrentHeadset).toString();
        headsetMenu->selectHeadset (key);
        applyChosenHeadset (key);
        headsetAlertIcon.setVisible (key.length() < 3);
        return;
    }

    currentHeadsetSelector.setSelectedId (intOf (tree, K::CurrentHeadset), juce::dontSendNotification);
    applyHeadsetSelection();
}

void HomeViewCon::applyHeadsetForOutput (const juce::String& deviceName)
{
    if (getHeadsetDatabase().profiles.empty())
    {
        // Detection finds the headset's uid, which is what CurrentHeadset holds.
        if (const auto uid = findHeadsetNameForDevice (deviceName); uid.isNotEmpty())
        {
            tree.setProperty (K::CurrentHeadset, uid, nullptr);
            headsetMenu->selectHeadset (uid);
        }

        juce::MessageManager::callAsync (
            [safe = self]
            {
                if (auto* view = safe.getComponent())
                {
                    view->updateLocalisedTexts();
                    view->resized();
                    view->repaint();
                }
            });
        return;
    }

    if (const auto index = findHeadsetIndexForDevice (deviceName); index > 0)
    {
        tree.setProperty (K::CurrentHeadset, index, nullptr);
        currentHeadsetSelector.setSelectedId (index, juce::sendNotificationAsync);
    }
}

void HomeViewCon::reactToOutputDevices()
{
    currentOutputSelector.clear (juce::dontSendNotification);
    juce::String matched;

    if (const auto* devices = tree.getProperty (K::OutputDevices).getArray())
    {
        for (int i = 0; i < devices->size(); ++i)
        {
            const auto name = devices->getReference (i).toString();

            if (name.isEmpty())
                continue;

            currentOutputSelector.addItem (name, i + 1);

            if (matched.isEmpty()
                && (findHeadsetNameForDevice (name).isNotEmpty() || findHeadsetIndexForDevice (name) > 0))
                matched = name;
        }
    }

    currentOutputSelector.setText (tree.getProperty (K::CurrentOutput).toString(), juce::dontSendNotification);

    if (matched.isEmpty())
        return;

    juce::MessageManager::callAsync (
        [safe = self, matched]
        {
            if (auto* view = safe.getComponent())
                view->tree.setProperty (K::CurrentOutput, matched, nullptr);
        });
    applyHeadsetForOutput (matched);
}

void HomeViewCon::reactToCurrentOutput()
{
    const auto name = tree.getProperty (K::CurrentOutput).toString();
    currentOutputSelector.setText (name, juce::dontSendNotification);
    applyHeadsetForOutput (name);
}

void HomeViewCon::reactToUsers()
{
    const auto* users = tree.getProperty (K::UserArray).getArray();

    if (users == nullptr)
        return;

    const auto current = intOf (tree, K::CurrentUser);
    currentUserSelector.clear (juce::sendNotificationAsync);

    for (int i = 0; i < users->size(); ++i)
    {
        const auto id = users->getReference (i).getProperty (K::user_id, {}).toString();

        if (i == current)
            currentUserLabel.setText (id, juce::dontSendNotification);

        if (id.isNotEmpty())
            currentUserSelector.addItem (id, i + 1);
    }

    currentUserSelector.setSelectedId (current + 1, juce::dontSendNotification);
    updateModeButtons();
    updateWheelRings();
}

void HomeViewCon::onUserChosen()
{
    const auto chosen = currentUserSelector.getSelectedId() - 1;

    if (chosen < 0)
        return;

    switchCurrentUser (tree, chosen);
    services.invokeCommand (CommandIds::ApplyCurrentUserSettings);
    valueTreePropertyChanged (tree, K::GameModeSonar);
    visibilityChanged();
}

void HomeViewCon::openHeadsetMenu()
{
    headsetMenu->setVisible (true);
    headsetMenu->toFront (true);
    headsetMenu->searchBarEditor.clear();
    headsetMenu->selectHeadset (tree.getProperty (K::CurrentHeadset).toString());
}

void HomeViewCon::headphoneMenuClosed()
{
    headsetMenu->setVisible (false);
}

void HomeViewCon::headphoneChosen (const juce::String& uid)
{
    applyChosenHeadset (uid);
}

void HomeViewCon::headsetListChanged()
{
    juce::MessageManager::callAsync (
        [safe = self]
        {
            if (auto* view = safe.getComponent())
            {
                view->valueTreePropertyChanged (view->tree, K::OutputDevices);
                view->updateLocalisedTexts();
            }
        });
}

//==============================================================================
void HomeViewCon::loadOverrideHrtf()
{
    const auto file = hrtfFileChooser.getCurrentFile();
    const auto path = file.getFullPathName();

    if (path.isEmpty() || ! file.exists())
        return;

    tree.setProperty (K::TEMP_HRTFOverride, path, nullptr);
    services.refreshHrtf (path, {});
    updateModeButtons();
    loadOverrideHRTFbutton.setAlpha (1.0f);
    loadUserHRTFbutton.setAlpha (0.5f);
}

void HomeViewCon::loadUserHrtf()
{
    tree.setProperty (K::TEMP_HRTFOverride, juce::String(), nullptr);

    const auto* record = getCurrentUserRecord (tree);

    if (record == nullptr)
        return;

    const bool generic = record->getProperty (K::using_generic_hrtf);
    const auto* list = record->getProperty (generic ? K::generic_hrtfs : K::hrtfs).getArray();
    const int index = record->getProperty (K::curr_hrtf);

    if (list == nullptr || ! juce::isPositiveAndBelow (index, list->size()))
        return;

    services.refreshHrtf (list->getReference (index).getProperty (K::hrtf_id, {}).toString(), {});
    services.invokeCommand (CommandIds::ApplyCurrentUserSettings);
    loadUserHRTFbutton.setAlpha (1.0f);
    loadOverrideHRTFbutton.setAlpha (0.5f);
}

//==============================================================================
void HomeViewCon::watchVolume (Readout r)
{
    auto& watcher = r == Readout::volume ? virtualDeviceWatcher : outputWatcher;
    const auto id = tree.getProperty (r == Readout::volume ? K::TEMP_VACoutputID : K::TEMP_currOutputID).toString();

    if (watcher != nullptr)
        watcher->removeAllChangeListeners();

    watcher.reset();

    if (services.watchEndpoint)
    {
        watcher = services.watchEndpoint (id);

        if (watcher != nullptr)
            watcher->addChangeListener (this);
    }

    changeListenerCallback (watcher.get());
}

void HomeViewCon::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Before any watcher exists, the start-up refresh asks with no source:
    // that stands for the virtual device.
    const bool isVirtual = source == virtualDeviceWatcher.get() || source == nullptr;
    const bool isOutput = source != nullptr && source == outputWatcher.get();

    if (! isVirtual && ! isOutput)
        return;

    const auto r = isVirtual ? Readout::volume : Readout::output;

    if (auto& endpoint = endpointOf (r); endpoint.getGain)
        if (const auto gain = endpoint.getGain (tree))
            sliderOf (r).setValue (*gain * 100.0, juce::dontSendNotification);

    updateReadout (r);
}

void HomeViewCon::updateReadout (Readout r)
{
    auto& endpoint = endpointOf (r);
    const bool muted = endpoint.isMuted && endpoint.isMuted (tree);
    labelOf (r).setText (muted ? juce::String ("X") : juce::String (sliderOf (r).getValue()),
                         juce::dontSendNotification);
}

bool HomeViewCon::setEndpointLevel (Readout r, int percent)
{
    auto& endpoint = endpointOf (r);
    const bool gainSet = endpoint.setGain && endpoint.setGain (tree, (float) percent / 100.0f);
    const bool muteSet = endpoint.setMuted && endpoint.setMuted (tree, percent == 0);
    return gainSet && muteSet;
}

void HomeViewCon::readoutMouseDown (Readout r)
{
    auto& endpoint = endpointOf (r);

    if (endpoint.getGain)
        percentOf (r) = (int) (endpoint.getGain (tree).value_or (0.0f) * 100.0f);
}

void HomeViewCon::readoutDrag (Readout r, int dragDistanceY, const juce::ModifierKeys& mods)
{
    if (mods.getRawFlags() != juce::ModifierKeys::leftButtonModifier)
        return;

    // Measured from the value at mouse down: upward raises the level.
    setEndpointLevel (r, juce::jlimit (0, 100, percentOf (r) - dragDistanceY));
}

void HomeViewCon::readoutMouseUp (Readout r, const juce::ModifierKeys& mods)
{
    if (mods.getRawFlags() != juce::ModifierKeys::rightButtonModifier)
        return;

    auto& endpoint = endpointOf (r);

    if (endpoint.isMuted && endpoint.setMuted)
        endpoint.setMuted (tree, ! endpoint.isMuted (tree));
}

void HomeViewCon::readoutDoubleClick (Readout r, const juce::ModifierKeys& mods)
{
    if (mods.getRawFlags() != juce::ModifierKeys::leftButtonModifier)
        return;

    auto& endpoint = endpointOf (r);

    if (endpoint.isMuted && endpoint.setMuted && endpoint.isMuted (tree))
        endpoint.setMuted (tree, false);
}

void HomeViewCon::readoutTyped (Readout r, const juce::String& text)
{
    if (text == "X")
        return;

    // Only a whole number is a level: anything else puts the readout back.
    const auto trimmed = text.trim();

    const auto digits = trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;

    if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
    {
        updateReadout (r);
        return;
    }

    const auto value = (int) juce::jlimit<juce::int64> (0, 100, trimmed.getLargeIntValue());
    labelOf (r).setText (juce::String (value), juce::dontSendNotification);
    setEndpointLevel (r, value);
}

//==============================================================================
int HomeViewCon::getOpenTourStep() noexcept
{
    for (int step = firstTourStep; step <= lastTourStep; ++step)
        if (getTourDialog (step)->isVisible())
            return step;

    return 0;
}

void HomeViewCon::showTourStep (int step)
{
    auto* box = getTourDialog (step);
    auto* highlighter = getTourHighlighter (step);

    if (box == nullptr)
        return;

    hazeOverlay.setVisible (true);
    box->setVisible (true);

    if (highlighter != nullptr)
        highlighter->setVisible (true);

    // What each step raises, in order: the haze, then the step's parts and
    // the controls it points at, which stay usable above the haze.
    std::vector<juce::Component*> raised { &hazeOverlay };

    switch (step)
    {
        case 1:
            raised.insert (raised.end(),
                           { &currentHeadsetSelector, &currentHeadsetLabel, &currentHeadsetImage, box, highlighter });
            break;
        case 2:
            raised.insert (raised.end(),
                           { box, highlighter, &modeCloseCombatButton, &modeAmbiroButton, &modeAwakenButton });
            break;
        case 3:
            raised.insert (raised.end(), { highlighter, box, &sonarTextButton });
            break;
        case 4:
            raised.insert (raised.end(), { highlighter, box, &headTrackingButton });
            break;
        case 7:
            raised.insert (raised.end(), { highlighter, box, &personalizeButton });
            break;
        default:
            raised.push_back (box);
            break;
    }

    for (auto* c : raised)
        c->toFront (false);
}

void HomeViewCon::hideTourStep (int step)
{
    if (auto* box = getTourDialog (step))
        box->setVisible (false);

    if (auto* highlighter = getTourHighlighter (step))
        highlighter->setVisible (false);
}

void HomeViewCon::hideTour()
{
    for (int step = firstTourStep; step <= lastTourStep; ++step)
        hideTourStep (step);

    hazeOverlay.setVisible (false);
}

void HomeViewCon::reactToHomeTour()
{
    const bool on = boolOf (tree, K::ShowHomeViewTutorial);
    const bool wasShowing = hazeOverlay.isVisible();

    for (int step = 2; step <= lastTourStep; ++step)
        hideTourStep (step);

    if (on)
    {
        showTourStep (1);
        return;
    }

    hideTourStep (1);
    hazeOverlay.setVisible (false);

    // The finished tour is stored, so that it does not come back at the next start.
    if (wasShowing)
        services.invokeCommand (CommandIds::SaveLocalUserData);
}

void HomeViewCon::reactToHeadTrackingTour()
{
    if (boolOf (tree, K::ShowHomeViewTutorial))
        return;

    if (boolOf (tree, K::ShowHeadTrackingTutorial))
    {
        showTourStep (4);
        return;
    }

    // Whichever of its steps is open closes, not only the first.
    hideTour();
}

void HomeViewCon::advanceTour (int fromStep)
{
    hideTourStep (fromStep);

    if (fromStep == 4 && services.reapplyHeadTracking)
        services.reapplyHeadTracking (tree);

    const bool generic = boolOf (tree, K::UsingGenericHRTF);
    const bool headTrackingTour = boolOf (tree, K::ShowHeadTrackingTutorial);

    if (fromStep < 6 || (fromStep == 6 && generic && ! headTrackingTour))
    {
        showTourStep (fromStep + 1);
        return;
    }

    endTour();
}

void HomeViewCon::endTour()
{
    handOverPendingNotification();

    // The keys' reactions close the steps and store the finished tour; the
    // last call closes whatever they left, when a key was false already.
    tree.setProperty (K::ShowHomeViewTutorial, false, nullptr);
    tree.setProperty (K::ShowHeadTrackingTutorial, false, nullptr);
    hideTour();
}

void HomeViewCon::handOverPendingNotification()
{
    // A notice that showed during the tour stays until it is served.
    if (pendingNotification)
    {
        notificationDialogBox.setVisible (true);
        notificationDialogBox.toFront (false);
    }

    pendingNotification = false;
}

void HomeViewCon::reactToNotificationId()
{
    if (tree.getProperty (K::NotificationID).toString().isEmpty() || intOf (tree, K::TEMP_inAppMessageQueued) >= 1)
        return;

    tree.setProperty (K::NotificationServed, false, nullptr);

    juce::MessageManager::callAsync (
        [safe = self]
        {
            auto* view = safe.getComponent();

            if (view == nullptr)
                return;

            auto [title, message] = view->services.getNotification ? view->services.getNotification()
                                                                   : std::pair<juce::String, juce::String>();
            view->notificationDialogBox.setText (message, title.isNotEmpty() ? title : juce::String ("Update"));

            // The tour's first steps and its last keep the notice back until it ends.
            for (auto* box : { &view->headsetDialogBox, &view->modesDialogBox, &view->sonarDialogBox,
                               &view->personalizeDialogBox, &view->headTrackingDialogBox })
                if (box->isVisible())
                {
                    view->pendingNotification = true;
                    return;
                }

            view->notificationDialogBox.setVisible (true);
            view->notificationDialogBox.toFront (false);
        });
}

void HomeViewCon::dismissNotification()
{
    notificationDialogBox.setVisible (false);
    tree.setProperty (K::NotificationServed, true, nullptr);
}

void HomeViewCon::reactToInAppMessages()
{
    inAppMessageComponent.setVisible (false);

    if (intOf (tree, K::TEMP_inAppMessageQueued) < 1)
    {
        // A notification held back by the messages may show now.
        valueTreePropertyChanged (tree, K::NotificationID);
    }
    else
    {
        const auto message = getInAppMessageQueue().peek().value_or (InAppMessage {});

        inAppMessageComponent.setName (message.name);
        inAppMessageComponent.setTopText (message.headerTextBefore);
        inAppMessageComponent.setBottomText (message.headerTextAfter);
        inAppMessageComponent.setPromoCode (message.discountCode);
        inAppMessageComponent.setButtonText (message.ctaText);

        inAppMessageComponent.button.onClick = [safe = self, message]
        {
            juce::MessageManager::callAsync (
                [safe, message]
                {
                    if (auto* view = safe.getComponent())
                        view->openInAppMessageLink (message);
                });
        };

        inAppMessageComponent.closeButton.onClick = [safe = self]
        {
            juce::MessageManager::callAsync (
                [safe]
                {
                    if (auto* view = safe.getComponent())
                    {
                        view->inAppMessageComponent.setVisible (false);
                        takeNextInAppMessage (view->tree);
                    }
                });
        };

        refreshInAppMessage();
        inAppMessageComponent.resized();
        inAppMessageComponent.repaint();
        inAppMessageComponent.setVisible (true);
    }

    updateLocalisedTexts();
    resized();
    repaint();
}

juce::String HomeViewCon::withQueryParameter (const juce::String& address, const juce::String& name,
                                              const juce::String& value)
{
    // Before any fragment, and the first parameter after a "?".
    const auto fragmentAt = address.indexOfChar ('#');
    const auto base = fragmentAt >= 0 ? address.substring (0, fragmentAt) : address;
    const auto fragment = fragmentAt >= 0 ? address.substring (fragmentAt) : juce::String();
    const auto separator = ! base.containsChar ('?') ? "?" : (base.endsWithChar ('?') || base.endsWithChar ('&') ? "" : "&");

    return base + separator + name + "=" + juce::URL::addEscapeChars (value, true) + fragment;
}

juce::String HomeViewCon::buildInAppMessageLink (const InAppMessage& message, const juce::String& userId,
                                                 bool allowInsecureLoopback)
{
    // The link comes from the web service: only a web page may be opened,
    // never a local file or another program's scheme, by the web client's rule.
    if (! isAllowedWebAddress (message.ctaLink, allowInsecureLoopback))
        return {};

    auto address = message.ctaLink;

    if (userId.isNotEmpty())
        address = withQueryParameter (address, "email", userId);

    if (message.discountCode.isNotEmpty())
        address = withQueryParameter (address, "discount", message.discountCode);

    return address;
}

void HomeViewCon::openInAppMessageLink (const InAppMessage& message)
{
    const auto* record = getCurrentUserRecord (tree);
    const auto address = buildInAppMessageLink (message,
                                                record != nullptr ? record->getProperty (K::user_id).toString()
                                                                  : juce::String(),
                                                getWebServiceSettings().allowInsecureLoopback);

    if (address.isEmpty())
        return;

    if (services.hasStoreView && services.hasStoreView())
    {
        tree.setProperty (K::TEMP_webViewUrl, address, nullptr);
        changeViewState (tree, webStoreView);
        return;
    }

    // The address goes on exactly as built: re-parsing it could change what opens.
    if (services.openUrl)
        services.openUrl (address);
}

} // namespace ambiro
