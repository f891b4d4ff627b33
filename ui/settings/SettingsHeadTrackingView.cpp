/*
 * Builds the head-tracking page and keeps it in step with the state tree. Widget handlers write
 * keys to the tree; `valueTreePropertyChanged` picks out the keys the page follows, moves to the
 * message thread and updates the widgets without notification, so showing a value does not write
 * it again. `getDisplayState` reduces the camera and the tree to one state, and `refreshDisplay`
 * derives the switch, the info text and the dimming from it. Calibration spans several calls: a
 * click stores the surround layout, and the end of the test sound or a three-second timer puts it
 * back.
 */
#include "ui/settings/SettingsHeadTrackingView.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/SurroundLayout.h"
#include "core/ViewId.h"
#include "ui/toolkit/SkinAddresses.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ambiro
{

namespace K = StateKeys;

namespace
{
constexpr float dimmedAlpha = 0.33f;

const char* const aspectRatioTexts[] = { "4:3", "16:9", "21:9", "32:9", "N/A" };
// Parallel to `aspectRatioTexts`: item id minus one is the index into both. Each of the first four
// factors is 32:9 divided by the ratio, rounded to the nearest half. "N/A" shares 1.0 with 32:9,
// so searches by factor stop after the fourth entry.
constexpr double aspectRatioFactors[] = { 2.5, 2.0, 1.5, 1.0, 1.0 };

bool boolOf (const juce::ValueTree& tree, const juce::Identifier& key, bool fallback = false)
{
    return static_cast<bool> (tree.getProperty (key, fallback));
}
} // namespace

//==============================================================================
SettingsHeadTrackingView::SettingsHeadTrackingView (juce::ValueTree treeToUse, CameraPicker::Services cameraServices)
    : SettingsViewBase (treeToUse), camera (*this, treeToUse, "SHT_CAM_DEVICE_SELECTOR_DEFAULT", std::move (cameraServices))
{
    setName ("view" + juce::String (settingsHeadTrackingView));

    lambdaSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    lambdaSlider.setRange (0.5, 2.0, 0.1);
    lambdaSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    doHeadTrackingToggle.setClickingTogglesState (true);

    // A virtual call from a constructor runs this class's version; an override in a derived class
    // is not reached yet.
    updateLocalisedTexts();

    for (auto* c : std::initializer_list<juce::Component*> {
             &aspectRatioLabel, &lambdaLevelLabel, &lambdaOnlyLabel, &lambdaSlider, &currentAspectRatioSelector,
             &camera.cameraDeviceSelector, &learnMoreVCamButton, &autoDetectButton, &htInfoTextEditor,
             &doHeadTrackingToggle, &headTrackingHelpButton, &camera.cameraPreview, &camera.flipCameraToggle,
             &calibrateButton, &calibrateHelpButton })
        addAndMakeVisible (c);

    // The toggle must stay above the camera preview to remain visible and clickable; `false`
    // leaves the keyboard focus where it is.
    camera.flipCameraToggle.toFront (false);

    // Clicks fall through these to whatever lies beneath, while their child components can still
    // be clicked.
    for (auto* c : std::initializer_list<juce::Component*> { &lambdaLevelLabel, &camera.cameraPreview, &lambdaOnlyLabel })
        c->setInterceptsMouseClicks (false, true);

    setUpReadOnlyTextEditor (htInfoTextEditor);

    currentAspectRatioSelector.clear (juce::dontSendNotification);

    // Ids start at 1 because a combo box reserves 0 for "nothing selected";
    // `onAspectRatioSelected` relies on that.
    for (int i = 0; i < numAspectRatioItems; ++i)
        currentAspectRatioSelector.addItem (aspectRatioTexts[i], i + 1);
}

SettingsHeadTrackingView::~SettingsHeadTrackingView() = default;

// Runs at construction, each time the page is shown and when spatial audio changes, because some
// texts depend on the tree as well as on the language.
void SettingsHeadTrackingView::updateLocalisedTexts()
{
    SettingsViewBase::updateLocalisedTexts();

    headlineLabel.setText (localise ("SHT_HEADLINE_LABEL"), juce::dontSendNotification);
    currentAspectRatioSelector.setTextWhenNothingSelected (localise ("SHT_ASPECT_RATIO_SELECTOR_DEFAULT"));
    camera.updateLocalisedTexts ("SHT_FLIP_CAMERA_BUTTON");
    learnMoreVCamButton.setButtonText (localise ("SHT_LEARN_MORE_VCAM_BUTTON"));
    autoDetectButton.setButtonText (localise ("SHT_DETECT_ASPECT_RATIO_BUTTON"));
    // Makes the same choice as `followTestSound`, so refreshing the texts while the sound plays
    // keeps the "in progress" caption.
    calibrateButton.setButtonText (localise (boolOf (tree, K::TEMP_TestPlaying) ? "SHT_CALIBRATE_BUTTON_IN_PROGRESS"
                                                                                 : "SHT_CALIBRATE_BUTTON_DEFAULT"));
    doHeadTrackingToggle.setButtonText ({});
    aspectRatioLabel.setText (localise ("SHT_ASPECT_RATIO_LABEL"), juce::dontSendNotification);
    aspectRatioLabel.setTooltip (localise ("SHT_ASPECT_RATIO_LABEL_TOOLTIP"));
    lambdaOnlyLabel.setText (localise ("SHT_HT_SENSITIVITY_LABEL"), juce::dontSendNotification);
    lambdaOnlyLabel.setTooltip (localise ("SHT_HT_SENSITIVITY_LABEL_TOOLTIP"));
    lambdaSlider.setTooltip (localise ("SHT_HT_SENSITIVITY_SLIDER_TOOLTIP"));

    // Without spatial audio the two controls explain why they are dimmed.
    const auto spatial = boolOf (tree, K::DoConvolution);
    camera.cameraDeviceSelector.setTooltip (
        localise (spatial ? "SHT_CAM_DEVICE_SELECTOR_TOOLTIP" : "SHT_FEATURE_DISABLED_TOOLTIP"));
    doHeadTrackingToggle.setTooltip (spatial ? juce::String() : localise ("SHT_FEATURE_DISABLED_TOOLTIP"));
}

//==============================================================================
SettingsHeadTrackingViewCon::Services SettingsHeadTrackingViewCon::Services::makeDefault (juce::ValueTree tree)
{
    Services s;
    s.page = SettingsPageServices::makeDefault();
    s.camera = CameraPicker::Services::makeDefault (std::move (tree));
    s.getMainDisplayArea = []
    {
        // `totalArea` is the whole display including any taskbar; the usable area would give a
        // distorted ratio. Without a primary display the empty rectangle ends up as item 5, "N/A".
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return display->totalArea;

        return juce::Rectangle<int>();
    };
    return s;
}

// The base is initialised first and takes its own copy of `servicesToUse.camera`; only afterwards
// is the whole struct moved into the member. Moving it earlier would hand the base an emptied
// camera service.
SettingsHeadTrackingViewCon::SettingsHeadTrackingViewCon (juce::ValueTree treeToUse, Services servicesToUse)
    : SettingsHeadTrackingView (std::move (treeToUse), servicesToUse.camera), services (std::move (servicesToUse))
{
    attachSettingsFrameActions (*this, settingsHeadTrackingView, services.page);
    updatesAlertIcon.setVisible (false);
    tree.addListener (this);

    camera.onCameraChosen = [this] { cameraChosen(); };
    camera.onCamerasChanged = [this] { refreshDisplay(); };
    camera.setMirrored (boolOf (tree, K::FlipHTCameraPreview));

    doHeadTrackingToggle.onClick = [this] { onHeadTrackingToggleClicked(); };
    lambdaSlider.onValueChange = [this] { onSensitivityChanged(); };
    currentAspectRatioSelector.onChange = [this] { onAspectRatioSelected(); };
    autoDetectButton.onClick = [this] { detectAspectRatio(); };
    headTrackingHelpButton.onClick = [this] { openSensitivityHelpArticle(); };
    calibrateButton.onClick = [this] { onCalibrateClicked(); };
    calibrateHelpButton.onClick = [this] { camera.openVirtualCameraHelpArticle(); };
    learnMoreVCamButton.onClick = [this] { camera.openVirtualCameraHelpArticle(); };

    showSavedAspectRatio();
    camera.rebuildCameraList();

    // Rounded through `float` like the value `onSensitivityChanged` writes. No notification is
    // sent, so opening the page does not write the sensitivity back to the tree.
    lambdaSlider.setValue ((double) (float) static_cast<double> (tree.getProperty (K::ScalingFactor, 1.0)),
                           juce::dontSendNotification);
    lambdaLevelLabel.setText (formatSensitivity (lambdaSlider.getValue()), juce::dontSendNotification);
    // A page built while the test sound is already playing starts with the button in its "in
    // progress" state.
    followTestSound();
    // Comes last because it reads the camera list built above. During construction its
    // `displayChanged` call reaches the empty version here, not a derived skin's override.
    refreshDisplay();
}

// The listener goes first, so that no later tree change calls into a page that is being torn down.
SettingsHeadTrackingViewCon::~SettingsHeadTrackingViewCon()
{
    tree.removeListener (this);
    camera.stopPreview();
}

//==============================================================================
SettingsHeadTrackingViewCon::DisplayState SettingsHeadTrackingViewCon::getDisplayState() const
{
    // A camera problem outranks the tree's switches: with an unplugged camera the result is
    // `noCamera` even when `DoHeadTracking` is on. Only without such a problem do the three keys
    // decide between `tracking` and `off`.
    if (const auto problem = findCameraProblem<DisplayState> (camera, streamFailed))
        return *problem;

    const auto canTrack = boolOf (tree, K::DoHeadTracking) && boolOf (tree, K::TEMP_HasHTDependencies)
                          && boolOf (tree, K::DoConvolution);
    return canTrack ? DisplayState::tracking : DisplayState::off;
}

// Safe to call repeatedly: it derives everything from the current state and changes no tree key
// itself. Handlers call it even when they wrote nothing, to bring the widgets back in line.
void SettingsHeadTrackingViewCon::refreshDisplay()
{
    const auto state = getDisplayState();
    const auto tracking = state == DisplayState::tracking;
    const auto spatial = boolOf (tree, K::DoConvolution);
    const auto library = state != DisplayState::unavailable;

    const auto infoKey = state == DisplayState::off
                             ? juce::String ("SHT_CAM_SELECTION_EDITOR_HT_DISABLED")
                             : getCameraProblemKey (state, "SHT_CAM_SELECTION_EDITOR_BAD_IMAGE_STREAM",
                                                    "SHT_CAM_SELECTION_EDITOR_DEFAULT");
    camera.showChoice (infoKey, htInfoTextEditor, learnMoreVCamButton,
                       state == DisplayState::virtualCamera || state == DisplayState::noCamera);

    // The switch shows whether tracking can run, not the stored wish. If `DoHeadTracking` is on
    // but the camera is missing, it shows off while the key keeps its value.
    doHeadTrackingToggle.setToggleState (tracking, juce::dontSendNotification);
    doHeadTrackingToggle.setEnabled (spatial && library);
    doHeadTrackingToggle.setAlpha (spatial && library ? 1.0f : dimmedAlpha);

    calibrateButton.setEnabled (tracking);
    calibrateButton.setAlpha (tracking ? 1.0f : dimmedAlpha);

    const auto testPlaying = boolOf (tree, K::TEMP_TestPlaying);
    // During the test sound the selector is locked but not dimmed; dimming is kept for missing
    // spatial audio.
    camera.cameraDeviceSelector.setEnabled (spatial && ! testPlaying);
    camera.cameraDeviceSelector.setAlpha (spatial ? 1.0f : dimmedAlpha);
    htInfoTextEditor.setAlpha (spatial ? 1.0f : dimmedAlpha);
    learnMoreVCamButton.setAlpha (spatial ? 1.0f : dimmedAlpha);

    displayChanged();
}

void SettingsHeadTrackingViewCon::visibilityChanged()
{
    if (isVisible())
    {
        refreshUpdateBadge();
        // The language or the tree may have changed while the page was hidden, so the texts are
        // fetched again before the state is shown.
        updateLocalisedTexts();
        refreshDisplay();
    }
    else
    {
        camera.stopPreview();
    }
}

void SettingsHeadTrackingViewCon::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    // Unrelated keys are dropped on the calling thread, which spares the message thread work for
    // every other write to the tree.
    static const juce::Identifier* const followed[] = {
        &K::DriverUpdateMessage, &K::AmbiroUpdateMessage, &K::TEMP_ambiroUpdateInProgress, &K::EnableSonar,
        &K::DoConvolution,       &K::DoHeadTracking,      &K::HTCameraIndex,               &K::HTCameraName,
        &K::TEMP_HTImageStreamValid, &K::TEMP_HasHTDependencies, &K::FlipHTCameraPreview,  &K::ScalingFactor,
        &K::AspectRatioFactor,   &K::TEMP_TestPlaying,
    };

    if (std::none_of (std::begin (followed), std::end (followed), [&key] (auto* k) { return *k == key; }))
        return;

    const auto value = tree.getProperty (key);
    // Key and value are captured by copy, so the lambda does not depend on the caller's references
    // if it runs after this callback has returned.
    const auto react = [this, key, value]
    {
        if (followFrameKey (key))
            return;

        // Must precede the branches below: this key ends in the final `else`, where
        // `refreshDisplay` already needs the new flag.
        if (key == K::TEMP_HTImageStreamValid)
            streamFailed = ! static_cast<bool> (value);

        if (key == K::FlipHTCameraPreview)
        {
            camera.setMirrored (static_cast<bool> (value));
        }
        else if (key == K::ScalingFactor)
        {
            lambdaSlider.setValue ((double) (float) static_cast<double> (value), juce::dontSendNotification);
            lambdaLevelLabel.setText (formatSensitivity (lambdaSlider.getValue()), juce::dontSendNotification);
            lambdaSlider.repaint();
        }
        else if (key == K::AspectRatioFactor)
        {
            // Writing -1 asks for detection. `detectAspectRatio` then writes a real factor, which
            // brings the callback here once more; factors are 0 or greater, so it stops there.
            if (static_cast<double> (value) == -1.0)
                detectAspectRatio();
        }
        else if (key == K::DoConvolution)
        {
            followSpatialAudio();
        }
        else if (key == K::TEMP_TestPlaying)
        {
            followTestSound();
            refreshDisplay();
        }
        else
        {
            refreshDisplay();
        }
    };

    // Workers, the engine and the camera watchdog write from their own threads.
    CameraPicker::runOnMessageThread (*this, react);
}

