// The home screen's two volume controls: sliders, readout gestures and
// typing, and the endpoints' own changes coming back.

#include "tests/support/MouseEvents.h"
#include "tests/ui/home/HomeFixture.h"

namespace ambiro
{
namespace
{
namespace K = StateKeys;
using test::FakeEndpoint;
using test::HomeScreen;
using Readout = HomeViewCon::Readout;

const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

TEST_F (HomeScreen, ReadoutGesturesSetTheEndpointsVolumeAndMute)
{
    enum class Gesture
    {
        drag,
        rightDrag,
        wheel,
        rightClick,
        doubleClick,
        type
    };

    struct Case
    {
        const char* what;
        Gesture gesture;
        // Gains run from 0 to 1 while the readout counts from 0 to 100, so 0.5 is a readout of 50.
        float startGain;
        bool startMuted;
        int amount;       // pixels down, wheel direction
        const char* text; // typed
        float gain;
        bool muted;
    };

    // A pixel is worth one point: 30 up from 50 gives 80, and 70 down gives -20, which is held at
    // 0 and mutes. A wheel step is worth three: 50 becomes 53, and 2 becomes -1, again 0 and
    // muted. A delta of 0 counts as down. Typed numbers are held to 0 to 100, while text that is
    // no number, including the "X" of a muted readout, leaves gain and mute alone.
    const Case cases[] = {
        { "30 px up from 50", Gesture::drag, 0.5f, false, -30, "", 0.8f, false },
        { "70 px down from 50 mutes", Gesture::drag, 0.5f, false, 70, "", 0.0f, true },
        { "a drag up unmutes", Gesture::drag, 0.5f, true, -10, "", 0.6f, false },
        { "a right-button drag does nothing", Gesture::rightDrag, 0.5f, false, -30, "", 0.5f, false },
        { "wheel up", Gesture::wheel, 0.5f, false, 1, "", 0.53f, false },
        { "a wheel step without delta lowers", Gesture::wheel, 0.5f, false, 0, "", 0.47f, false },
        { "wheel down at 2 mutes at 0", Gesture::wheel, 0.02f, false, -1, "", 0.0f, true },
        { "right click mutes", Gesture::rightClick, 0.5f, false, 0, "", 0.5f, true },
        { "right click unmutes", Gesture::rightClick, 0.5f, true, 0, "", 0.5f, false },
        { "double click unmutes", Gesture::doubleClick, 0.5f, true, 0, "", 0.5f, false },
        { "double click on an unmuted one", Gesture::doubleClick, 0.5f, false, 0, "", 0.5f, false },
        { "typing 150 sets 100", Gesture::type, 0.5f, false, 0, "150", 1.0f, false },
        { "typing 0 mutes", Gesture::type, 0.5f, false, 0, "0", 0.0f, true },
        { "typing X changes nothing", Gesture::type, 0.5f, true, 0, "X", 0.5f, true },
        { "typing words changes nothing", Gesture::type, 0.5f, false, 0, "loud", 0.5f, false },
        { "typing a negative number mutes", Gesture::type, 0.5f, false, 0, "-20", 0.0f, true },
    };

    // One screen serves every case for both readouts, so a gesture must not depend on what an
    // earlier one left behind.
    auto& home = show();

    for (const auto readout : { Readout::volume, Readout::output })
    {
        auto& endpoint = readout == Readout::volume ? virtualDevice : headphones;
        auto& other = readout == Readout::volume ? headphones : virtualDevice;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (readout == Readout::volume ? "volume: " : "output: ") + c.what);
            // The endpoint is overwritten without telling the screen, so the expected results only
            // come out if a gesture starts from the endpoint's own level and not from the
            // slider's.
            endpoint = { c.startGain, c.startMuted };
            other = { 0.25f, false };

            // The label's own handlers where an event can stand for the gesture;
            // a drag needs a travelled distance, so it goes to the controller.
            auto& label = readout == Readout::volume ? home.volumeLevelLabel : home.outputLevelLabel;
            // Every gesture begins with a press, as with a real mouse. A drag then counts its
            // whole distance from the starting level, not from the last movement.
            label.mouseDown (test::mouseEventOn (label, {}, left));

            switch (c.gesture)
            {
                case Gesture::drag:
                    home.readoutDrag (readout, c.amount, left);
                    break;
                case Gesture::rightDrag:
                    home.readoutDrag (readout, c.amount, right);
                    break;
                case Gesture::wheel:
                {
                    // The braces zero the other fields, so only deltaY gives the direction.
                    juce::MouseWheelDetails wheel {};
                    wheel.deltaY = (float) c.amount;
                    label.mouseWheelMove (test::mouseEventOn (label, {}), wheel);
                    break;
                }
                case Gesture::rightClick:
                    label.mouseUp (test::mouseEventOn (label, {}, right));
                    break;
                case Gesture::doubleClick:
                    home.readoutDoubleClick (readout, left);
                    break;
                case Gesture::type:
                    // The synchronous notification runs the typing handler before the checks
                    // below.
                    label.setText (c.text, juce::sendNotificationSync);
                    break;
            }

            EXPECT_NEAR (endpoint.gain, c.gain, 1.0e-6f);
            EXPECT_EQ (endpoint.muted, c.muted);
            // 0.25 is not the expected gain of any case, so a write to the wrong endpoint cannot
            // go unnoticed.
            EXPECT_FLOAT_EQ (other.gain, 0.25f) << "the other endpoint is untouched";
        }
    }
}

