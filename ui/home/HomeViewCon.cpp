/*
 * Turns changes in the shared state tree into updates of the home screen's controls, and clicks
 * into tree writes or commands. A changed property reaches valueTreePropertyChanged, is passed to
 * the message thread if needed, and is looked up in the reactions table that the constructor
 * fills. The reactions read the tree again instead of being handed a value, and some write further
 * keys, whose reactions then run nested, before that write returns. Work on outputs, headsets,
 * users, the tour and messages goes to helper objects, which the short methods at the end forward
 * to.
 */
#include "ui/home/HomeViewCon.h"

#include "core/Commands.h"
#include "core/CurrentHeadset.h"
#include "core/ListeningModes.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserRecords.h"
#include "core/SurroundLayout.h"
#include "core/ViewId.h"
#include "ui/home/HomeStateValues.h"

#include <array>
#include <cstring>

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;

using namespace homestate;

HomeViewCon::HomeViewCon (juce::ValueTree stateTree, Services servicesToUse)
    : HomeView (std::move (stateTree)), services (std::move (servicesToUse))
{
    // The reactions are registered before the view starts listening, so the first change that
    // arrives already finds its handlers.
    addScreenReactions();
    addHelperReactions();
    tree.addListener (this);
    wireControls();
}

HomeViewCon::~HomeViewCon()
{
    // The tree can outlive this view, so the listener has to be taken off before the members it
    // uses are destroyed.
    tree.removeListener (this);
}

//==============================================================================
void HomeViewCon::refreshFromStateTree()
{
    changeListenerCallback (nullptr);
    readouts.refreshWheelStart();
    setUpModeRadioGroup();
    // Called by hand because the visibility itself need not have changed; the part that depends on
    // being shown must still run against the present tree.
    visibilityChanged();

    // Replays the keys as if each had just changed, because values already in the tree before the
    // view began to listen caused no callback. On the message thread the reactions run one after
    // another in this order.
    for (const auto* key :
         { &K::AmbiroLevel, &K::DoConvolution, &K::DoHeadTracking, &K::TEMP_HasHTDependencies, &K::OutputDevices,
           &K::CurrentOutput, &K::UserArray, &K::SurroundType, &K::DriverUpdateMessage, &K::AmbiroUpdateMessage,
           &K::CurrentHeadset, &K::TEMP_MaxDistance, &K::ShowHomeViewTutorial, &K::ShowHeadTrackingTutorial,
           &K::CurrentHRTF, &K::UsingGenericHRTF, &K::EnableSonar, &K::TEMP_VACoutputID, &K::TEMP_currOutputID })
        valueTreePropertyChanged (tree, *key);
}

void HomeViewCon::visibilityChanged()
{
    // Cleared on showing as well as on hiding: reactToChannelLevels ignores levels while the
    // screen is hidden, so the wheel would otherwise return with those from before it was left.
    directionWheel.clearLevels();
    directionWheel.setVisible (isVisible());

    // The webcam step's animation follows its own box only: a screen left
    // during that step must not keep it playing out of sight.
    webcamSetupDialogBox.animation.setPlaying (isVisible() && webcamSetupDialogBox.isVisible());

    // Everything above must also run when the screen is being hidden; the refresh below is only
    // worth doing when it is shown.
    if (! isVisible())
        return;

    // Some reactions give up while the screen is hidden. Replaying TEMP_AudioComponentIsSetUp here
    // picks up an audio engine that became ready during that time.
    for (const auto* key : { &K::CurrentHeadset, &K::SurroundType, &K::TEMP_AudioComponentIsSetUp, &K::AmbiroLevel })
        valueTreePropertyChanged (tree, *key);

    setUpModeRadioGroup();
    updateModeButtons();
    updateGenericHrtfDayCounter();
}

void HomeViewCon::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& key)
{
    // Listeners are also told about changes in child nodes. The comparison is by node identity,
    // not by content, so a key of the same name in a child does not set off a screen reaction.
    if (changed != tree)
        return;

    // The tree's listeners run on the writer's thread; every reaction here
    // changes components or writes the tree, which belong to the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Only the key travels, not its value: the reaction reads whatever the tree holds when the
        // message is handled. Two quick writes from another thread can therefore run it twice with
        // the later value. If the view is gone by then, the message does nothing.
        juce::MessageManager::callAsync (
            [safe = self, key]
            {
                if (auto* view = safe.getComponent())
                    view->valueTreePropertyChanged (view->tree, key);
            });
        return;
    }

    reactions.react (key);
}