void SettingsHeadTrackingViewCon::followSpatialAudio()
{
    // Spatial audio off forces tracking off in the tree only; back on, the
    // user's own choice returns from the record.
    if (boolOf (tree, K::DoConvolution))
        tree.setProperty (K::DoHeadTracking, static_cast<bool> (getCurrentUserProperty (tree, K::do_head_tracking)),
                          nullptr);
    else
        tree.setProperty (K::DoHeadTracking, false, nullptr);

    // The tooltips explaining the dimmed controls depend on `DoConvolution`. The explicit refresh
    // also covers the case where `DoHeadTracking` already had the right value and the tree
    // reported no change.
    updateLocalisedTexts();
    refreshDisplay();
}

void SettingsHeadTrackingViewCon::followTestSound()
{
    const auto playing = boolOf (tree, K::TEMP_TestPlaying);
    calibrateButton.setButtonText (
        localise (playing ? "SHT_CALIBRATE_BUTTON_IN_PROGRESS" : "SHT_CALIBRATE_BUTTON_DEFAULT"));
    calibrateButton.setToggleState (playing, juce::dontSendNotification);

    // The layout is restored only on the change from playing to stopped. A "not playing" seen
    // before any sound, as in the constructor, restores nothing.
    if (playing)
        calibrationSoundSeen = true;
    else if (calibrationSoundSeen)
        restoreLayoutAfterCalibration();

    repaint();
}

