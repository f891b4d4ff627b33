// The audio settings page: its labels, the detection switch with its
// confirmation, the layout buttons, the test sound and its live levels, the
// distance slider within the HRTF set's distances, the communication list,
// and the level brought back when head tracking changes.

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/settings/SettingsTestSupport.h"
#include "ui/settings/QuenorSettingsAudioView.h"
#include "ui/toolkit/QuenorSkinDrawables.h"

#include <gtest/gtest.h>

namespace ambiro::test
{
namespace Keys = StateKeys;

namespace
{
// GoogleTest builds a new fixture for each test, so the tree, the recorded commands and the
// question count start fresh. A test first changes the tree if it needs to, then calls show(), and
// from then on drives the page through clicks or tree writes.
class AudioPage : public ::testing::Test
{
protected:
    // The English table goes in before any page exists, because the tests compare label texts word
    // for word. Level 1 and four distances are the start that "Distance: 2" and a slider maximum
    // of 3 are worked out from.
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        buildQuenorSkinDrawables();

        juce::NamedValueSet keys;
        keys.set (Keys::ambiro_level, 1);
        // The user's record and the tree are two stores with similar keys: ambiro_level here,
        // AmbiroLevel in the tree. Tests check both, since a control can write one without the
        // other.
        addCurrentUser (tree, keys);
        tree.setProperty (Keys::DetectAudioConfig, true, nullptr);
        tree.setProperty (Keys::SurroundType, 8, nullptr);
        tree.setProperty (Keys::AmbiroLevel, 1, nullptr);
        tree.setProperty (Keys::TEMP_MaxDistance, 4, nullptr);
    }

    // Builds the page over the fixture's tree, with services that record calls instead of acting.
    // A second call replaces the page, so references from an earlier call must not be used after
    // it.
    QuenorSettingsAudioView& show()
    {
        SettingsAudioViewCon::Services s;
        s.invokeCommand = [this] (int id) { commands.add (id); };
        s.openUrl = [] (const juce::String&) { return true; };
        // Answers at once, inside the call, with the value confirm holds at that moment. A test
        // therefore sets confirm before it clicks.
        s.confirmDisableDetection = [this] (juce::ValueTree, std::function<void (bool)> answer)
        {
            ++questions;
            answer (confirm);
        };
        page = std::make_unique<QuenorSettingsAudioView> (tree, s);
        page->setVisible (true);
        return *page;
    }

    juce::var userValue (const juce::Identifier& key) { return getCurrentUserProperty (tree, key); }

    juce::ValueTree tree { Keys::root };
    // Declared after the tree, so the page is destroyed before it.
    std::unique_ptr<QuenorSettingsAudioView> page;
    juce::Array<int> commands;
    int questions = 0;
    bool confirm = false;
};
} // namespace

TEST_F (AudioPage, LabelsShowOneBasedLevelsAndPreGainSteps)
{
    auto& p = show();
    // The tree counts levels from zero and the text adds one, so the level 1 from SetUp reads as
    // 2.
    EXPECT_EQ (p.distanceLabel.getText(), "Distance: 2");
    EXPECT_EQ (p.distanceLevelLabel.getText(), "2");
    EXPECT_EQ (p.headlineLabel.getText(), "Audio");
    EXPECT_EQ (p.audioButton.getButtonText(), "Audio");
    EXPECT_FALSE (p.audioButton.isEnabled());

    // Pre-gain is shown as stored, without the added one: 3 gives "+3". Zero drops the number from
    // the label and hides the level label.
    tree.setProperty (Keys::PreGainBoost, 0, nullptr);
    EXPECT_EQ (p.pregainLabel.getText(), "Pre-Gain");
    EXPECT_FALSE (p.pregainLevelLabel.isVisible());
    tree.setProperty (Keys::PreGainBoost, 3, nullptr);
    EXPECT_EQ (p.pregainLabel.getText(), "Pre-Gain: +3");
    EXPECT_TRUE (p.pregainLevelLabel.isVisible());
    EXPECT_EQ (p.pregainLevelLabel.getText(), "3");

    // A level below the slider's range lands on its lowest value, 0, and the text is then 0 + 1 =
    // 1.
    tree.setProperty (Keys::AmbiroLevel, -1, nullptr);
    EXPECT_EQ (p.distanceSlider.getValue(), 0.0);
    EXPECT_EQ (p.distanceLabel.getText(), "Distance: 1");
}

TEST_F (AudioPage, LayoutAtTheReferenceSize)
{
    auto& p = show();
    p.setBounds (0, 0, 620, 617);
    // JUCE calls resized() from setBounds only when the size changes. The direct call lays the
    // page out even if it already had this size.
    p.resized();

    EXPECT_EQ (p.autoDetectButton.getBounds(), juce::Rectangle<int> (234, 130, 252, 22));
    // The three layout buttons are 120 wide with gaps of 5: 225 + 125 = 350 and 350 + 125 = 475.
    // The test sound button ends at 354 + 116 = 470, level with the right edge of the 5.1 button.
    EXPECT_EQ (p.surroundConfig2chButton.getBounds(), juce::Rectangle<int> (225, 188, 120, 120));
    EXPECT_EQ (p.surroundConfig5d1Button.getBounds(), juce::Rectangle<int> (350, 188, 120, 120));
    EXPECT_EQ (p.surroundConfig7d1Button.getBounds(), juce::Rectangle<int> (475, 188, 120, 120));
    EXPECT_EQ (p.testSoundButton.getBounds(), juce::Rectangle<int> (354, 326, 116, 34));
    EXPECT_EQ (p.distanceOnlyLabel.getPosition(), juce::Point<int> (244, 378));
    EXPECT_EQ (p.distanceSlider.getX(), 247);
    EXPECT_EQ (p.distanceSlider.getWidth(), 330);
}

