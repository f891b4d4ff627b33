#pragma once

#include "ui/home/HeadsetInstaller.h"
#include "ui/toolkit/AnimatedTextButton.h"
#include "ui/toolkit/ClickableLabel.h"
#include "ui/toolkit/DialogBox.h"
#include "ui/toolkit/DirectionWheel.h"
#include "ui/toolkit/FixedComboBox.h"
#include "ui/toolkit/HazeOverlayComponent.h"
#include "ui/toolkit/HeadphoneSelectionModal.h"
#include "ui/toolkit/Highlighter.h"
#include "ui/toolkit/InAppMessageComponent.h"
#include "ui/toolkit/NotificationRibbons.h"
#include "ui/toolkit/ViewBase.h"

namespace ambiro
{

/** The home screen's components: it builds every child, names it (the
    component ID is the member's name), adds it, and fills the texts and
    tooltips from the translation table. It has no behaviour of its own: the
    controller (HomeViewCon) wires it and the skin view (QuenorHomeView)
    gives it its look and bounds.

    Message thread only.
*/
class HomeView
    : public ViewBase
    , public HeadphoneSelectionModal::HeadphoneMenuListener
{
public:
    explicit HomeView (juce::ValueTree tree);
    ~HomeView() override;

    /** Reads every text and tooltip again; any number of times, never adding
        or removing a component.
    */
    void updateLocalisedTexts() override;

    /** Empty here; the controller reads its keys. */
    virtual void refreshFromStateTree() { }

    /** Shows or hides the alert dot on the settings button. */
    virtual void setAlertBadgeVisible (bool visible) = 0;

    /** Empty here; the skin dresses the in-app message panel for the top message. */
    virtual void refreshInAppMessage() { }

    AnimatedTextButton activateButton { "activateButton" };
    juce::TextButton personalizeButton { "personalizeButton" };
    juce::TextButton headTrackingButton { "headTrackingButton" };
    juce::Label headTrackingLabel { "headTrackingLabel" };
    juce::Label headTrackingStatusLabel { "headTrackingStatusLabel" };
    juce::TextButton surroundConfigButton { "surroundConfigButton" };
    juce::Label surroundConfigLabel { "surroundConfigLabel" };
    juce::TextButton testSoundButton { "testSoundButton" };
    juce::Slider volumeSlider { "volumeSlider" };
    juce::Label volumeLabel { "volumeLabel" };
    ClickableLabel volumeLevelLabel { "volumeLevelLabel" };
    FixedComboBox currentOutputSelector { "currentOutputSelector" };
    juce::Label outputLabel { "outputLabel" };
    juce::Slider outputSlider { "outputSlider" };
    juce::Label outputVolumeLabel { "outputVolumeLabel" };
    ClickableLabel outputLevelLabel { "outputLevelLabel" };
    juce::Label userLabel { "userLabel" };
    juce::Label currentUserLabel { "currentUserLabel" };
    FixedComboBox currentUserSelector { "currentUserSelector" };
    juce::Label headsetLabel { "headsetLabel" };
    FixedComboBox currentHeadsetSelector { "currentHeadsetSelector" };
    juce::Label currentHeadsetLabel { "currentHeadsetLabel" };
    juce::ImageButton currentHeadsetImage { "currentHeadsetImage" };
    juce::TextButton headsetAlertIcon { "headsetAlertIcon" };
    DirectionWheel directionWheel { "directionWheel" };
    juce::ShapeButton settingsButton { "settingsButton", juce::Colour (0xff808080), juce::Colour (0xffd3d3d3),
                                       juce::Colour (0xffffffff) };
    juce::TextButton settingsTextButton { "settingsTextButton" };
    juce::TextButton alertButton { "alertButton" };
    juce::TextButton modeAmbiroButton { "modeAmbiroButton" };
    juce::TextButton modeCloseCombatButton { "modeCloseCombatButton" };
    juce::TextButton modeAwakenButton { "modeAwakenButton" };
    NotificationRibbon notificationRibbon { "notificationRibbon" };

    // The tour's steps, the notification and the in-app message panel.
    TutorialDialogBox headsetDialogBox { "headsetDialogBox" };
    TutorialDialogBox modesDialogBox { "modesDialogBox" };
    TutorialDialogBox sonarDialogBox { "sonarDialogBox" };
    TutorialDialogBox headTrackingDialogBox { "headTrackingDialogBox" };
    TutorialDialogBox vcamDialogBox { "vcamDialogBox" };
    TutorialDialogBox personalizeDialogBox { "personalizeDialogBox" };
    TutorialDialogBoxWithGIF webcamSetupDialogBox;
    NotificationDialogBox notificationDialogBox { "notificationDialogBox" };
    InAppMessageComponent inAppMessageComponent { "inAppMessageComponent" };
    Highlighter headsetHighlighter { "headsetHighlighter" };
    Highlighter modesHighlighter { "modesHighlighter" };
    Highlighter sonarHighlighter { "sonarHighlighter" };
    Highlighter headTrackingHighlighter { "headTrackingHighlighter" };
    Highlighter tutorialHighlighterPersonalize { "tutorialHighlighterPersonalize" };

    juce::TextButton discordButton { "discordButton" };
    juce::TextButton twitterButton { "twitterButton" };
    juce::TextButton instagramButton { "instagramButton" };
    juce::TextButton facebookButton { "facebookButton" };
    juce::TextButton twitchButton { "twitchButton" };
    HazeOverlayComponent hazeOverlay { "hazeOverlay" };

    // Developers' controls: literal texts, no bounds in the skin.
    juce::FilenameComponent hrtfFileChooser { {}, {}, false, false, false, "*.*", {}, "Select a SOFA File" };
    juce::TextButton loadOverrideHRTFbutton { "loadOverrideHRTFbutton" };
    AnimatedTextButton loadUserHRTFbutton { "loadUserHRTFbutton" };
    AnimatedTextButton toggleHPEQButton { "toggleHPEQButton" };
    AnimatedTextButton limiterButton { "limiterButton" };
    AnimatedTextButton lfeButton { "lfeButton" };
    juce::Label htYawLabel { "htYawLabel" };

    /** The headset chooser, over the whole screen while it shows. */
    std::unique_ptr<HeadphoneSelectionModal> headsetMenu;

    /** Installs the headset downloads in the program's database and shows them in the chooser. */
    std::unique_ptr<HeadsetInstaller> headsetInstaller;

    /** The three mode buttons by listening mode (0, 1, 2). */
    juce::TextButton& getModeButton (int mode) noexcept;

    /** The tour's steps, 1 headset to 7 personalise. */
    static constexpr int firstTourStep = 1, lastTourStep = 7;

    /** The dialog of a tour step (null outside 1..7). */
    DialogBox* getTourDialog (int step) noexcept;

    /** The highlighter of a tour step (null for the webcam and virtual-camera steps). */
    Highlighter* getTourHighlighter (int step) noexcept;

    /** The mode buttons' tooltip while spatial audio is off. */
    const juce::String modeButtonHint { "Activate Personalized Spatial Audio to enable this feature" };

    /** The radio group of the three mode buttons. */
    static constexpr int modeRadioGroup = 2020914;

protected:
    /** Fills the headset selector from the headset database: its records by
        name (item ID the record's 1-based position, nameless records skipped),
        or its built-in profiles when it has any.
    */
    void fillHeadsetSelector();

private:
    void addChildren();
    void addTourChildren();
    void updateTourTexts();
    void loadSettingsIcon();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeView)
};

} // namespace ambiro
