/*
 * Connects the audio page to the state tree in both directions. User actions write properties, and
 * valueTreePropertyChanged brings the controls in line with them, mostly with silent updates so
 * that a change does not echo back. The constructor attaches the handlers first and then replays
 * the stored keys through that same method, which makes it the one place where stored values reach
 * the controls. Distance levels count from 0 in the tree and from 1 on screen, and
 * applyMaxDistance fits them to the loaded set. Switching detection off takes a detour through an
 * asynchronous question, so its answer may arrive after the page is gone.
 */
#include "ui/settings/SettingsAudioViewCon.h"

#include "core/Commands.h"
#include "core/CoreHelpers.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/SurroundLayout.h"
#include "core/ViewId.h"
#include "ui/toolkit/AlertWindows.h"
#include "ui/toolkit/SkinAddresses.h"

namespace ambiro
{
namespace Keys = StateKeys;

namespace
{
// Shared by the three layout buttons so that switching one on switches its siblings off. The
// number has no meaning beyond being the same for all three.
constexpr int layoutRadioGroup = 1234;
} // namespace

SettingsAudioViewCon::Services SettingsAudioViewCon::Services::makeDefault()
{
    Services s;
    // The cast assigns just the inherited part of the services, leaving the audio page's own
    // callback to be filled in next.
    static_cast<SettingsPageServices&> (s) = SettingsPageServices::makeDefault();
    s.confirmDisableDetection = showDisableDetectionAlert;
    return s;
}

void SettingsAudioViewCon::showDisableDetectionAlert (juce::ValueTree tree, std::function<void (bool)> answer)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* alert = new LinkAlertWindow (localise ("WARN_SETTINGS_DISABLE_DETECT_TITLE"),
                                       localise ("WARN_SETTINGS_DISABLE_DETECT_MESSAGE"));
    // Kept in a variable because markPrimaryAlertButton is given the same text as the button added
    // below.
    const auto cancelText = localise ("WARN_SETTINGS_DISABLE_DETECT_CANCEL_BUTTON");
    alert->addButton (localise ("WARN_SETTINGS_DISABLE_DETECT_OK_BUTTON"), 1);
    alert->addButton (cancelText, 0);
    alert->setLinkUrl (getChannelDetectionHelpUrl (tree));
    markPrimaryAlertButton (alert, cancelText);
    // The last argument lets the window delete itself once dismissed, which is why the raw pointer
    // is not kept. The call returns at once and the answer comes through the callback.
    alert->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [answer] (int result)
                                {
                                    // Any result other than 1 counts as a refusal, including the 0
                                    // of the cancel button.
                                    if (answer)
                                        answer (result == 1);
                                }),
                            true);
}

SettingsAudioViewCon::SettingsAudioViewCon (juce::ValueTree stateTree, Services servicesToUse)
    : SettingsAudioView (std::move (stateTree)), services (std::move (servicesToUse))
{
    updatesAlertIcon.setVisible (false);
    tree.addListener (this);
    attachSettingsFrameActions (*this, settingsAudioView, services);

    autoDetectButton.onClick = [this] { autoDetectClicked(); };
    testSoundButton.onClick = [this]
    {
        if (services.invokeCommand)
            services.invokeCommand (CommandIds::PlayTestSound);
    };

    for (auto [button, channels] : getLayoutButtons())
    {
        // The count is copied into n because a structured binding cannot be captured directly in
        // C++17.
        button->onClick = [this, n = channels] { surroundConfigClicked (n); };
        button->setRadioGroupId (layoutRadioGroup);
    }

    pregainSlider.onValueChange = [this]
    {
        const auto v = (int) pregainSlider.getValue();
        // The write comes back through valueTreePropertyChanged, which sets the slider silently,
        // so the round trip ends there.
        tree.setProperty (Keys::PreGainBoost, v, nullptr);
        updatePreGainLabels (v);
    };
    distanceSlider.onValueChange = [this]
    {
        const auto v = (int) distanceSlider.getValue();
        setTreeAndUserProperty (tree, Keys::AmbiroLevel, Keys::ambiro_level, v);
        updateDistanceLabels (v);
    };
    currentCommunicationSelector.onChange
        = [this] { tree.setProperty (Keys::CommunicationsOutput, currentCommunicationSelector.getText(), nullptr); };

    // TEMP_MaxDistance comes last so that the level shown before it is fitted to the set's
    // distances. CommunicationsOutput is missing from the list because the OutputDevices branch
    // applies it.
    for (const auto& key : { Keys::PreGainBoost, Keys::AmbiroLevel, Keys::SurroundType, Keys::DetectAudioConfig,
                             Keys::OutputDevices, Keys::TEMP_MaxDistance })
        valueTreePropertyChanged (tree, key);
}

