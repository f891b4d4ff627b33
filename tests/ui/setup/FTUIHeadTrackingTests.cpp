// The head-tracking step of the first-time setup: every display state with
// and without the tracking library, what a camera choice writes, Next and the
// skip question (its three answers, and the real alert window's OK), a camera
// unplugged while the step shows, and the step's looks in both themes and
// languages (PNG artefacts and a contact sheet: look at them).

#include "core/StateTree.h"
#include "core/ViewId.h"
#include "tests/support/Screenshot.h"
#include "tests/ui/toolkit/CameraFixture.h"
#include "ui/setup/QuenorFTUIHeadTrackingView.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorTheme.h"

namespace ambiro::test
{
namespace K = StateKeys;
using State = FTUIHeadTrackingViewCon::DisplayState;

namespace
{
// Builds the step on a harness of fake cameras and that harness's state tree, then checks its
// widgets and what it writes. A test calls makeCameras() first, because show() takes its tree and
// services from the harness. The skip question is caught in `questions` instead of opening a
// window, and the test answers it by calling the stored callback with a button's number;
// `useRealAlert` brings in the real window. Tests that loop over cases reset the view before the
// harness at the end of each round.
class SetupHeadTrackingStep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The looks test ends with the Japanese table installed, so the English one is put back
        // here before a test compares texts.
        installLocalisationTable (UILanguages::english);
        buildQuenorSkinDrawables();
    }

    void TearDown() override
    {
        // The view is null here when a looping test has already reset it. On a view that was never
        // put on the desktop, removeFromDesktop() does nothing.
        if (view != nullptr)
            view->removeFromDesktop();

        // The view uses the harness's tree and services, so it goes first. The messages still
        // queued then run while the cameras exist.
        view.reset();
        pumpMessages (20);
        cameras.reset();
    }

    /** The fake cameras, the manager started, a saved choice. */
    void makeCameras (juce::StringArray names, bool withLibrary, const juce::String& savedName = {},
                      int savedIndex = -1, bool tracking = false)
    {
        // A second call replaces the harness, so a view built on the old one has to be reset
        // before it.
        cameras = std::make_unique<CameraScreenHarness> (std::move (names), withLibrary);
        // The choice is saved before start(), so the manager starts with it in place. An empty
        // name with index -1 means no camera was chosen.
        cameras->saveChoice (savedName, savedIndex, tracking);
        // The tree starts on the screen before this step, so the changeViewState() in show() is a
        // real change of screen.
        cameras->state().setProperty (K::ViewState, (int) ftuiQrView, nullptr);
        cameras->start();
    }

    /** The step as the skin builds it, shown as the main component shows it. */
    QuenorFTUIHeadTrackingView& show (bool onDesktop = false)
    {
        FTUIHeadTrackingViewCon::Services services;
        services.camera = cameras->pickerServices();
        // Nothing opens: the question counts as open until the test calls the stored callback with
        // 0, 1 or 2.
        services.askSkipHeadTracking = [this] (std::function<void (int)> onClosed)
        { questions.push_back (std::move (onClosed)); };

        // Read once, while the services are put together, so a test has to set the flag before it
        // calls show().
        if (useRealAlert)
            services.askSkipHeadTracking = FTUIHeadTrackingViewCon::showSkipAlertWindow;

        view = std::make_unique<QuenorFTUIHeadTrackingView> (cameras->state(), services);
        // The step stays hidden until ViewState names it, so becoming visible finds the tree
        // already on this screen.
        view->setVisible (false);

        // isVisible() reads a flag and works without a window. The alert, preview and looks tests
        // ask for a real one.
        if (onDesktop)
            view->addToDesktop (0);

        changeViewState (cameras->state(), ftuiHeadTrackingView);
        view->setVisible (true);
        return *view;
    }

    juce::ValueTree& state() { return cameras->state(); }