//==============================================================================
void HomeViewCon::addScreenReactions()
{
    // Registers the reactions whose work is done by this view itself. One entry may serve several
    // keys, and the lambdas capture the view directly, so they must not be run after it is
    // destroyed.
    reactions.add ({ K::AmbiroLevel }, [this] (auto&) { updateWheelRings(); });
    reactions.add ({ K::GameModeSonar }, [this] (auto&) { reactToGameModeSonar(); });
    reactions.add ({ K::DoConvolution }, [this] (auto&) { reactToSpatialAudio(); });
    reactions.add ({ K::NoNetwork }, [this] (auto&) { updateLocalisedTexts(); });
    reactions.add ({ K::SurroundType }, [this] (auto&) { reactToSurroundType(); });
    reactions.add ({ K::DriverUpdateMessage, K::AmbiroUpdateMessage, K::TEMP_ambiroUpdateInProgress },
                   [this] (auto&) { reactToUpdateAlert(); });
    reactions.add ({ K::TEMP_DriverUpdateRequired },
                   [this] (auto&)
                   {
                       // Only a true value changes the view; clearing the flag does not bring the
                       // home screen back.
                       if (boolOf (tree, K::TEMP_DriverUpdateRequired))
                           changeViewState (tree, autoUpdateView);
                   });
    reactions.add ({ K::TEMP_BypassVisualizerSensitivity },
                   [this] (auto&) { directionWheel.rawLevels = boolOf (tree, K::TEMP_BypassVisualizerSensitivity); });
    reactions.add ({ K::TEMP_ChannelLevels }, [this] (auto&) { reactToChannelLevels(); });
    reactions.add ({ K::TEMP_TestPlaying },
                   [this] (auto&) {
                       // Shows the playing state without a notification, so that following the
                       // tree is not taken for a click on the button.
                       testSoundButton.setToggleState (boolOf (tree, K::TEMP_TestPlaying), juce::dontSendNotification);
                   });
    reactions.add ({ K::TEMP_MaxDistance }, [this] (auto&) { reactToMaxDistance(); });
    reactions.add ({ K::TEMP_AudioComponentIsSetUp }, [this] (auto&) { reactToAudioComponentSetUp(); });
    reactions.add ({ K::TEMP_HRTFhasNFIR, K::TEMP_HRTFhasCFIR }, [this] (auto&) { reactToHrtfSets(); });
    reactions.add ({ K::UsingGenericHRTF }, [this] (auto&) { reactToGenericHrtf(); });
    reactions.add ({ K::EnableSonar }, [this] (auto&) { reactToSonarEnabled(); });
    reactions.add ({ K::TEMP_CurrentUserStatus },
                   [this] (auto&)
                   {
                       // Status 5 is the one onActivateClicked refuses. Writing the key, instead
                       // of touching the switch, lets reactToSpatialAudio bring the switch, mode
                       // buttons and headset controls into line.
                       if (intOf (tree, K::TEMP_CurrentUserStatus) == 5)
                           tree.setProperty (K::DoConvolution, false, nullptr);
                   });
}

// Registers the keys whose work belongs to the helper objects; the lambdas here only pass the
// change on.
void HomeViewCon::addHelperReactions()
{
    reactions.add ({ K::DoHeadTracking, K::TEMP_HTImageStreamValid },
                   [this] (auto&) { headTrackingToggle.reactToHeadTracking(); });
    reactions.add ({ K::TEMP_HasHTDependencies },
                   [this] (auto&)
                   {
                       // Runs the head tracking reaction directly, since DoHeadTracking itself has
                       // not changed and writing the same value again would notify nobody.
                       if (boolOf (tree, K::TEMP_HasHTDependencies))
                           valueTreePropertyChanged (tree, K::DoHeadTracking);
                   });
    reactions.add ({ K::OutputDevices }, [this] (auto&) { outputList.reactToOutputDevices(); });
    reactions.add ({ K::CurrentOutput }, [this] (auto&) { outputList.reactToCurrentOutput(); });
    reactions.add ({ K::CurrentUser, K::UserArray, K::TEMP_RefreshUserData }, [this] (auto&) { users.reactToUsers(); });
    reactions.add ({ K::CurrentHeadset }, [this] (auto&) { headsets.current().showCurrent(); });
    reactions.add ({ K::TEMP_currOutputID }, [this] (auto&) { readouts.watch (Readout::output); });
    reactions.add ({ K::TEMP_VACoutputID }, [this] (auto&) { readouts.watch (Readout::volume); });
    reactions.add ({ K::ShowHomeViewTutorial }, [this] (auto&) { tour.reactToHomeTour(); });
    reactions.add ({ K::ShowHeadTrackingTutorial }, [this] (auto&) { tour.reactToHeadTrackingTour(); });
    reactions.add ({ K::NotificationID }, [this] (auto&) { notifications.reactToNotificationId(); });
    reactions.add ({ K::TEMP_inAppMessageQueued }, [this] (auto&) { inAppMessages.reactToQueue(); });
}

