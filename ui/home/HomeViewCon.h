#pragma once

#include "ui/home/HomeView.h"
#include "web/InAppMessageQueue.h"

#include <functional>
#include <optional>

namespace ambiro
{

/** The home screen's controller: wires every control of HomeView, keeps the
    controls in step with the state tree and turns clicks into tree writes
    and commands. It is also what starts the audio: the first time the home
    screen is shown with the engine set up, it asks the main window to enable
    the virtual device.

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
    /** One sound endpoint's volume, gain 0..1. */
    struct Endpoint
    {
        std::function<std::optional<float> (const juce::ValueTree&)> getGain;
        std::function<bool (const juce::ValueTree&, float)> setGain;
        std::function<bool (const juce::ValueTree&)> isMuted;
        std::function<bool (const juce::ValueTree&, bool)> setMuted;
    };

    /** What the screen uses of the services beneath it; tests replace them. */
    struct Services
    {
        /** The virtual device games play into (`TEMP_VACoutputID`). */
        Endpoint virtualDevice;

        /** The headphones (`TEMP_currOutputID`). */
        Endpoint output;

        /** A change broadcaster for an endpoint's volume and mute. */
        std::function<std::unique_ptr<juce::ChangeBroadcaster> (const juce::String& endpointId)> watchEndpoint;

        /** Invokes a command asynchronously on the program's command manager. */
        std::function<void (int commandId)> invokeCommand;

        /** Asks the HRTF manager to load an HRTF by id (a path while the override key is set). */
        std::function<void (const juce::String& hrtfId, const juce::String& imageId)> refreshHrtf;

        /** Today's day of the year, 0..365, local time (0 when unknown). */
        std::function<int()> getDayOfYear;

        /** Opens a page in the default browser, never through a shell. */
        std::function<void (const juce::String& address)> openUrl;

        /** The headset database's notification: its title and message. */
        std::function<std::pair<juce::String, juce::String>()> getNotification;

        /** Asks the head-tracking manager to apply `DoHeadTracking` again. */
        std::function<void (juce::ValueTree)> reapplyHeadTracking;

        /** True when in-app links open in the program's own store view, false
            for the default browser.
        */
        std::function<bool()> hasStoreView;

        /** Warns when the companion application runs (the skin asks once, when built). */
        std::function<void (juce::ValueTree)> checkCompanionApp;

        /** The engine's endpoints, commands and HRTF manager. */
        static Services makeDefault();
    };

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

    /** The volume gestures of a readout: 0 the virtual device's, 1 the headphones'. */
    enum class Readout
    {
        volume,
        output
    };

    void readoutMouseDown (Readout);
    void readoutDrag (Readout, int dragDistanceY, const juce::ModifierKeys&);
    void readoutMouseUp (Readout, const juce::ModifierKeys&);
    void readoutDoubleClick (Readout, const juce::ModifierKeys&);
    void readoutTyped (Readout, const juce::String& text);

    int getVolumePercent() const noexcept { return volumeWheel.virtualDevicePercentage; }
    int getOutputPercent() const noexcept { return outputWheel.headphonePercentage; }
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

    bool isNotificationPending() const noexcept { return pendingNotification; }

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
    void reactToSpatialAudio();
    void reactToGameModeSonar();
    void reactToHeadTracking();
    void reactToSurroundType();
    void reactToMaxDistance();
    void reactToChannelLevels();
    void reactToGenericHrtf();
    void reactToUpdateAlert();
    void reactToAudioComponentSetUp();
    void reactToOutputDevices();
    void reactToCurrentOutput();
    void reactToCurrentHeadset();
    void reactToUsers();
    void reactToHomeTour();
    void reactToHeadTrackingTour();
    void reactToNotificationId();
    void reactToInAppMessages();
    void showTourStep (int step);
    void hideTourStep (int step);
    void hideTour();
    void handOverPendingNotification();
    void onUserChosen();
    void onActivateClicked();
    void setUpModeRadioGroup();
    void showModeButton (int mode);
    void watchVolume (Readout);
    void updateReadout (Readout);
    void showHeadsetPicture (const juce::Image& picture, const juce::String& name);

    Endpoint& endpointOf (Readout r) noexcept
    {
        return r == Readout::volume ? services.virtualDevice : services.output;
    }
    int& percentOf (Readout r) noexcept
    {
        return r == Readout::volume ? volumeWheel.virtualDevicePercentage : outputWheel.headphonePercentage;
    }
    juce::Slider& sliderOf (Readout r) noexcept { return r == Readout::volume ? volumeSlider : outputSlider; }
    ClickableLabel& labelOf (Readout r) noexcept { return r == Readout::volume ? volumeLevelLabel : outputLevelLabel; }
    bool setEndpointLevel (Readout, int percent);

    std::unique_ptr<juce::ChangeBroadcaster> virtualDeviceWatcher, outputWatcher;
    bool virtualDeviceEnabledOnce = false;

    /** A notification arrived while the tour showed; it shows when the tour ends. */
    bool pendingNotification = false;

    /** The readouts' wheel steps, and the percentages the gestures start from. */
    WheelVolumeBinding volumeWheel, outputWheel;

    const juce::Component::SafePointer<HomeViewCon> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeViewCon)
};

} // namespace ambiro