SettingsAudioViewCon::~SettingsAudioViewCon()
{
    tree.removeListener (this);
}

// Runs for tree changes and is also called directly to refresh single keys. Each branch therefore
// reads the value from the tree and must tolerate being run again with nothing changed.
void SettingsAudioViewCon::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (followFrameKey (key))
        return;

    if (key == Keys::DetectAudioConfig)
    {
        const auto detecting = static_cast<bool> (tree.getProperty (Keys::DetectAudioConfig, false));
        autoDetectButton.setToggleState (detecting, juce::dontSendNotification);
        for (auto [button, channels] : getLayoutButtons())
        {
            juce::ignoreUnused (channels);
            // While detection chooses the layout, the buttons are disabled and let clicks through,
            // and configDummyButton is shown.
            button->setInterceptsMouseClicks (! detecting, ! detecting);
            button->setEnabled (! detecting);
        }
        configDummyButton.setVisible (detecting);
    }
    else if (key == Keys::PreGainBoost)
    {
        const auto v = (int) tree.getProperty (Keys::PreGainBoost, 0);
        pregainSlider.setValue (v, juce::dontSendNotification);
        updatePreGainLabels (v);
    }
    else if (key == Keys::AmbiroLevel)
    {
        // A negative stored level is treated as 0. With the slider enabled, a changed value also
        // runs onValueChange, which passes the level on to the user's property.
        const auto v = juce::jmax (0, (int) tree.getProperty (Keys::AmbiroLevel, 0));
        // While no HRTF set gives the distances, the slider only shows the level.
        distanceSlider.setValue (v,
                                 distanceSlider.isEnabled() ? juce::sendNotificationSync : juce::dontSendNotification);
        updateDistanceLabels (v);
    }
    else if (key == Keys::TEMP_MaxDistance)
    {
        applyMaxDistance();
    }
    else if (key == Keys::CommunicationsOutput)
    {
        currentCommunicationSelector.setText (tree.getProperty (Keys::CommunicationsOutput).toString(),
                                              juce::dontSendNotification);
    }
    else if (key == Keys::OutputDevices)
    {
        // Item ids are the list position plus one, since 0 means no selection in a combo box.
        // Empty names are skipped but still use up their number: "A", "", "B" get ids 1 and 3.
        currentCommunicationSelector.clear (juce::dontSendNotification);
        if (const auto* names = tree.getProperty (Keys::OutputDevices).getArray())
            for (int i = 0; i < names->size(); ++i)
                if (const auto name = names->getReference (i).toString(); name.isNotEmpty())
                    currentCommunicationSelector.addItem (name, i + 1);

        // Clearing the list also cleared the shown text, so the stored device name is put back.
        valueTreePropertyChanged (tree, Keys::CommunicationsOutput);
    }
    else if (key == Keys::SurroundType)
    {
        // The radio group switches the other two off. A type that matches no button leaves the
        // toggles as they are.
        const auto type = (int) tree.getProperty (Keys::SurroundType, unknownLayout);
        for (auto [button, channels] : getLayoutButtons())
            if (channels == type)
                button->setToggleState (true, juce::dontSendNotification);
    }
    else if (key == Keys::TEMP_TestPlaying)
    {
        const auto playing = static_cast<bool> (tree.getProperty (Keys::TEMP_TestPlaying, false));
        testSoundButton.setToggleState (playing, juce::dontSendNotification);
        // Once playback ends, each wheel gets its own layout again, as when the page was built.
        if (! playing)
            for (auto [button, channels] : getLayoutButtons())
                button->wheel.setChannelLayout (channels, false);
    }
    else if (key == Keys::TEMP_ChannelLevels)
    {
        showLevelsOnWheel();
    }
    else if (key == Keys::DoHeadTracking)
    {
        // Without a user or a stored level there is nothing to return to: the
        // level stays as it is rather than falling to the first.
        const auto stored = getCurrentUserProperty (tree, Keys::ambiro_level);
        if (! stored.isVoid() && (stored.isInt() || stored.isInt64() || stored.isDouble()))
            tree.setProperty (Keys::AmbiroLevel, stored, nullptr);
    }
}

void SettingsAudioViewCon::visibilityChanged()
{
    if (! isVisible())
        return;

    // DoHeadTracking comes last because its branch may replace AmbiroLevel with the level stored
    // for the current user.
    for (const auto& key : { Keys::AmbiroLevel, Keys::DriverUpdateMessage, Keys::DoHeadTracking })
        valueTreePropertyChanged (tree, key);
}