//==============================================================================
int SettingsHeadTrackingViewCon::aspectRatioItemFor (int width, int height)
{
    // Also prevents a division by zero when no display was found.
    if (width <= 0 || height <= 0)
        return numAspectRatioItems;

    const auto ratio = (float) width / (float) height;
    // Divides 32:9 by the display's ratio and rounds to the nearest half, so near misses still
    // match. 1920x1080 gives 2.0 (16:9); 3440x1440 gives 1.488, rounded to 1.5 (21:9); 1920x1200
    // gives 2.22, rounded to 2.0, and counts as 16:9. 1280x1024 gives 2.84, rounded to 3.0, which
    // matches nothing and becomes "N/A".
    const auto x = std::floor (32.0f / (ratio * 9.0f) * 2.0f + 0.5f) * 0.5f;

    // Exact comparison works because multiples of 0.5 have no rounding error in `float`.
    for (int i = 0; i < 4; ++i)
        if (x == (float) aspectRatioFactors[i])
            return i + 1;

    return numAspectRatioItems;
}

double SettingsHeadTrackingViewCon::aspectRatioFactorFor (int itemId)
{
    return itemId >= 1 && itemId <= numAspectRatioItems ? aspectRatioFactors[itemId - 1] : 0.0;
}

// The stream's default of six significant digits hides the `float` rounding: 0.7 stored as
// 0.69999999 prints "0.7", and 1.0 prints "1". The classic locale keeps the decimal point a dot
// whatever the system's language.
juce::String SettingsHeadTrackingViewCon::formatSensitivity (double value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << value;
    return out.str();
}

