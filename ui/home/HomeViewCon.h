#pragma once

#include "core/StateReactions.h"
#include "ui/home/HomeHeadTrackingToggle.h"
#include "ui/home/HomeHeadsetModels.h"
#include "ui/home/HomeHrtfOverride.h"
#include "ui/home/HomeInAppMessages.h"
#include "ui/home/HomeNotifications.h"
#include "ui/home/HomeOutputList.h"
#include "ui/home/HomeServices.h"
#include "ui/home/HomeTour.h"
#include "ui/home/HomeUsers.h"
#include "ui/home/HomeView.h"
#include "ui/home/HomeVolumeReadouts.h"

namespace ambiro
{

/** The home screen's controller: wires every control of HomeView, keeps the
    controls in step with the state tree and turns clicks into tree writes
    and commands. It is also what starts the audio: the first time the home
    screen is shown with the engine set up, it asks the main window to enable
    the virtual device.

    It keeps the listening modes, the direction wheel and the spatial-audio
    switch itself, and hands every other job to a helper it owns: the volume
    readouts, the headset models, the users, the tour, the notification, the
    in-app messages, the head-tracking switch, the HRTF override and the
    output list. Tree changes reach them through one table of key and handler.

    Tree changes arrive on the writer's thread; reactions that touch
    components hold the message-manager lock or are posted. Everything else
    runs on the message thread.
*/
class HomeViewCon
    : public HomeView
    , public juce::ValueTree::Listener
    , public juce::ChangeListener
{
public:
    using Endpoint = HomeEndpoint;
    using Services = HomeServices;

    /** The volume gestures of a readout: the virtual device's, or the headphones'. */
    using Readout = HomeReadout;

    explicit HomeViewCon (juce::ValueTree tree, Services services = Services::makeDefault());
    ~HomeViewCon() override;

    void visibilityChanged() override;
    void refreshFromStateTree() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The headset chooser's reports.
    void headphoneMenuClosed() override;
    void headphoneChosen (const juce::String& uid) override;
    void headsetListChanged() override;

    /** Opens the headset chooser on the headset in use. */
    void openHeadsetMenu();

    // The handlers, public so that the tables of their cases can drive them.
    void onModeClicked (int mode);
    void updateModeButtons();
    void updateWheelRings();
    void updateGenericHrtfDayCounter();

    /** Decides what a click on the head-tracking switch does (message thread). */
    void runHeadTrackingToggle();

    void applyHeadsetSelection();
    void applyChosenHeadset (const juce::String& key);
    void applyHeadsetForOutput (const juce::String& deviceName);
    void loadOverrideHrtf();
    void loadUserHrtf();

    void readoutMouseDown (Readout);
    void readoutDrag (Readout, int dragDistanceY, const juce::ModifierKeys&);
    void readoutMouseUp (Readout, const juce::ModifierKeys&);
    void readoutDoubleClick (Readout, const juce::ModifierKeys&);
    void readoutTyped (Readout, const juce::String& text);

    int getVolumePercent() const noexcept { return readouts.getVolumePercent(); }
    int getOutputPercent() const noexcept { return readouts.getOutputPercent(); }
    bool hasEnabledVirtualDevice() const noexcept { return virtualDeviceEnabledOnce; }

    // The tour, the notification and the in-app messages.
    /** The open tour step, 1..7, or 0 when no step shows. */
    int getOpenTourStep() noexcept;

    /** The action button of a step: the next step, or the end of the tour. */
    void advanceTour (int fromStep);

    /** The close button of every step: both tours end. */
    void endTour();

    /** The notification's button: it hides and counts as served. */
    void dismissNotification();

    bool isNotificationPending() const noexcept { return notifications.isPending(); }

    /** Opens the message's link, with the user's address and the discount
        code added, in the store view or the default browser.
    */
    void openInAppMessageLink (const InAppMessage& message);

    /** The address an in-app message's link opens: its link (https, or plain
        http to this machine where allowed) with "email" (the user's id, when
        there is a user) and "discount" (when the message has a code) added as
        query parameters; empty for a link that may not be opened.
    */
    static juce::String buildInAppMessageLink (const InAppMessage& message, const juce::String& userId,
                                               bool allowInsecureLoopback);

    /** The address with one more query parameter, its value escaped. */
    static juce::String withQueryParameter (const juce::String& address, const juce::String& name,
                                            const juce::String& value);

    /** The headset picture shown when a headset has none of its own. */
    static juce::Image getDefaultHeadsetImage();

protected:
    Services services;

private:
    void wireControls();
    void wireLinks();
    void wireScreenButtons();
    void addScreenReactions();
    void addHelperReactions();
    void reactToSpatialAudio();
    void reactToGameModeSonar();
    void reactToSurroundType();
    void reactToMaxDistance();
    void reactToChannelLevels();
    void reactToGenericHrtf();
    void reactToUpdateAlert();
    void reactToAudioComponentSetUp();
    void reactToHrtfSets();
    void reactToSonarEnabled();
    void onActivateClicked();
    void setUpModeRadioGroup();
    void showModeButton (int mode);

    HomeVolumeReadouts readouts { *this, services };
    HomeHeadsets headsets { *this };
    HomeUsers users { *this, services };
    HomeNotifications notifications { *this, services };
    HomeTour tour { *this, services, notifications };
    HomeInAppMessages inAppMessages { *this, services };
    HomeHeadTrackingToggle headTrackingToggle { *this, services };
    HomeHrtfOverride hrtfOverride { *this, services };
    HomeOutputList outputList { *this };
    StateReactions reactions;

    bool virtualDeviceEnabledOnce = false;

    const juce::Component::SafePointer<HomeViewCon> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeViewCon)
};

} // namespace ambiro
