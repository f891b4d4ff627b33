// The head-tracking settings page over fake cameras, with the fake tracking
// library, an unusable one and none: every display state, the switch's rules,
// what a camera choice writes, a camera unplugged and plugged in again, the
// mirrored preview, spatial audio going off and on, the aspect-ratio examples,
// the sensitivity texts, calibration giving a hand-chosen layout back, and the
// page's looks in both themes and languages (PNG artefacts and a contact
// sheet: look at them).

#include "core/Commands.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "tests/support/Screenshot.h"
#include "tests/ui/toolkit/CameraFixture.h"
#include "ui/settings/QuenorSettingsHeadTrackingView.h"
#include "ui/toolkit/QuenorTheme.h"

namespace ambiro::test
{
namespace K = StateKeys;
using State = SettingsHeadTrackingViewCon::DisplayState;

namespace
{
// Picks the folder the harness looks in for the tracking library: the default one, a temporary one
// holding an incomplete library, or an empty File for none.
enum class Library
{
    none,
    usable,
    unusable
};

// The camera harness owns the tree, so the order is always makeCameras(), then show(), then
// reset() before the next case of a table. The page is a guest on that tree and must go before the
// harness does.
class HeadTrackingPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        buildQuenorSkinDrawables();
    }

    void TearDown() override { reset(); }

    // Table tests call this between cases as well. It keeps the recorded commands and the display
    // area, so a test that counts commands for each case has to clear them itself.
    void reset()
    {
        if (page != nullptr)
            page->removeFromDesktop();

        // The page goes first because it uses the harness's tree and camera services. Messages
        // still waiting are then delivered while the harness is alive, and the temporary folder is
        // deleted only after the harness that was given it.
        page.reset();
        pumpMessages (10);
        cameras.reset();

        if (unusableFolder.exists())
            unusableFolder.deleteRecursively();
    }

    // Prepares the harness completely before starting it. The defaults stand for a user who has
    // never chosen a camera: no name, index -1, tracking off.
    void makeCameras (juce::StringArray names, Library library, const juce::String& savedName = {},
                      int savedIndex = -1, bool tracking = false)
    {
        if (library == Library::unusable)
        {
            // A library file that binds no tracker: found, but not usable.
            unusableFolder = makeUniqueTempFolder ("ambiro-unusable-tracking-library");
            getIncompleteFakeLibrary().copyFileTo (unusableFolder.getChildFile (HeadTrackerLibrary::fileName));
        }

        const auto folder = library == Library::usable     ? HeadTrackerLibrary::getDefaultFolder()
                            : library == Library::unusable ? unusableFolder
                                                           : juce::File();
        cameras = std::make_unique<CameraScreenHarness> (std::move (names), folder);

        // The saved choice and the tree values have to be in place before start(), which is the
        // last call for that reason.
        cameras->saveChoice (savedName, savedIndex, tracking);
        // Starting in the home view makes the later change to the head-tracking page a real change
        // of view.
        cameras->state().setProperty (K::ViewState, (int) homeView, nullptr);
        // A layout other than the 8 channels that calibration switches to, with detection off, so
        // that a test can see whether the 6 comes back.
        cameras->state().setProperty (K::SurroundType, 6, nullptr);
        cameras->state().setProperty (K::DetectAudioConfig, false, nullptr);
        // -1 means "detect it": the page replaces it with a factor worked out from the display
        // area.
        cameras->state().setProperty (K::AspectRatioFactor, -1.0, nullptr);
        cameras->start();
    }

    // Brings the page up in steps: built hidden, put on the desktop if asked, view changed, and
    // only then made visible. The tests that take pictures or need a live preview image ask for
    // the desktop.
    QuenorSettingsHeadTrackingView& show (bool onDesktop = false)
    {
        SettingsHeadTrackingViewCon::Services services;
        services.page.invokeCommand = [this] (int command) { commands.push_back (command); };
        services.page.openUrl = [this] (const juce::String& url)
        {
            cameras->openedUrls.add (url);
            return true;
        };
        services.camera = cameras->pickerServices();
        // Read anew at each call, so a test can change displayArea while the page is open and the
        // next detection uses it.
        services.getMainDisplayArea = [this] { return displayArea; };

        page = std::make_unique<QuenorSettingsHeadTrackingView> (state(), services);
        page->setVisible (false);

        if (onDesktop)
            page->addToDesktop (0);

        changeViewState (state(), settingsHeadTrackingView);
        page->setVisible (true);
        return *page;
    }

