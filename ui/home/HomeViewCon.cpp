#include "ui/home/HomeViewCon.h"
#include "ui/home/HomeStateValues.h"

#include "audio/engine/AudioComponent.h"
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

using namespace homestate;

namespace
{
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

} // namespace ambiro