void SettingsHeadTrackingViewCon::detectAspectRatio()
{
    const auto area = services.getMainDisplayArea != nullptr ? services.getMainDisplayArea() : juce::Rectangle<int>();
    currentAspectRatioSelector.setSelectedId (aspectRatioItemFor (area.getWidth(), area.getHeight()),
                                              juce::dontSendNotification);
    // Called directly because the selection above is silent; this way the factor is written even
    // when the detected item was already selected.
    onAspectRatioSelected();
}

void SettingsHeadTrackingViewCon::showSavedAspectRatio()
{
    // A ratio chosen earlier stays chosen; only "detect it" (-1) or an unknown value detects.
    const auto saved = static_cast<double> (tree.getProperty (K::AspectRatioFactor, -1.0));

    // A stored 0, written when nothing was selected, matches no entry and leads to detection.
    for (int i = 0; i < 4; ++i)
    {
        if (saved == aspectRatioFactors[i])
        {
            currentAspectRatioSelector.setSelectedId (i + 1, juce::dontSendNotification);
            return;
        }
    }

    detectAspectRatio();
}

void SettingsHeadTrackingViewCon::onAspectRatioSelected()
{
    const auto id = currentAspectRatioSelector.getSelectedId();

    if (id == 0)
        currentAspectRatioSelector.setTextWhenNothingSelected (localise ("SHT_ASPECT_RATIO_SELECTOR_DEFAULT"));

    tree.setProperty (K::AspectRatioFactor, aspectRatioFactorFor (id), nullptr);
}

