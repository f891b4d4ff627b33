#pragma once

#include "ui/toolkit/CameraPicker.h"
#include "ui/toolkit/ViewBase.h"

#include <functional>

namespace ambiro
{

/** The first-time setup's head-tracking step: its widgets and their texts.
    Message thread only.
*/
class FTUIHeadTrackingView : public ViewBase
{
public:
    FTUIHeadTrackingView (juce::ValueTree tree, CameraPicker::Services cameraServices);
    ~FTUIHeadTrackingView() override;

    void updateLocalisedTexts() override;

    juce::TextEditor infoTextEditor { "infoTextEditor" };
    CameraPicker camera;
    juce::TextEditor cameraSelectionEditor { "cameraSelectionEditor" };
    juce::TextButton learnMoreVCamButton { "learnMoreVCamButton" };
    juce::TextButton nextButton { "nextButton" };
    juce::TextButton skipHTbutton { "skipHTbutton" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FTUIHeadTrackingView)
};

/** The head-tracking step's behaviour. The player picks a webcam and sees it,
    optionally mirrored; Next goes on to the finish screen, and "I do not want
    Head Tracking" asks first, then turns head tracking off and goes on too.

    What the screen shows follows from the state tree alone (see
    getDisplayState), so it is right whenever it is shown, whatever happened
    meanwhile: a screen shown with a real camera already chosen is ready at
    once. Choosing a real camera switches head tracking on for the user;
    a camera that is unplugged or missing leaves the choice and the switch as
    they were. Where the program has no head-tracking library the screen says
    so, keeps the camera choice for later and lets the player go on.

    Tree changes may arrive on any thread; the screen is updated on the
    message thread. Everything else runs there.
*/
class FTUIHeadTrackingViewCon
    : public FTUIHeadTrackingView
    , public juce::ValueTree::Listener
{
public:
    /** What the screen shows, one at a time. */
    enum class DisplayState
    {
        cameraReady,   ///< a real camera: its preview, Next enabled
        streamFailed,  ///< the camera stopped delivering pictures; Next disabled
        virtualCamera, ///< a virtual camera was chosen: the warning, Next disabled
        noCamera,      ///< none chosen (or it is unplugged): Next disabled, skip offered
        unavailable    ///< no head-tracking library: the notice, Next enabled
    };

    /** What the screen uses of the program; tests replace them. */
    struct Services
    {
        CameraPicker::Services camera;

        /** Shows the skip question; the callback gets 0 (Try Now), 1 (Learn More) or 2 (OK). */
        std::function<void (std::function<void (int result)> onClosed)> askSkipHeadTracking;

        static Services makeDefault (juce::ValueTree tree);
    };

    FTUIHeadTrackingViewCon (juce::ValueTree tree, Services services);
    ~FTUIHeadTrackingViewCon() override;

    DisplayState getDisplayState() const;

    /** Shows the display state the tree asks for. Message thread. */
    void refreshDisplay();

    void visibilityChanged() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    /** The skip link: posts the question, so it opens after the click returns. */
    void skipClicked();
    void showSkipHeadTrackingAlert();
    void onSkipHeadTrackingAlertClosed (int result);

    /** The maker's page on head tracking, opened by the skip question's Learn More. */
    juce::String getHeadTrackingPageUrl() const;

    /** The real alert window of the skip question. Message thread. */
    static void showSkipAlertWindow (std::function<void (int)> onClosed);

protected:
    /** The skin lays the screen out again when the shown parts change. */
    virtual void displayChanged() { }

    Services services;

private:
    void cameraChosen();

    /** Set when the stream was seen failing; a new choice clears it. */
    bool streamFailed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FTUIHeadTrackingViewCon)
};

} // namespace ambiro