    juce::ValueTree& state() { return cameras->state(); }
    int count (int command) const { return (int) std::count (commands.begin(), commands.end(), command); }

    std::unique_ptr<CameraScreenHarness> cameras;
    std::unique_ptr<QuenorSettingsHeadTrackingView> page;
    std::vector<int> commands;
    juce::Rectangle<int> displayArea { 0, 0, 1920, 1080 };
    juce::File unusableFolder;
};
} // namespace

TEST_F (HeadTrackingPage, ShowsTheStateTheTreeAsksFor)
{
    // One row is a saved choice plus three conditions, followed by what the page must show. The
    // switch columns describe the control, not the stored setting: with spatial audio off the
    // user's tracking stays true while the switch shows off. A null infoKey means the info box is
    // hidden.
    struct Case
    {
        const char* what;
        Library library;
        juce::String saved;
        int index;
        bool tracking, spatial, streamFails;
        State state;
        bool preview, switchOn, switchEnabled, calibrate, learnMore;
        const char* infoKey;
    };

    const Case cases[] = {
        { "tracking", Library::usable, "Cam A", 0, true, true, false, State::tracking, true, true, true, true, false, nullptr },
        { "tracking off", Library::usable, "Cam A", 0, false, true, false, State::off, false, false, true, false, false,
          "SHT_CAM_SELECTION_EDITOR_HT_DISABLED" },
        { "spatial audio off", Library::usable, "Cam A", 0, true, false, false, State::off, false, false, false, false,
          false, "SHT_CAM_SELECTION_EDITOR_HT_DISABLED" },
        { "stream failed", Library::usable, "Cam A", 0, true, true, true, State::streamFailed, false, false, true, false,
          false, "SHT_CAM_SELECTION_EDITOR_BAD_IMAGE_STREAM" },
        { "virtual camera", Library::usable, "OBS Virtual Camera", 1, true, true, false, State::virtualCamera, false,
          false, true, false, true, "SHT_CAM_SELECTION_EDITOR_DEFAULT" },
        { "no camera", Library::usable, "", -1, false, true, false, State::noCamera, false, false, true, false, true,
          "SHT_CAM_SELECTION_EDITOR_DEFAULT" },
        { "saved camera unplugged", Library::usable, "Cam Gone", 4, true, true, false, State::noCamera, false, false,
          true, false, true, "SHT_CAM_SELECTION_EDITOR_DEFAULT" },
        { "library unusable", Library::unusable, "Cam A", 0, true, true, false, State::off, false, false, true, false,
          false, "SHT_CAM_SELECTION_EDITOR_HT_DISABLED" },
        { "no library", Library::none, "Cam A", 0, true, true, false, State::unavailable, false, false, false, false,
          false, "SHT_HT_NOT_AVAILABLE" },
        { "no library, no camera", Library::none, "", -1, false, true, false, State::unavailable, false, false, false,
          false, false, "SHT_HT_NOT_AVAILABLE" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        makeCameras ({ "Cam A", "OBS Virtual Camera" }, c.library, c.saved, c.index, c.tracking);
        // Set before the page exists, so the page has to take it in while it is being built. The
        // stream failure below comes after, as a change to an open page.
        state().setProperty (K::DoConvolution, c.spatial, nullptr);
        auto& p = show();

        if (c.streamFails)
            state().setProperty (K::TEMP_HTImageStreamValid, false, nullptr);

        EXPECT_EQ (p.getDisplayState(), c.state);
        // The preview, its mirror toggle and the running camera feed go together, and in this
        // table only the tracking state has them.
        EXPECT_EQ (p.camera.cameraPreview.isVisible(), c.preview);
        EXPECT_EQ (p.camera.flipCameraToggle.isVisible(), c.preview);
        EXPECT_EQ (p.camera.isPreviewRunning(), c.preview);
        EXPECT_EQ (p.doHeadTrackingToggle.getToggleState(), c.switchOn);
        EXPECT_EQ (p.doHeadTrackingToggle.isEnabled(), c.switchEnabled);
        EXPECT_EQ (p.calibrateButton.isEnabled(), c.calibrate);
        EXPECT_EQ (p.learnMoreVCamButton.isVisible(), c.learnMore);
        EXPECT_EQ (p.htInfoTextEditor.isVisible(), c.infoKey != nullptr);
        // The camera list follows spatial audio alone: it stays enabled even without a library.
        EXPECT_EQ (p.camera.cameraDeviceSelector.isEnabled(), c.spatial);
        // JUCE keeps a component's alpha in eight bits, so 0.33 comes back as about 0.329 and
        // needs the tolerance.
        EXPECT_NEAR (p.camera.cameraDeviceSelector.getAlpha(), c.spatial ? 1.0f : 0.33f, 0.01f);

        if (c.infoKey != nullptr)
        {
            EXPECT_EQ (p.htInfoTextEditor.getText(), localise (c.infoKey));
        }

        // Showing the page never writes the choice.
        EXPECT_EQ (state()[K::HTCameraName].toString(), c.saved);
        // This holds even for rows where the tree's tracking is forced off, since the user's own
        // setting is a separate store.
        EXPECT_EQ (cameras->userTracking(), c.tracking);
        EXPECT_TRUE (commands.empty());
        // Takes page and harness down in the right order before the next row builds new ones.
        reset();
    }
}

TEST_F (HeadTrackingPage, TheSwitchsRules)
{
    struct Case
    {
        const char* what;
        Library library;
        juce::String saved;
        int index;
        // The switch before the click shows this value, so the click asks for its opposite.
        bool tracking; ///< before the click
        bool after;    ///< `DoHeadTracking` after the click
        int alerts;    ///< command 31 raised
    };

    const Case cases[] = {
        { "on", Library::usable, "Cam A", 0, false, true, 0 },
        { "off", Library::usable, "Cam A", 0, true, false, 0 },
        { "refused for a virtual camera", Library::usable, "OBS Virtual Camera", 1, false, false, 0 },
        { "refused without a camera", Library::usable, "", -1, false, false, 0 },
        { "an unusable library raises its alert", Library::unusable, "Cam A", 0, false, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        makeCameras ({ "Cam A", "OBS Virtual Camera" }, c.library, c.saved, c.index, c.tracking);
        auto& p = show();
        p.doHeadTrackingToggle.triggerClick();
        pumpMessages (10);

        EXPECT_EQ ((bool) state()[K::DoHeadTracking], c.after);
        // Tree, user and switch have to agree after the click, whether it was accepted or refused.
        EXPECT_EQ (cameras->userTracking(), c.after);
        EXPECT_EQ (p.doHeadTrackingToggle.getToggleState(), c.after) << "the switch springs back when refused";
        // The commands are not cleared between rows, so this count runs on. It fits because the
        // one row that raises the alert comes last.
        EXPECT_EQ (count (CommandIds::AlertNoHTDependencies), c.alerts);
        reset();
    }
}

TEST_F (HeadTrackingPage, ACameraChoiceSwitchesTrackingOnOrOff)
{
    makeCameras ({ "Cam A", "OBS Virtual Camera" }, Library::usable);
    auto& p = show();
    ASSERT_EQ (p.getDisplayState(), State::noCamera);

    // Item IDs start at 1 and camera indexes at 0, so ID 1 is "Cam A" at index 0. Picking it turns
    // tracking on without a touch of the switch.
    p.camera.cameraDeviceSelector.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (p.getDisplayState(), State::tracking);
    EXPECT_TRUE ((bool) state()[K::DoHeadTracking]);
    EXPECT_TRUE (cameras->userTracking());
    EXPECT_EQ ((int) state()[K::HTCameraIndex], 0);
    // Asks the manager itself, as the flags in the tree could say "on" while nothing is tracking.
    EXPECT_TRUE (cameras->harness.manager->isTrackingActive());

    // ID 2 is the virtual camera. Choosing it is accepted, but it turns tracking off in the tree,
    // for the user and in the manager.
    p.camera.cameraDeviceSelector.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (p.getDisplayState(), State::virtualCamera);
    EXPECT_FALSE ((bool) state()[K::DoHeadTracking]);
    EXPECT_FALSE (cameras->userTracking());
    EXPECT_FALSE (cameras->harness.manager->isTrackingActive());
}

TEST_F (HeadTrackingPage, UnplugGivesNoCameraAndReplugGivesTrackingAgain)
{
    makeCameras ({ "Cam A", "Cam B" }, Library::usable, "Cam B", 1, true);
    auto& p = show (true);
    // Asserted, because the steps after it mean nothing unless tracking was running to begin with.
    ASSERT_EQ (p.getDisplayState(), State::tracking);

    cameras->plug ({ "Cam A" });
    EXPECT_EQ (p.getDisplayState(), State::noCamera);
    EXPECT_EQ (p.camera.cameraDeviceSelector.getText(), "Select your hardware webcam");
    // Unplugging changes what is shown but not what is stored. The name and both tracking settings
    // are kept, and that lets the camera's return resume tracking without a click.
    EXPECT_EQ (state()[K::HTCameraName].toString(), "Cam B");
    EXPECT_TRUE ((bool) state()[K::DoHeadTracking]);
    EXPECT_TRUE (cameras->userTracking());
    saveComponentScreenshot (p, "head-tracking-page-unplugged");

    cameras->plug ({ "Cam A", "Cam B" });
    EXPECT_EQ (p.getDisplayState(), State::tracking);
    EXPECT_EQ (p.camera.cameraDeviceSelector.getText(), "Cam B");
    // The pointer is checked before its name is read. "Cam B" must be the camera listened to, not
    // merely the one shown in the list, although "Cam A" stayed plugged in throughout.
    ASSERT_NE (cameras->harness.getListenedCamera(), nullptr);
    EXPECT_EQ (cameras->harness.getListenedCamera()->name, "Cam B");
}

TEST_F (HeadTrackingPage, PreviewsAMirroredFrame)
{
    makeCameras ({ "Cam A" }, Library::usable, "Cam A", 0, true);
    // Set to false first, so that one click on the toggle gives true.
    state().setProperty (K::FlipHTCameraPreview, false, nullptr);
    auto& p = show (true);
    ASSERT_TRUE (p.camera.isPreviewRunning());

    p.camera.flipCameraToggle.triggerClick();
    pumpMessages (10);
    ASSERT_TRUE ((bool) state()[K::FlipHTCameraPreview]);
    ASSERT_TRUE (cameras->deliver (CameraScreenHarness::makeHalvesPicture()));
    // The frame reaches the preview through messages, so the test pumps until an image is there
    // and gives up after three seconds.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.camera.cameraPreview.getImage().isValid(); }, 3000));

    // The snapshot covers only the preview, so the pixel positions count from its top left corner:
    // x = 40 lies in the left half and x = 226 in the right. The picture is red on the left and
    // blue on the right, so blue at 40 proves the mirroring. The limits of 200 and 60 leave room
    // for scaled colours.
    const auto shot = p.createComponentSnapshot (p.camera.cameraPreview.getBounds());
    EXPECT_GT (shot.getPixelAt (40, 100).getBlue(), 200) << "the right half of the picture shows on the left";
    EXPECT_LT (shot.getPixelAt (40, 100).getRed(), 60);
    EXPECT_GT (shot.getPixelAt (226, 100).getRed(), 200);
    saveComponentScreenshot (p, "head-tracking-page-mirrored-preview");
}

TEST_F (HeadTrackingPage, SpatialAudioOffForcesTrackingOffInTheTreeOnly)
{
    makeCameras ({ "Cam A" }, Library::usable, "Cam A", 0, true);
    // Written before the page is built, so that the false below is a real change; a ValueTree
    // stays silent when a value is set to what it already is.
    state().setProperty (K::DoConvolution, true, nullptr);
    auto& p = show();

    state().setProperty (K::DoConvolution, false, nullptr);
    EXPECT_FALSE ((bool) state()[K::DoHeadTracking]);
    // The user's own setting is left on while the tree's is forced off. That is how tracking can
    // come back below when spatial audio returns.
    EXPECT_TRUE (cameras->userTracking());
    EXPECT_EQ (p.getDisplayState(), State::off);
    EXPECT_FALSE (p.doHeadTrackingToggle.isEnabled());
    EXPECT_EQ (p.doHeadTrackingToggle.getTooltip(), localise ("SHT_FEATURE_DISABLED_TOOLTIP"));

    state().setProperty (K::DoConvolution, true, nullptr);
    EXPECT_TRUE ((bool) state()[K::DoHeadTracking]);
    EXPECT_EQ (p.getDisplayState(), State::tracking);
    EXPECT_EQ (p.doHeadTrackingToggle.getTooltip(), juce::String());
}

// Items 1 to 5 stand for 4:3, 16:9, 21:9, 32:9 and N/A. The match is loose: 1440 x 900 is 1.6 and
// counts as 16:9, and 2560 x 1080 is 2.37 and counts as 21:9. 1280 x 1024 is 1.25, too far from
// 4:3, so it gives N/A, as does an empty display of 0 x 0.
TEST_F (HeadTrackingPage, AspectRatioExamples)
{
    struct Case
    {
        int width, height, item;
        double factor;
    };

    const Case cases[] = {
        { 1920, 1080, 2, 2.0 }, { 1440, 900, 2, 2.0 },  { 2560, 1080, 3, 1.5 }, { 3440, 1440, 3, 1.5 },
        { 5120, 1440, 4, 1.0 }, { 1024, 768, 1, 2.5 },  { 1280, 1024, 5, 1.0 }, { 0, 0, 5, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        EXPECT_EQ (SettingsHeadTrackingViewCon::aspectRatioItemFor (c.width, c.height), c.item);
        EXPECT_EQ (SettingsHeadTrackingViewCon::aspectRatioFactorFor (c.item), c.factor);
    }

    // Item 0 is what a JUCE combo box reports when nothing is selected, and it gives no factor.
    EXPECT_EQ (SettingsHeadTrackingViewCon::aspectRatioFactorFor (0), 0.0);

    // "Detect it" (-1) on a 1920 x 1080 display writes 16:9; a chosen ratio survives a restart; Refresh detects again.
    makeCameras ({ "Cam A" }, Library::usable);
    auto& p = show();
    // makeCameras() left -1 in the tree, so opening the page was enough to write 2.0 for the 1920
    // x 1080 display area.
    EXPECT_EQ ((double) state()[K::AspectRatioFactor], 2.0);
    EXPECT_EQ (p.currentAspectRatioSelector.getText(), "16:9");

    p.currentAspectRatioSelector.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ ((double) state()[K::AspectRatioFactor], 1.0) << "N/A shares 32:9's factor";
    p.currentAspectRatioSelector.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ ((double) state()[K::AspectRatioFactor], 1.5);

    // Stands in for a restart: the page is new and the tree keeps its values. The reference p is
    // dead from here on, so the lines below go through the page pointer.
    page.reset();
    show();
    EXPECT_EQ ((double) state()[K::AspectRatioFactor], 1.5) << "a hand-chosen ratio is not replaced at start-up";
    EXPECT_EQ (page->currentAspectRatioSelector.getText(), "21:9");

    page->autoDetectButton.triggerClick();
    pumpMessages (10);
    EXPECT_EQ ((double) state()[K::AspectRatioFactor], 2.0);

    // Anyone writing "detect it" makes the page detect the display in use.
    displayArea = { 0, 0, 1024, 768 };
    state().setProperty (K::AspectRatioFactor, -1.0, nullptr);
    EXPECT_EQ ((double) state()[K::AspectRatioFactor], 2.5);
    EXPECT_EQ (page->currentAspectRatioSelector.getText(), "4:3");
}

// The slider's value goes into the tree by way of a float. 0.5, 1 and 2 survive that exactly, but
// 1.3 becomes 1.2999999523162842. The label has to hide this and read "1.3", and whole numbers
// show no decimals.
TEST_F (HeadTrackingPage, SensitivityTexts)
{
    struct Case
    {
        double slider;
        double stored;
        const char* shown;
    };

    const Case cases[] = {
        { 0.5, 0.5, "0.5" },
        { 0.7, (double) 0.7f, "0.7" },
        { 1.0, 1.0, "1" },
        { 1.3, 1.2999999523162842, "1.3" },
        { 2.0, 2.0, "2" },
    };

    makeCameras ({ "Cam A" }, Library::usable);
    auto& p = show();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        p.lambdaSlider.setValue (c.slider, juce::sendNotificationSync);
        // Compared exactly on purpose: a value that had not gone through a float would fail for
        // 0.7 and 1.3.
        EXPECT_EQ ((double) state()[K::ScalingFactor], c.stored);
        EXPECT_EQ (p.lambdaLevelLabel.getText(), c.shown);
    }

    state().setProperty (K::ScalingFactor, 0.8, nullptr);
    // Here the value arrives from the tree. The tolerance leaves room for rounding to a float,
    // which moves 0.8 by about 0.00000001.
    EXPECT_NEAR (p.lambdaSlider.getValue(), 0.8, 1e-6);
    EXPECT_EQ (p.lambdaLevelLabel.getText(), "0.8");
}

// Both rows start with 6 channels and calibrate with 8. With detection off the 6 is put back at
// the end; with detection on the page leaves the 8 alone.
TEST_F (HeadTrackingPage, CalibrationGivesAHandChosenLayoutBack)
{
    struct Case
    {
        const char* what;
        bool detect;
        int layoutAfter;
    };

    const Case cases[] = {
        { "hand-chosen 5.1 comes back", false, 6 },
        { "with detection on the detector decides", true, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        makeCameras ({ "Cam A" }, Library::usable, "Cam A", 0, true);
        state().setProperty (K::DetectAudioConfig, c.detect, nullptr);
        auto& p = show();

        p.calibrateButton.triggerClick();
        pumpMessages (10);
        // The layout changes with the click itself, before any sound is reported as playing.
        EXPECT_EQ ((int) state()[K::SurroundType], 8);
        EXPECT_EQ (count (CommandIds::PlayHeadTrackingSound), 1);

        // No sound is really played. The test writes the flag that says so, and the page takes the
        // button's text and state and the locked camera list from it.
        state().setProperty (K::TEMP_TestPlaying, true, nullptr);
        EXPECT_EQ (p.calibrateButton.getButtonText(), "Stop Calibration");
        EXPECT_TRUE (p.calibrateButton.getToggleState());
        EXPECT_FALSE (p.camera.cameraDeviceSelector.isEnabled());

        // The end of the sound is the cue for giving the layout back, so the flag has to go from
        // true to false; it is not done by a second click.
        state().setProperty (K::TEMP_TestPlaying, false, nullptr);
        EXPECT_EQ (p.calibrateButton.getButtonText(), "Calibrate");
        EXPECT_EQ ((int) state()[K::SurroundType], c.layoutAfter);
        EXPECT_TRUE (p.camera.cameraDeviceSelector.isEnabled());
        reset();
        // reset() keeps the commands, and the count of 1 above has to hold for each row.
        commands.clear();
    }
}

// The virtual camera is saved so that its "learn more" button is visible. The three clicks are
// delivered in the order they were made, so the positions in openedUrls match them.
TEST_F (HeadTrackingPage, HelpLinksAndTabs)
{
    makeCameras ({ "Cam A", "OBS Virtual Camera" }, Library::usable, "OBS Virtual Camera", 1, false);
    auto& p = show();

    p.headTrackingHelpButton.triggerClick();
    p.learnMoreVCamButton.triggerClick();
    p.calibrateHelpButton.triggerClick();
    pumpMessages (10);
    // Asserted, as the next lines read positions 0 to 2.
    ASSERT_EQ (cameras->openedUrls.size(), 3);
    EXPECT_EQ (cameras->openedUrls[0], p.getSensitivityHelpUrl());
    EXPECT_EQ (cameras->openedUrls[1], p.camera.getVirtualCameraHelpUrl());
    EXPECT_EQ (cameras->openedUrls[2], p.camera.getVirtualCameraHelpUrl());

    EXPECT_FALSE (p.headTrackingButton.isEnabled()) << "the page's own tab";
    // A click on another tab changes the view in the tree, and whoever shows the pages follows
    // that.
    p.usersButton.triggerClick();
    pumpMessages (10);
    EXPECT_EQ ((int) state()[K::ViewState], (int) settingsUsersView);
}

// Two languages, two themes and seven looks give 28 pictures. Besides saving them, the test checks
// what can be checked without eyes: that the controls lie inside the page and that the
// aspect-ratio row does not overlap.
TEST_F (HeadTrackingPage, LooksInEveryStateThemeAndLanguage)
{
    struct Look
    {
        const char* name;
        Library library;
        juce::String saved;
        int index;
        bool tracking, spatial, streamFails;
    };

    const Look looks[] = {
        { "tracking", Library::usable, "Cam A", 0, true, true, false },
        { "off", Library::usable, "Cam A", 0, false, true, false },
        { "stream-failed", Library::usable, "Cam A", 0, true, true, true },
        { "virtual", Library::usable, "OBS Virtual Camera", 1, true, true, false },
        { "no-camera", Library::usable, "", -1, false, true, false },
        { "no-spatial-audio", Library::usable, "Cam A", 0, true, false, false },
        { "unavailable", Library::none, "Cam A", 0, true, true, false },
    };

    juce::StringArray pictures;

    for (const auto language : { UILanguages::english, UILanguages::japanese })
    {
        // Installed before the page is built, so that the page makes its texts in this language.
        installLocalisationTable (language);

        for (const auto theme : { UIThemes::dark, UIThemes::light })
        {
            // Setting the variable and applying the skin are two steps, and both come before the
            // page is built.
            currentUITheme = theme;
            applyQuenorTheme();

            for (const auto& look : looks)
            {
                makeCameras ({ "Cam A", "OBS Virtual Camera" }, look.library, look.saved, look.index, look.tracking);
                // The tree is given the same language and theme as the globals above, so the page
                // and its skin agree.
                state().setProperty (K::UILanguage, language, nullptr);
                state().setProperty (K::UITheme, theme, nullptr);
                state().setProperty (K::DoConvolution, look.spatial, nullptr);
                auto& p = show (true);

                if (look.streamFails)
                    state().setProperty (K::TEMP_HTImageStreamValid, false, nullptr);

                // Only this state has a preview. Waiting for the frame keeps the picture from
                // being taken before the camera image is there.
                if (p.getDisplayState() == State::tracking)
                {
                    cameras->deliver (CameraScreenHarness::makeHalvesPicture());
                    pumpMessagesUntil ([&] { return p.camera.cameraPreview.getImage().isValid(); }, 3000);
                }

                // The texts differ in length between the languages, so the bounds are checked
                // again for each combination.
                for (auto* c : std::initializer_list<juce::Component*> {
                         &p.doHeadTrackingToggle, &p.camera.cameraDeviceSelector, &p.calibrateButton,
                         &p.htInfoTextEditor, &p.lambdaSlider, &p.currentAspectRatioSelector, &p.autoDetectButton })
                    EXPECT_TRUE (p.getLocalBounds().contains (c->getBounds())) << c->getName();

                EXPECT_FALSE (p.aspectRatioLabel.getBounds().intersects (p.currentAspectRatioSelector.getBounds()));
                EXPECT_FALSE (p.currentAspectRatioSelector.getBounds().intersects (p.autoDetectButton.getBounds()));

                // Look, theme and language are all in the name, so no picture overwrites another.
                // Theme 1 is dark.
                const auto name = juce::String ("head-tracking-page-") + look.name + (theme == 1 ? "-dark" : "-light")
                                  + (language == UILanguages::japanese ? "-ja" : "-en");
                const auto file = saveComponentScreenshot (p, name);
                EXPECT_TRUE (file.existsAsFile());
                pictures.add (file.getFullPathName());
                reset();
            }
        }
    }

    // The theme is global and the loop ends on light, so dark is put back. The language needs no
    // such step for this fixture, as SetUp installs English before each test.
    currentUITheme = UIThemes::dark;
    applyQuenorTheme();
    // The 7 equals the number of looks, so the 28 pictures divide evenly into four groups, one for
    // each pair of language and theme.
    EXPECT_EQ (writeContactSheet (pictures, 7, "310x309+4+4", "head-tracking-page-contact-sheet.png"), juce::String());
}

} // namespace ambiro::test