void SettingsHeadTrackingViewCon::onSensitivityChanged()
{
    const auto value = (double) (float) lambdaSlider.getValue();
    // The tree reports this back to the page, which sets the slider silently, so the round trip
    // ends there.
    tree.setProperty (K::ScalingFactor, value, nullptr);
    lambdaLevelLabel.setText (formatSensitivity (value), juce::dontSendNotification);
}

// The button has already flipped itself when this runs, so its toggle state is what the user
// wants, not what is stored.
void SettingsHeadTrackingViewCon::onHeadTrackingToggleClicked()
{
    const auto wanted = doHeadTrackingToggle.getToggleState();
    streamFailed = false;

    if (! camera.isTrackingLibraryFound())
    {
        // The switch is disabled then; a click that still comes changes nothing.
    }
    else if (! boolOf (tree, K::TEMP_HasHTDependencies))
    {
        // A library that is there but unusable: the alert says what to reinstall.
        if (wanted && services.page.invokeCommand != nullptr)
            services.page.invokeCommand (CommandIds::AlertNoHTDependencies);
    }
    else if (boolOf (tree, K::DoConvolution) && ! camera.isVirtualCameraSelected()
             && (int) tree.getProperty (K::HTCameraIndex, -1) >= 0)
    {
        // The tree reports only values that change. Were the flag still false from an earlier
        // failure, the next failure would write the same value and go unnoticed.
        if (wanted)
            tree.setProperty (K::TEMP_HTImageStreamValid, true, nullptr);

        setTreeAndUserProperty (tree, K::DoHeadTracking, K::do_head_tracking, wanted);
    }

    // Undoes the button's own flip in the branches that wrote nothing.
    refreshDisplay();
}

