#pragma once

#include "ui/settings/SettingsViewBase.h"
#include "ui/toolkit/AnimatedTextButton.h"
#include "ui/toolkit/CameraPicker.h"
#include "ui/toolkit/FixedComboBox.h"

#include <functional>

namespace ambiro
{

/** The head-tracking settings page's widgets and their texts. Message thread only. */
class SettingsHeadTrackingView : public SettingsViewBase
{
public:
    SettingsHeadTrackingView (juce::ValueTree tree, CameraPicker::Services cameraServices);
    ~SettingsHeadTrackingView() override;

    void updateLocalisedTexts() override;

    /** The aspect-ratio items: id 1 "4:3", 2 "16:9", 3 "21:9", 4 "32:9", 5 "N/A". */
    static constexpr int numAspectRatioItems = 5;

    FixedComboBox currentAspectRatioSelector { "currentAspectRatioSelector" };
    CameraPicker camera;
    juce::TextButton learnMoreVCamButton { "learnMoreVCamButton" };
    juce::TextButton autoDetectButton { "autoDetectButton" };
    juce::TextButton headTrackingHelpButton { "headTrackingHelpButton" };
    juce::TextButton calibrateButton { "calibrateButton" };
    juce::TextButton calibrateHelpButton { "calibrateHelpButton" };
    AnimatedTextButton doHeadTrackingToggle { "doHeadTrackingToggle" };
    juce::TextEditor htInfoTextEditor { "htInfoTextEditor" };
    juce::Label aspectRatioLabel { "aspectRatioLabel" };
    juce::Label lambdaOnlyLabel { "lambdaOnlyLabel" };
    juce::Label lambdaLevelLabel { "lambdaLevelLabel" };
    juce::Slider lambdaSlider { "lambdaSlider" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsHeadTrackingView)
};

/** The head-tracking page's behaviour: the switch, the webcam and its live
    (optionally mirrored) preview, the monitor's aspect ratio, the
    sensitivity and the calibration.

    What the page shows follows from the state tree (see getDisplayState).
    Only the player's own actions write `DoHeadTracking`: the switch, a
    camera choice (a real one switches tracking on, a virtual one off), and
    spatial audio going off (tracking off in the tree) or on again (the
    user's own choice back). A camera that is missing or unplugged leaves the
    choice and the switch alone; the page then says that no camera is there.
    Where the program has no head-tracking library the page says so and keeps
    its switch off and disabled.

    Tree changes may arrive on any thread; the page is updated on the message
    thread. Everything else runs there.
*/
class SettingsHeadTrackingViewCon
    : public SettingsHeadTrackingView
    , public juce::ValueTree::Listener
{
public:
    enum class DisplayState
    {
        tracking,      ///< a real camera, tracking on and able to run: the preview
        streamFailed,  ///< the camera stopped delivering pictures
        off,           ///< a real camera, but tracking, its library data or spatial audio is off
        virtualCamera, ///< a virtual camera is chosen
        noCamera,      ///< none chosen, or the chosen one is not plugged in
        unavailable    ///< no head-tracking library on this system
    };

    /** What the page uses of the program; tests replace them. */
    struct Services
    {
        SettingsPageServices page;
        CameraPicker::Services camera;

        /** The size of the main display, for the aspect ratio. */
        std::function<juce::Rectangle<int>()> getMainDisplayArea;

        static Services makeDefault (juce::ValueTree tree);
    };

    SettingsHeadTrackingViewCon (juce::ValueTree tree, Services services);
    ~SettingsHeadTrackingViewCon() override;

    DisplayState getDisplayState() const;

    /** Shows the display state the tree asks for. Message thread. */
    void refreshDisplay();

    void visibilityChanged() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    /** The aspect-ratio item for a display of that size: 4:3 1, 16:9 2, 21:9 3, 32:9 4, else 5. */
    static int aspectRatioItemFor (int width, int height);

    /** The factor written for an item; 0 for none. */
    static double aspectRatioFactorFor (int itemId);

    /** The sensitivity as the thumb shows it: "0.7", "1", "1.3". */
    static juce::String formatSensitivity (double value);

    void detectAspectRatio();
    void onAspectRatioSelected();
    void onSensitivityChanged();
    void onHeadTrackingToggleClicked();
    void onCalibrateClicked();
    void openSensitivityHelpArticle();
    juce::String getSensitivityHelpUrl() const;

protected:
    /** The skin lays the page out again when the shown parts change. */
    virtual void displayChanged() { }

    Services services;

private:
    void cameraChosen();
    void followSpatialAudio();
    void followTestSound();
    void restoreLayoutAfterCalibration();
    void showSavedAspectRatio();

    bool streamFailed = false;
    bool calibrationSoundSeen = false;
    int layoutBeforeCalibration = 0; ///< the hand-chosen layout to restore, 0 for none

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsHeadTrackingViewCon)
};

} // namespace ambiro