void HomeViewCon::reactToHrtfSets()
{
    // Posted, not done at once: when a writer sets both HRTF flags within one message, the buttons
    // are evaluated after both are in the tree, not between the two writes.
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

void HomeViewCon::reactToSonarEnabled()
{
    const bool enabled = boolOf (tree, K::EnableSonar);
    sonarTextButton.setEnabled (enabled);
    sonarTextButton.setAlpha (enabled ? 1.0f : 0.4f);
}

//==============================================================================
void HomeViewCon::onActivateClicked()
{
    // The user's HRTF must be fetched again and the allowance is used up.
    if (intOf (tree, K::TEMP_CurrentUserStatus) == 5)
    {
        // The click has already flipped the switch, so it is put back to off, without a
        // notification that could start another round.
        activateButton.setToggleState (false, juce::dontSendNotification);
        services.invokeCommand (CommandIds::AlertNeedPullAndPullsExhausted);
        return;
    }

    // Keeps the choice in the user's record too. Without a current record this is skipped, and the
    // command below is still sent.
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
        // Restores head tracking from the user's record. The off branch below writes only the tree
        // key, leaving the stored choice to be read here the next time spatial audio is turned on.
        tree.setProperty (K::DoHeadTracking, static_cast<bool> (getCurrentUserProperty (tree, K::do_head_tracking)),
                          nullptr);
        // setProperty notifies nobody when the value is unchanged, so the reaction is called
        // explicitly. When the value did change, it runs a second time.
        valueTreePropertyChanged (tree, K::DoHeadTracking);
        currentHeadsetImage.setEnabled (true);
        headsetAlertIcon.setEnabled (true);
        applyChosenHeadset (readCurrentHeadset (tree).uid);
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
    // Sets all three buttons, so exactly one is lit for a mode from 0 to 2. For mode 1 the states
    // become off, on, off; a mode outside that range would leave them all off.
    for (int m = 0; m < 3; ++m)
        getModeButton (m).setToggleState (m == mode, juce::dontSendNotification);
}

void HomeViewCon::onModeClicked (int mode)
{
    // The previous mode goes to GameModeSonar, the new one to GameMode.
    tree.setProperty (K::GameModeSonar, tree.getProperty (K::GameMode, 0), nullptr);
    // The new mode must be written after GameModeSonar. Going from mode 0 to 2, a changed
    // GameModeSonar runs reactToGameModeSonar at once, which puts 0 into GameMode and lights
    // button 0; only then does 2 replace it here and light its own button below.
    setTreeAndUserProperty (tree, K::GameMode, K::game_mode, mode);
    // The reaction tables above have no entry for GameMode, so the wheel and the buttons are
    // updated by hand after the write.
    updateWheelRings();
    showModeButton (mode);
}

void HomeViewCon::reactToGameModeSonar()
{
    const auto mode = intOf (tree, K::GameModeSonar);

    // A value outside 0 to 2, such as -1 or 3, leaves the mode and its buttons as they are; only
    // the rings are worked out again.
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
        // Repeating this set-up is harmless to the group: the same ID and toggling flag are simply
        // set again. The shared ID makes a click on one button turn the other two off.
        getModeButton (m).setRadioGroupId (modeRadioGroup, juce::dontSendNotification);
        getModeButton (m).setClickingTogglesState (true);
    }

    if (const auto mode = intOf (tree, K::GameMode); mode >= 0 && mode <= 2)
        getModeButton (mode).setToggleState (true, juce::dontSendNotification);
}