void SettingsHeadTrackingViewCon::cameraChosen()
{
    // The failure belonged to the previous camera and must not hide the new one.
    streamFailed = false;
    camera.writeTrackingForChoice();
    refreshDisplay();
}

void SettingsHeadTrackingViewCon::onCalibrateClicked()
{
    const auto stopping = boolOf (tree, K::TEMP_TestPlaying);

    if (! stopping)
    {
        // A layout chosen by hand comes back when the calibration sound ends;
        // with detection on, the detector decides.
        const int current = tree.getProperty (K::SurroundType, surround71Layout);
        // `unknownLayout` means there is nothing to restore: either detection is on or the
        // calibration layout was already in use.
        layoutBeforeCalibration
            = ! boolOf (tree, K::DetectAudioConfig) && current != surround71Layout ? current : unknownLayout;
        calibrationSoundSeen = false;
        tree.setProperty (K::SurroundType, surround71Layout, nullptr);

        // A sound that never starts (the device is muted) gives the layout back too.
        juce::Timer::callAfterDelay (3000,
                                     [safe = juce::Component::SafePointer<SettingsHeadTrackingViewCon> (this)]
                                     {
                                         // The safe pointer turns null if the page is deleted
                                         // within the three seconds.
                                         if (safe != nullptr && ! safe->calibrationSoundSeen)
                                             safe->restoreLayoutAfterCalibration();
                                     });
    }

    if (services.page.invokeCommand != nullptr)
        services.page.invokeCommand (CommandIds::PlayHeadTrackingSound);
}

void SettingsHeadTrackingViewCon::restoreLayoutAfterCalibration()
{
    calibrationSoundSeen = false;

    // Detection is checked again because it may have been switched on since the click.
    if (layoutBeforeCalibration != unknownLayout && ! boolOf (tree, K::DetectAudioConfig))
        tree.setProperty (K::SurroundType, layoutBeforeCalibration, nullptr);

    // Clearing this makes a second call harmless: if the sound ends before the three-second timer
    // fires, the timer still calls this method but finds nothing to write.
    layoutBeforeCalibration = unknownLayout;
}

juce::String SettingsHeadTrackingViewCon::getSensitivityHelpUrl() const
{
    return "https://" + getWebHost (tree) + "/pages/help-head-tracking-aspect-ratio-and-sensitivity";
}

void SettingsHeadTrackingViewCon::openSensitivityHelpArticle()
{
    if (services.page.openUrl != nullptr)
        services.page.openUrl (getSensitivityHelpUrl());
}

} // namespace ambiro