// Switching on, or having no confirmation service, takes effect at once. Switching off leaves the
// tree untouched until the answer arrives, although the button already shows off.
void SettingsAudioViewCon::autoDetectClicked()
{
    const auto on = autoDetectButton.getToggleState();

    if (on || ! services.confirmDisableDetection)
    {
        applyDetection (on);
        return;
    }

    // The callback holds a safe pointer, which becomes null if the page is deleted while the
    // question is open.
    services.confirmDisableDetection (tree,
                                      [page = self] (bool confirmed)
                                      {
                                          if (page == nullptr)
                                              return;

                                          // The tree still holds true at this point, so writing
                                          // true again would send no change that could restore the
                                          // button.
                                          if (! confirmed)
                                              page->autoDetectButton.setToggleState (true, juce::dontSendNotification);

                                          page->applyDetection (! confirmed);
                                      });
}

void SettingsAudioViewCon::applyDetection (bool on)
{
    setTreeAndUserProperty (tree, Keys::DetectAudioConfig, Keys::detect_audio_config, on);
}

void SettingsAudioViewCon::surroundConfigClicked (int channels)
{
    // The test is stopped before the layout changes, so the wheels are reset first and further
    // levels are ignored.
    tree.setProperty (Keys::TEMP_TestPlaying, false, nullptr);
    tree.setProperty (Keys::SurroundType, channels, nullptr);
}

// Step 3 adds ": +3" to the name and shows "3" in the level label. Step 0 leaves the plain name
// and hides the level label.
void SettingsAudioViewCon::updatePreGainLabels (int step)
{
    auto text = localise ("SA_PREGAIN_LABEL");
    if (step != 0)
        text << ": +" << step;
    pregainLabel.setText (text, juce::dontSendNotification);
    pregainLevelLabel.setVisible (step > 0);
    pregainLevelLabel.setText (juce::String (step), juce::dontSendNotification);
}

void SettingsAudioViewCon::updateDistanceLabels (int level)
{
    distanceLabel.setText (localise ("SA_DISTANCE_LABEL") + ": " + juce::String (level + 1),
                           juce::dontSendNotification);
    distanceLevelLabel.setText (juce::String (level + 1), juce::dontSendNotification);
    distanceSlider.repaint();
}

// The property counts distances, so the highest level is one less. With 4 distances the range is 0
// to 3; a stored level of 5 becomes 3 and is displayed as 4.
void SettingsAudioViewCon::applyMaxDistance()
{
    const auto m = (float) static_cast<double> (tree.getProperty (Keys::TEMP_MaxDistance, 0));

    // A set with at most one distance (or none loaded yet) leaves a single
    // level: the slider stays at it, disabled, rather than taking an empty
    // or negative range.
    if (m < 2.0f)
    {
        distanceSlider.setRange (0.0, 1.0, 1.0);
        distanceSlider.setValue (0.0, juce::dontSendNotification);
        distanceSlider.setEnabled (false);

        // With exactly one distance a higher level falls to 0. With none loaded the level is left
        // alone, so it is still there when a set arrives. The slider is already disabled here, so
        // the tree write does not reach the user's stored level through onValueChange.
        if (m >= 1.0f && (float) static_cast<double> (tree.getProperty (Keys::AmbiroLevel, 0)) > 0.0f)
        {
            tree.setProperty (Keys::AmbiroLevel, 0.0, nullptr);
            updateDistanceLabels (0);
        }
        return;
    }

    distanceSlider.setEnabled (true);
    // The range has to be set before the value, because the slider limits a value to the range it
    // has at that moment.
    distanceSlider.setRange (0.0, (double) (m - 1.0f), 1.0);

    const auto level = (float) static_cast<double> (tree.getProperty (Keys::AmbiroLevel, 0));
    if (level > m - 1.0f)
    {
        // The AmbiroLevel branch moves the slider in response to this write, so it is not set
        // here.
        tree.setProperty (Keys::AmbiroLevel, (double) (m - 1.0f), nullptr);
        updateDistanceLabels ((int) (m - 1.0f));
    }
    else
    {
        distanceSlider.setValue (juce::jmax (0, (int) level), juce::dontSendNotification);
    }
}

void SettingsAudioViewCon::showLevelsOnWheel()
{
    if (! isVisible() || ! static_cast<bool> (tree.getProperty (Keys::TEMP_TestPlaying, false)))
        return;

    const auto* levels = tree.getProperty (Keys::TEMP_ChannelLevels).getArray();
    if (levels == nullptr)
        return;

    // Missing levels stay at 0 and those beyond the eighth are ignored. Eight slots cover the
    // largest layout, so the wheel can read its full channel count.
    std::array<float, 8> values {};
    for (int i = 0; i < juce::jmin (8, levels->size()); ++i)
        values[(size_t) i] = (float) static_cast<double> (levels->getReference (i));

    const auto type = (int) tree.getProperty (Keys::SurroundType, unknownLayout);
    for (auto [button, channels] : getLayoutButtons())
        if (channels == type)
            button->wheel.setChannelLevels (values.data(), channels);
}

} // namespace ambiro