TEST_F (HomeScreen, TypedVolumeTextShowsTheValueOrIsPutBack)
{
    virtualDevice = { 0.4f, false };
    auto& home = show();
    EXPECT_EQ (home.volumeLevelLabel.getText(), "40");

    // Typing writes to the endpoint and the label but leaves the slider at 40, since no change is
    // reported back here. The last check relies on that.
    home.readoutTyped (Readout::volume, "150");
    EXPECT_EQ (home.volumeLevelLabel.getText(), "100");

    // This puts the raw text in the label without running its handler, as it stands just after
    // typing; the handler is then called by hand.
    home.volumeLevelLabel.setText ("abc", juce::dontSendNotification);
    home.readoutTyped (Readout::volume, "abc");
    EXPECT_EQ (home.volumeLevelLabel.getText(), "40") << "the slider's value, which the endpoint has not changed";
}

TEST_F (HomeScreen, SlidersWriteTheEndpointsAndTheVolumeUndoFactor)
{
    auto& home = show();

    home.volumeSlider.setValue (25.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (virtualDevice.gain, 0.25f);
    // The undo factor is one divided by the gain: 1 / 0.25 is 4.
    EXPECT_DOUBLE_EQ ((double) tree[K::SliderGainInverse], 4.0);

    // At 0 the virtual device is silent but not muted.
    home.volumeSlider.setValue (0.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (virtualDevice.gain, 0.0f);
    EXPECT_FALSE (virtualDevice.muted);
    // There is no inverse of 0, so the factor is stored as 0 instead of the result of a division
    // by zero.
    EXPECT_DOUBLE_EQ ((double) tree[K::SliderGainInverse], 0.0);

    // The headphones are muted at 0.
    home.outputSlider.setValue (0.0, juce::sendNotificationSync);
    EXPECT_TRUE (headphones.muted);
    // Moving the slider off 0 has to lift the mute as well as set the gain.
    home.outputSlider.setValue (60.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (headphones.gain, 0.6f);
    EXPECT_FALSE (headphones.muted);
}

TEST_F (HomeScreen, EndpointChangesMoveTheSliderAndReadout)
{
    // Both ids are in the tree before show(), so the screen must start watching and read the
    // levels as it opens.
    tree.setProperty (K::TEMP_VACoutputID, "ambiro_virtual_71", nullptr);
    tree.setProperty (K::TEMP_currOutputID, "phones_one", nullptr);
    headphones = { 0.3f, false };
    auto& home = show();
    EXPECT_TRUE (watchedIds.contains ("ambiro_virtual_71"));
    EXPECT_DOUBLE_EQ (home.outputSlider.getValue(), 30.0);
    EXPECT_EQ (home.outputLevelLabel.getText(), "30");

    // A change made in the system's mixer arrives through the watcher.
    headphones = { 0.75f, true };
    // Changing the output id is what makes the screen read the endpoint again; the assignment
    // above does not notify it.
    tree.setProperty (K::TEMP_currOutputID, "phones_two", nullptr);
    EXPECT_EQ (watchedIds[watchedIds.size() - 1], "phones_two");
    EXPECT_DOUBLE_EQ (home.outputSlider.getValue(), 75.0);
    // Mute replaces only the readout's number; the slider still shows the gain of 75.
    EXPECT_EQ (home.outputLevelLabel.getText(), "X") << "a muted endpoint shows X";

    virtualDevice = { 0.9f, false };
    tree.setProperty (K::TEMP_VACoutputID, "other_virtual", nullptr);
    EXPECT_EQ (home.volumeLevelLabel.getText(), "90");
}

} // namespace
} // namespace ambiro