    // Declared before `view`, so plain member destruction also takes the view down before the
    // harness.
    std::unique_ptr<CameraScreenHarness> cameras;
    std::unique_ptr<QuenorFTUIHeadTrackingView> view;
    // One callback for each time the step asked its skip question, oldest first.
    std::vector<std::function<void (int)>> questions;
    bool useRealAlert = false;
};
} // namespace

TEST_F (SetupHeadTrackingStep, ShowsTheStateTheTreeAsksFor)
{
    // One row holds the saved choice the step starts from and the widgets expected to show for it.
    struct Case
    {
        const char* what;
        bool library;
        juce::String saved;
        int index;
        // The failure is written to the tree after the step is shown, so the row also tests that
        // the step reacts to the change.
        bool streamFails;
        State state;
        bool preview, nextEnabled, learnMore;
        const char* infoKey; ///< the info line's text, or null while the preview shows
    };

    // Index 0 is "Cam A" and 1 the virtual camera; index 3 lies past the two plugged cameras, like
    // the name "Cam Gone". Without the library the camera makes no difference: both rows expect
    // `unavailable` with Next enabled. With it, Next needs a ready camera.
    const Case cases[] = {
        { "a camera chosen earlier is ready at once", true, "Cam A", 0, false, State::cameraReady, true, true, false, nullptr },
        { "no camera", true, "", -1, false, State::noCamera, false, false, true, "FHT_CAM_SELECTION_EDITOR_DEFAULT" },
        { "the saved camera is unplugged", true, "Cam Gone", 3, false, State::noCamera, false, false, true,
          "FHT_CAM_SELECTION_EDITOR_DEFAULT" },
        { "a virtual camera", true, "OBS Virtual Camera", 1, false, State::virtualCamera, false, false, true,
          "FHT_CAM_SELECTION_EDITOR_DEFAULT" },
        { "the stream failed", true, "Cam A", 0, true, State::streamFailed, false, false, false,
          "FHT_CAM_SELECTION_EDITOR_BAD_IMAGE_STREAM" },
        { "no library, a camera chosen", false, "Cam A", 0, false, State::unavailable, false, true, false,
          "SHT_HT_NOT_AVAILABLE" },
        { "no library, no camera", false, "", -1, false, State::unavailable, false, true, false, "SHT_HT_NOT_AVAILABLE" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Tracking starts on in each row, so the check further down would notice a step that
        // switched it off just by being shown.
        makeCameras ({ "Cam A", "OBS Virtual Camera" }, c.library, c.saved, c.index, true);
        auto& step = show();

        if (c.streamFails)
            state().setProperty (K::TEMP_HTImageStreamValid, false, nullptr);

        EXPECT_EQ (step.getDisplayState(), c.state);
        EXPECT_EQ (step.camera.cameraPreview.isVisible(), c.preview);
        EXPECT_EQ (step.camera.flipCameraToggle.isVisible(), c.preview);
        EXPECT_EQ (step.camera.isPreviewRunning(), c.preview);
        EXPECT_EQ (step.nextButton.isEnabled(), c.nextEnabled);
        EXPECT_EQ (step.learnMoreVCamButton.isVisible(), c.learnMore);
        // The info line takes the preview's place, so a null key also means that the line is
        // hidden.
        EXPECT_EQ (step.cameraSelectionEditor.isVisible(), c.infoKey != nullptr);
        EXPECT_TRUE (step.skipHTbutton.isVisible());

        if (c.infoKey != nullptr)
        {
            EXPECT_EQ (step.cameraSelectionEditor.getText(), localise (c.infoKey));
        }

        // Showing the step writes nothing: the switch and the choice stay.
        EXPECT_TRUE ((bool) state()[K::DoHeadTracking]);
        EXPECT_EQ (state()[K::HTCameraName].toString(), c.saved);

        // Each row gets a new harness, and the view built on the old one has to go before it.
        view.reset();
        cameras.reset();
    }
}

TEST_F (SetupHeadTrackingStep, ChoosingACameraDecidesTheSwitch)
{
    struct Case
    {
        const char* what;
        bool library;
        // Combo box ids start at 1, because 0 means nothing is selected. Id 2 is therefore the
        // virtual camera at index 1, and the check below expects `id - 1`.
        int id; ///< the item chosen
        State state;
        bool tracking; ///< `DoHeadTracking` afterwards (it starts off)
    };

    // Index and name are kept in each row, but tracking comes on just for a real camera with the
    // library present.
    const Case cases[] = {
        { "a real camera switches tracking on", true, 1, State::cameraReady, true },
        { "a virtual one switches it off", true, 2, State::virtualCamera, false },
        { "without a library the choice is kept for later", false, 1, State::unavailable, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        makeCameras ({ "Cam A", "OBS Virtual Camera" }, c.library);
        // A failed stream left from earlier: choosing a working camera has to clear the flag,
        // while the other two rows leave it false.
        state().setProperty (K::TEMP_HTImageStreamValid, false, nullptr);
        auto& step = show();
        // No camera is saved yet, so the state before the choice depends on the library alone.
        ASSERT_EQ (step.getDisplayState(), c.library ? State::noCamera : State::unavailable);

        // The synchronous notification runs the step's handler before the call returns, so the
        // checks below need no message pumping.
        step.camera.cameraDeviceSelector.setSelectedId (c.id, juce::sendNotificationSync);

        EXPECT_EQ (step.getDisplayState(), c.state);
        EXPECT_EQ ((int) state()[K::HTCameraIndex], c.id - 1);
        EXPECT_EQ ((bool) state()[K::DoHeadTracking], c.tracking);
        EXPECT_EQ (cameras->userTracking(), c.tracking);
        EXPECT_EQ ((bool) state()[K::TEMP_HTImageStreamValid], c.tracking);
        // A virtual camera is the one choice here that blocks Next. Without the library the user
        // may go on with tracking off.
        EXPECT_EQ (step.nextButton.isEnabled(), c.state != State::virtualCamera);

        view.reset();
        cameras.reset();
    }
}

TEST_F (SetupHeadTrackingStep, NextGoesToTheFinishScreen)
{
    makeCameras ({ "Cam A" }, true, "Cam A", 0, true);
    auto& step = show();
    ASSERT_TRUE (step.nextButton.isEnabled());

    // triggerClick() posts the click as a message, so nothing happens until the messages are
    // pumped.
    step.nextButton.triggerClick();
    pumpMessages (20);

    EXPECT_EQ ((int) state()[K::ViewState], (int) ftuiFinishView);
    EXPECT_EQ ((int) state()[K::PrevViewState], (int) ftuiHeadTrackingView);
    EXPECT_TRUE ((bool) state()[K::DoHeadTracking]);
}

TEST_F (SetupHeadTrackingStep, TheSkipQuestionsAnswers)
{
    makeCameras ({ "Cam A" }, true, "Cam A", 0, true);
    auto& step = show();

    step.skipHTbutton.triggerClick();
    pumpMessagesUntil ([this] { return ! questions.empty(); }, 2000);
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ (questions.size(), 1u) << "the question opens after the click";

    // One callback takes the three answers in turn. 0 and 1 leave the step open with its choice
    // unchanged, so 2, which moves to the finish screen, has to come last.
    questions[0] (0); // Try Now
    EXPECT_EQ ((int) state()[K::ViewState], (int) ftuiHeadTrackingView);
    EXPECT_TRUE ((bool) state()[K::DoHeadTracking]);
    EXPECT_EQ ((int) state()[K::HTCameraIndex], 0);

    questions[0] (1); // Learn More
    // The harness records the address, which lets the test compare it with the page the step
    // names.
    EXPECT_EQ (cameras->openedUrls, juce::StringArray (step.getHeadTrackingPageUrl()));
    EXPECT_EQ ((int) state()[K::ViewState], (int) ftuiHeadTrackingView);

    questions[0] (2); // OK
    // OK drops the chosen camera as well as the switch: the index goes from 0 to -1.
    EXPECT_EQ ((int) state()[K::HTCameraIndex], -1);
    EXPECT_FALSE ((bool) state()[K::DoHeadTracking]);
    EXPECT_FALSE (cameras->userTracking());
    EXPECT_EQ ((int) state()[K::ViewState], (int) ftuiFinishView);
    EXPECT_EQ ((int) state()[K::PrevViewState], (int) ftuiHeadTrackingView);
}

TEST_F (SetupHeadTrackingStep, TheRealSkipAlertsOkTurnsTrackingOffAndGoesOn)
{
    makeCameras ({ "Cam A" }, true, "Cam A", 0, true);
    // Has to come before show(), which picks the question's handler.
    useRealAlert = true;
    auto& step = show (true);

    step.skipHTbutton.triggerClick();
    juce::AlertWindow* alert = nullptr;
    // The click and the alert both arrive through the message loop, so the test polls for a modal
    // window for up to three seconds.
    pumpMessagesUntil (
        [&]
        {
            alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            return alert != nullptr;
        },
        3000);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Introducing Head Tracking");
    std::vector<juce::TextButton*> buttons;
    // The window's children can include more than its buttons, so the cast picks the buttons out
    // and keeps their order.
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);

    ASSERT_EQ (buttons.size(), 3u);
    EXPECT_EQ (buttons[0]->getButtonText(), "Try Now");
    EXPECT_EQ (buttons[0]->getName(), "PRIMARY_BUTTON");
    EXPECT_EQ (buttons[1]->getButtonText(), "Learn More");
    EXPECT_EQ (buttons[2]->getButtonText(), "OK");

    // This goes through the window's own dismissal, so the answer 2 has to come from the third
    // button and not from the test.
    buttons[2]->triggerClick();
    pumpMessagesUntil ([this] { return (int) state()[K::ViewState] == (int) ftuiFinishView; }, 3000);

    EXPECT_EQ ((int) state()[K::ViewState], (int) ftuiFinishView);
    EXPECT_FALSE ((bool) state()[K::DoHeadTracking]);
    EXPECT_FALSE (cameras->userTracking());
    EXPECT_EQ ((int) state()[K::HTCameraIndex], -1);
}

TEST_F (SetupHeadTrackingStep, TheOnlyCameraUnpluggedWhileShown)
{
    makeCameras ({ "Cam A" }, true, "Cam A", 0, true);
    auto& step = show();
    ASSERT_EQ (step.getDisplayState(), State::cameraReady);

    // The new list reaches the step inside this call, as the checks follow without pumping.
    cameras->plug ({});
    EXPECT_EQ (step.getDisplayState(), State::noCamera);
    EXPECT_FALSE (step.nextButton.isEnabled());
    // Id 0 is an empty selection, so the box shows its prompt instead of the unplugged camera's
    // name.
    EXPECT_EQ (step.camera.cameraDeviceSelector.getSelectedId(), 0);
    EXPECT_EQ (step.camera.cameraDeviceSelector.getText(), "Select your hardware webcam");
    // The saved name and the switch survive the unplugging. That is what lets the same camera,
    // plugged in again below, become ready without a new choice.
    EXPECT_EQ (state()[K::HTCameraName].toString(), "Cam A");
    EXPECT_TRUE ((bool) state()[K::DoHeadTracking]);

    cameras->plug ({ "Cam A" });
    EXPECT_EQ (step.getDisplayState(), State::cameraReady);
    EXPECT_TRUE (step.nextButton.isEnabled());
}

TEST_F (SetupHeadTrackingStep, PreviewShowsTheCamerasPicture)
{
    makeCameras ({ "Cam A" }, true, "Cam A", 0, true);
    auto& step = show (true);
    // The flip is set before the picture is delivered, so the first image drawn is already
    // mirrored.
    state().setProperty (K::FlipHTCameraPreview, true, nullptr);
    ASSERT_TRUE (cameras->deliver (CameraScreenHarness::makeHalvesPicture()));

    // A delivered picture reaches the preview through the message loop, not within deliver().
    ASSERT_TRUE (pumpMessagesUntil ([&] { return step.camera.cameraPreview.getImage().isValid(); }, 3000));
    const auto shot = step.camera.cameraPreview.createComponentSnapshot (step.camera.cameraPreview.getLocalBounds());
    // The point lies 40 pixels from the left edge, halfway down. The picture has two different
    // halves, and the blue one is on this side when flipped.
    EXPECT_GT (shot.getPixelAt (40, shot.getHeight() / 2).getBlue(), 200) << "mirrored";
    saveComponentScreenshot (step, "setup-head-tracking-preview");
}

TEST_F (SetupHeadTrackingStep, LooksInEveryStateThemeAndLanguage)
{
    struct Look
    {
        const char* name;
        bool library;
        juce::String saved;
        int index;
        bool streamFails;
    };

    // One row for each display state. The last has a camera saved, but without the library it
    // still shows as unavailable.
    const Look looks[] = {
        { "ready", true, "Cam A", 0, false },
        { "no-camera", true, "", -1, false },
        { "virtual", true, "OBS Virtual Camera", 1, false },
        { "stream-failed", true, "Cam A", 0, true },
        { "unavailable", false, "Cam A", 0, false },
    };

    // Two languages, two themes and five looks give 20 pictures.
    juce::StringArray pictures;

    for (const auto language : { UILanguages::english, UILanguages::japanese })
    {
        // Table and theme are in place before the step is built, so its texts and colours are
        // right from the start.
        installLocalisationTable (language);

        for (const auto theme : { UIThemes::dark, UIThemes::light })
        {
            currentUITheme = theme;
            applyQuenorTheme();

            for (const auto& look : looks)
            {
                makeCameras ({ "Cam A", "OBS Virtual Camera" }, look.library, look.saved, look.index, true);
                // The tree gets the same language and theme as the globals, so a view that reads
                // either one agrees.
                state().setProperty (K::UILanguage, language, nullptr);
                state().setProperty (K::UITheme, theme, nullptr);
                auto& step = show (true);

                if (look.streamFails)
                    state().setProperty (K::TEMP_HTImageStreamValid, false, nullptr);

                // Just the ready look has a preview to fill. In the others the wait would run its
                // full three seconds for nothing.
                if (look.index == 0 && ! look.streamFails && look.library)
                {
                    cameras->deliver (CameraScreenHarness::makeHalvesPicture());
                    pumpMessagesUntil ([&] { return step.camera.cameraPreview.getImage().isValid(); }, 3000);
                }

                // The info line and the buttons stay inside the screen and clear of each other.
                for (auto* c : std::initializer_list<juce::Component*> {
                         &step.camera.cameraDeviceSelector, &step.nextButton, &step.skipHTbutton,
                         &step.cameraSelectionEditor, &step.infoTextEditor })
                    EXPECT_TRUE (step.getLocalBounds().contains (c->getBounds())) << c->getName();

                // Checked in both languages, since the button texts differ in length between them.
                EXPECT_FALSE (step.nextButton.getBounds().intersects (step.skipHTbutton.getBounds()));
                EXPECT_FALSE (step.camera.flipCameraToggle.getBounds().intersects (step.nextButton.getBounds()));

                // State, theme and language all go into the name, so the 20 files do not overwrite
                // each other.
                const auto name = juce::String ("setup-head-tracking-") + look.name + (theme == 1 ? "-dark" : "-light")
                                  + (language == UILanguages::japanese ? "-ja" : "-en");
                const auto file = saveComponentScreenshot (step, name);
                EXPECT_TRUE (file.existsAsFile());
                pictures.add (file.getFullPathName());

                view->removeFromDesktop();
                view.reset();
                cameras.reset();
            }
        }
    }

    // The theme is global and outlives this test, so the dark one is put back for those that
    // follow.
    currentUITheme = UIThemes::dark;
    applyQuenorTheme();
    // The 5 matches the number of looks, which puts each language and theme on a row of its own.
    // An empty string means the sheet was written.
    EXPECT_EQ (writeContactSheet (pictures, 5, "310x309+4+4", "setup-head-tracking-contact-sheet.png"), juce::String());
}

} // namespace ambiro::test