TEST_F (AudioPage, TurningDetectionOffAsksFirst)
{
    auto& p = show();
    EXPECT_TRUE (p.autoDetectButton.getToggleState());
    // Each button comes paired with its channel count. While detection is on they are all
    // disabled, yet the one for the tree's 8 channels still shows as chosen.
    for (auto [button, channels] : p.getLayoutButtons())
    {
        EXPECT_FALSE (button->isEnabled()) << channels;
        EXPECT_EQ (button->getToggleState(), channels == 8);
    }
    EXPECT_TRUE (p.configDummyButton.isVisible());

    // "No, take me back": detection stays on, and is written on again.
    confirm = false;
    p.autoDetectButton.triggerClick();
    // triggerClick only posts the click as a message, so nothing has happened until the messages
    // are pumped.
    pumpMessages (10);
    EXPECT_EQ (questions, 1);
    EXPECT_TRUE (p.autoDetectButton.getToggleState());
    EXPECT_EQ (tree[Keys::DetectAudioConfig], juce::var (true));
    EXPECT_EQ (userValue (Keys::detect_audio_config), juce::var (true));

    // "Yes, I'm sure": the layout buttons can be chosen.
    confirm = true;
    p.autoDetectButton.triggerClick();
    pumpMessages (10);
    EXPECT_EQ (questions, 2);
    EXPECT_EQ (tree[Keys::DetectAudioConfig], juce::var (false));
    EXPECT_EQ (userValue (Keys::detect_audio_config), juce::var (false));
    EXPECT_FALSE (p.configDummyButton.isVisible());
    for (auto [button, channels] : p.getLayoutButtons())
        EXPECT_TRUE (button->isEnabled()) << channels;

    // Marked as playing so that the next click can show a second effect: choosing a layout also
    // ends the test sound.
    tree.setProperty (Keys::TEMP_TestPlaying, true, nullptr);
    p.surroundConfig5d1Button.triggerClick();
    pumpMessages (10);
    EXPECT_EQ (tree[Keys::SurroundType], juce::var (6));
    EXPECT_EQ (tree[Keys::TEMP_TestPlaying], juce::var (false));
    EXPECT_TRUE (p.surroundConfig5d1Button.getToggleState());
    EXPECT_FALSE (p.surroundConfig7d1Button.getToggleState());

    // Turning it on again asks nothing.
    p.autoDetectButton.triggerClick();
    pumpMessages (10);
    // The count stays at 2, the two questions asked when turning detection off.
    EXPECT_EQ (questions, 2);
    EXPECT_EQ (tree[Keys::DetectAudioConfig], juce::var (true));

    // A layout outside 2, 6 and 8 turns nothing on.
    tree.setProperty (Keys::SurroundType, 4, nullptr);
    // The tree held 6 before the 4 was written, so the 5.1 button keeps its state from the last
    // layout that had a button.
    EXPECT_TRUE (p.surroundConfig5d1Button.getToggleState());
}

TEST_F (AudioPage, TestSoundShowsLevelsOnTheChosenLayoutOnly)
{
    auto& p = show();
    p.testSoundButton.triggerClick();
    pumpMessages (10);
    EXPECT_EQ (commands, juce::Array<int> { CommandIds::PlayTestSound });

    const juce::Array<juce::var> levels { 0.5, 0.5, 0.5, 0.0, 0.5, 0.5, 0.5, 0.5 };

    // No test sound: the wheels keep their static layouts.
    const auto before = p.surroundConfig7d1Button.wheel.getLevels();
    const auto otherBefore = p.surroundConfig5d1Button.wheel.getLevels();
    tree.setProperty (Keys::TEMP_ChannelLevels, levels, nullptr);
    EXPECT_EQ (p.surroundConfig7d1Button.wheel.getLevels(), before);

    tree.setProperty (Keys::TEMP_TestPlaying, true, nullptr);
    EXPECT_TRUE (p.testSoundButton.getToggleState());
    // The first value differs from the earlier array on purpose. A ValueTree tells its listeners
    // only about a changed value, so writing the same levels again would not reach the page.
    tree.setProperty (Keys::TEMP_ChannelLevels, juce::Array<juce::var> { 0.25, 0.5, 0.5, 0.0, 0.5, 0.5, 0.5, 0.5 },
                      nullptr);
    EXPECT_NE (p.surroundConfig7d1Button.wheel.getLevels(), before);
    // SurroundType is still 8, so only the 7.1 wheel may move.
    EXPECT_EQ (p.surroundConfig5d1Button.wheel.getLevels(), otherBefore);

    // The sound ends: the button goes off and the wheel returns to its layout.
    tree.setProperty (Keys::TEMP_TestPlaying, false, nullptr);
    EXPECT_FALSE (p.testSoundButton.getToggleState());
    EXPECT_EQ (p.surroundConfig7d1Button.wheel.getLevels(), before);
}