// Brings everything that depends on spatial audio and on the loaded HRTF sets into line. It reads
// the tree afresh and takes no arguments, so it can be called after any change to those keys.
void HomeViewCon::updateModeButtons()
{
    const bool active = boolOf (tree, K::DoConvolution);
    const bool hasExtraSet = boolOf (tree, K::TEMP_HRTFhasCFIR);
    const bool hasNearSet = boolOf (tree, K::TEMP_HRTFhasNFIR);

    const auto setMode = [&] (juce::Button& button, int mode, const juce::String& tooltip)
    {
        // A mode needs both spatial audio and its own availability. While spatial audio is off the
        // general hint replaces the tooltip, even for a mode that would be available.
        const bool on = active && isListeningModeAvailable (tree, mode);
        button.setEnabled (on);
        button.setAlpha (on ? 1.0f : 0.15f);
        button.setTooltip (active ? tooltip : modeButtonHint);
    };

    setMode (modeAwakenButton, ListeningModes::awaken, localise (Keys::HV_MODE_AWAKEN_BUTTON_TOOLTIP));
    // The set flags only choose the wording of the tooltip; whether the button can be used is
    // decided by isListeningModeAvailable in setMode.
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

    // These are only faded. Their enabled state is not touched here; for headsetAlertIcon it is
    // set in reactToSpatialAudio.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &surroundConfigLabel, &headsetAlertIcon,
                                                                        &headsetLabel, &currentHeadsetLabel })
        c->setAlpha (alpha);

    // Keeps the alert icon in front of the headset image, so that where they overlap the icon is
    // drawn on top and gets the mouse first.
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
    const char* key = channels == stereoLayout       ? Keys::HV_STR_CONFIG_STEREOPLUS
                      : channels == surround51Layout ? Keys::HV_STR_CONFIG_5D1
                      : channels == surround71Layout ? Keys::HV_STR_CONFIG_7D1
                                                     : nullptr;

    // An unlisted channel count changes nothing: the label, the tooltips and the wheel keep the
    // previous layout. An empty translation below has the same effect.
    if (key == nullptr)
        return;

    const auto text = localise (key);

    if (text.isEmpty())
        return;

    const auto tooltip = localise (Keys::HV_STR_DIRECTIONWHEEL_TOOLTIP_BASE);
    surroundConfigLabel.setText (text, juce::dontSendNotification);
    surroundConfigLabel.setTooltip (tooltip);
    surroundConfigButton.setTooltip (tooltip);
    // With a maximum distance of 5 and a level of 2 this is ring 8; a level of -2 gives ring 4.
    // Unlike the speaker ring in updateWheelRings, a negative level counts here.
    directionWheel.highlightedRing = intOf (tree, K::TEMP_MaxDistance) + intOf (tree, K::AmbiroLevel) + 1;
    directionWheel.setChannelLayout (channels, true);
    updateWheelRings();
}

void HomeViewCon::reactToMaxDistance()
{
    // An HRTF without distance steps keeps the skin's rings.
    if (const auto steps = intOf (tree, K::TEMP_MaxDistance); steps > 0)
    {
        // Two rings for each distance step, so 5 steps give 10 rings. The wheel's bounds stay the
        // same and JUCE would not call resized() by itself, hence the direct call.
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

    // The glow belongs to one mode only and grows by two rings per level: level 0 gives 4 rings
    // and level 3 gives 10. In the other modes it is 0.
    directionWheel.glowRingCount = mode == ListeningModes::ambiro ? 2 * level + 4 : 0;
    // Negative levels count as 0, so the speakers never come closer than distance + 1. With a
    // distance of 5, level 2 puts them on ring 8 and level -2 on ring 6.
    directionWheel.layoutSpeakers (distance + juce::jmax (level, 0) + 1);
    directionWheel.repaint();
}

void HomeViewCon::reactToChannelLevels()
{
    if (! isVisible())
        return;

    // The isMuted callback is optional; without it the device counts as not muted.
    const auto muted = services.virtualDevice.isMuted && services.virtualDevice.isMuted (tree);
    const auto* block = tree.getProperty (K::TEMP_ChannelLevels).getBinaryData();

    // The copy below always reads eight floats, so a shorter block must be turned away first. The
    // pointer is null when the property is absent or holds something other than binary data.
    if (! boolOf (tree, K::DoConvolution) || muted || block == nullptr || block->getSize() < 8 * sizeof (float))
    {
        directionWheel.clearLevels();
        return;
    }

    std::array<float, 8> levels {};
    // The block is raw bytes, so the floats are copied out instead of being read through a cast
    // pointer. Anything after the first eight is ignored.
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
    // Showing or hiding personalizeButton does not change this view's size, so the layout has to
    // be run by hand.
    resized();
    repaint();
}

void HomeViewCon::updateGenericHrtfDayCounter()
{
    if (! boolOf (tree, K::UsingGenericHRTF))
        return;

    const int stamp = getCurrentUserProperty (tree, K::generic_hrtf_day_stamp);
    const int counter = getCurrentUserProperty (tree, K::generic_hrtf_day_counter);

    // A value of -1 in either property means there is nothing to count from, and the stored
    // counter is left alone.
    if (stamp == -1 || counter == -1)
        return;

    const auto today = services.getDayOfYear ? services.getDayOfYear() : 0;
    // Days since the stamp, carried over the turn of the year: stamp 360 and today 5 give 5 - 360
    // + 365 = 10. On the day of the stamp the result is 0.
    const auto days = today - stamp + (today < stamp ? 365 : 0);

    // The counter only ever grows here.
    if (counter < days)
        setTreeAndUserProperty (tree, K::GenericHRTFdayCounter, K::generic_hrtf_day_counter, days);
}

//==============================================================================
void HomeViewCon::reactToUpdateAlert()
{
    // A driver message lights the dot by itself. The program's own update message counts only
    // while that update is not already in progress.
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

    // Set before the tree is written, because the write runs listeners at once and a nested call
    // must already find the flag set.
    virtualDeviceEnabledOnce = true;
    tree.setProperty (K::TEMP_ShouldEnableVAC, true, nullptr);
}

//==============================================================================
// The helpers' work, under the names the screen has always offered.
void HomeViewCon::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    readouts.changeListenerCallback (source);
}
void HomeViewCon::readoutMouseDown (Readout r)
{
    readouts.mouseDown (r);
}
void HomeViewCon::readoutDrag (Readout r, int dy, const juce::ModifierKeys& mods)
{
    readouts.drag (r, dy, mods);
}
void HomeViewCon::readoutMouseUp (Readout r, const juce::ModifierKeys& mods)
{
    readouts.mouseUp (r, mods);
}
void HomeViewCon::readoutDoubleClick (Readout r, const juce::ModifierKeys& mods)
{
    readouts.doubleClick (r, mods);
}
void HomeViewCon::readoutTyped (Readout r, const juce::String& text)
{
    readouts.typed (r, text);
}

// Asks headsets.current() at each call, as following an output does; applying a given key and
// opening the chooser go straight to headsets.records.
void HomeViewCon::applyHeadsetSelection()
{
    headsets.current().applySelection();
}
void HomeViewCon::applyChosenHeadset (const juce::String& key)
{
    headsets.records.applyChosen (key);
}
void HomeViewCon::applyHeadsetForOutput (const juce::String& name)
{
    headsets.current().followOutput (name);
}
void HomeViewCon::openHeadsetMenu()
{
    headsets.records.openChooser();
}
void HomeViewCon::headphoneMenuClosed()
{
    // Only hides the chooser and keeps the object, so headsetMenu stays valid afterwards. It must
    // already exist when this is called.
    headsetMenu->setVisible (false);
}
void HomeViewCon::headphoneChosen (const juce::String& uid)
{
    headsets.records.applyChosen (uid);
}
juce::Image HomeViewCon::getDefaultHeadsetImage()
{
    return HeadsetRecordModel::getDefaultImage();
}

void HomeViewCon::headsetListChanged()
{
    // Posting lets the caller be on any thread and finish its own work first. The output reaction
    // is run directly because a new headset list does not itself write OutputDevices; the texts
    // are read again after it.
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

void HomeViewCon::runHeadTrackingToggle()
{
    headTrackingToggle.run();
}
void HomeViewCon::loadOverrideHrtf()
{
    hrtfOverride.loadOverride();
}
void HomeViewCon::loadUserHrtf()
{
    hrtfOverride.loadUser();
}

int HomeViewCon::getOpenTourStep() noexcept
{
    return tour.getOpenStep();
}
void HomeViewCon::advanceTour (int fromStep)
{
    tour.advance (fromStep);
}
void HomeViewCon::endTour()
{
    tour.end();
}
void HomeViewCon::dismissNotification()
{
    notifications.dismiss();
}
void HomeViewCon::openInAppMessageLink (const InAppMessage& message)
{
    inAppMessages.openLink (message);
}

juce::String HomeViewCon::buildInAppMessageLink (const InAppMessage& message, const juce::String& userId,
                                                 bool allowInsecureLoopback)
{
    return HomeInAppMessages::buildLink (message, userId, allowInsecureLoopback);
}

juce::String HomeViewCon::withQueryParameter (const juce::String& address, const juce::String& name,
                                              const juce::String& value)
{
    return HomeInAppMessages::withQueryParameter (address, name, value);
}

} // namespace ambiro