TEST_F (AudioPage, DistanceFollowsTheHrtfSetsDistances)
{
    auto& p = show();
    // The slider runs from 0 to the number of distances minus one: 4 gives 3, and further down 3
    // gives 2.
    EXPECT_EQ (p.distanceSlider.getMaximum(), 3.0);
    EXPECT_TRUE (p.distanceSlider.isEnabled());

    // A level above the set's largest is brought down to it.
    tree.setProperty (Keys::AmbiroLevel, 3, nullptr);
    pumpMessages (10);
    tree.setProperty (Keys::TEMP_MaxDistance, 3, nullptr);
    pumpMessages (10);
    EXPECT_EQ (p.distanceSlider.getMaximum(), 2.0);
    EXPECT_EQ ((int) tree[Keys::AmbiroLevel], 2);
    EXPECT_EQ (p.distanceLabel.getText(), "Distance: 3");

    // One distance: the only level; none loaded: the level is left alone.
    tree.setProperty (Keys::TEMP_MaxDistance, 1, nullptr);
    EXPECT_FALSE (p.distanceSlider.isEnabled());
    // With a single distance the only valid level is 0, so the 2 left from the step before is
    // written down to 0.
    EXPECT_EQ ((int) tree[Keys::AmbiroLevel], 0);
    tree.setProperty (Keys::AmbiroLevel, 2, nullptr);
    tree.setProperty (Keys::TEMP_MaxDistance, 0, nullptr);
    EXPECT_FALSE (p.distanceSlider.isEnabled());
    // With no distances the slider can only show 0, while the tree keeps 2. That is why the slider
    // returns to 2 once four distances are there again.
    EXPECT_EQ (p.distanceSlider.getValue(), 0.0);
    EXPECT_EQ ((int) tree[Keys::AmbiroLevel], 2);
    EXPECT_GE ((int) tree[Keys::AmbiroLevel], 0);

    tree.setProperty (Keys::TEMP_MaxDistance, 4, nullptr);
    EXPECT_TRUE (p.distanceSlider.isEnabled());
    EXPECT_EQ (p.distanceSlider.getValue(), 2.0);

    // Moving the slider writes the level to the tree and the user.
    p.distanceSlider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) tree[Keys::AmbiroLevel], 3);
    EXPECT_EQ ((int) userValue (Keys::ambiro_level), 3);
}

TEST_F (AudioPage, HeadTrackingBringsBackTheUsersStoredLevel)
{
    auto& p = show();
    tree.setProperty (Keys::AmbiroLevel, 3, nullptr);
    // The record is made to differ from the tree's 3, so the 1 that comes back can only have come
    // from the user.
    getCurrentUserRecord (tree)->setProperty (Keys::ambiro_level, 1);
    tree.setProperty (Keys::DoHeadTracking, true, nullptr);
    EXPECT_EQ ((int) tree[Keys::AmbiroLevel], 1);

    // Without a stored level (or a user) the level stays.
    getCurrentUserRecord (tree)->removeProperty (Keys::ambiro_level);
    tree.setProperty (Keys::AmbiroLevel, 2, nullptr);
    tree.setProperty (Keys::DoHeadTracking, false, nullptr);
    EXPECT_EQ ((int) tree[Keys::AmbiroLevel], 2);
    // No user record is found for this value, so there is no level to bring back and the 2 must
    // survive.
    tree.setProperty (Keys::CurrentUser, 5, nullptr);
    tree.setProperty (Keys::DoHeadTracking, true, nullptr);
    EXPECT_EQ ((int) tree[Keys::AmbiroLevel], 2);
    juce::ignoreUnused (p);
}

TEST_F (AudioPage, OutputDevicesKeepTheirNumbersAcrossGaps)
{
    auto& p = show();
    tree.setProperty (Keys::CommunicationsOutput, "Headset", nullptr);
    tree.setProperty (Keys::OutputDevices, juce::Array<juce::var> { "Speakers", "", "Headset" }, nullptr);

    auto& selector = p.currentCommunicationSelector;
    ASSERT_EQ (selector.getNumItems(), 2);
    // An item's ID is its position in the device list plus one, as JUCE keeps 0 for "nothing
    // selected". The empty name at position 1 is left out but still uses up ID 2, so "Headset" has
    // 3.
    EXPECT_EQ (selector.getItemId (0), 1);
    EXPECT_EQ (selector.getItemId (1), 3);
    EXPECT_EQ (selector.getText(), "Headset");

    // The ID is turned back into a device name before it is stored; the tree never sees the
    // number.
    selector.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (tree[Keys::CommunicationsOutput], juce::var ("Speakers"));
}

} // namespace ambiro::test
