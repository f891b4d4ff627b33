/*
 * Drives the equaliser's editor in a real window and checks parameters, layout, pixels and hover
 * state. The fixture prepares the processor, opens the window and takes the editor from the
 * processor; the tests then send mouse events through the window's peer or set parameters
 * directly, and read the results back from parameters, bands and the editor. Where an effect
 * arrives through the message loop, messages are pumped before it is checked. The last test needs
 * no window, as it checks the static axis mapping alone.
 */
#include "core/StateKeys.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "ui/eq/EqualiserEditor.h"
#include "ui/eq/EqualiserWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ambiro
{
namespace
{

// At this rate a block of 480 samples lasts 10 ms, so the 200 blocks of feedNoise carry 2 s of
// sound.
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

// Compares channel by channel and ignores alpha; a difference equal to the tolerance still counts
// as near.
bool isNear (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isNear (image.getPixelAt (x, y), colour, tolerance))
                ++count;

    return count;
}

class EqualiserEditorTest : public ::testing::Test
{
protected:
    // The editor is looked up only after the window exists, and the peer is awaited because
    // mouseAt uses it unchecked. A fatal failure here skips the test body, so the tests can rely
    // on both.
    void SetUp() override
    {
        equaliser.prepareToPlay (rate, blockSize);
        window = std::make_unique<EqualiserWindow> (equaliser);
        window->setVisible (true);
        editor = dynamic_cast<EqualiserEditor*> (equaliser.getActiveEditor());

        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (test::pumpMessagesUntil ([this] { return window->getPeer() != nullptr && window->isShowing(); }));
        test::pumpMessages (100);
    }

    void TearDown() override { window.reset(); }

    /** Sends a mouse event through the window's peer, as the windowing system would. */
    void mouseAt (juce::Point<int> editorPosition, juce::ModifierKeys buttons = {})
    {
        // Events run on this made-up clock, 30 ms apart, so click counting does not depend on how
        // fast the machine is. The position is converted from the editor's coordinates to the
        // window's, which its peer works in.
        eventTime += 30;
        const auto inPeer = window->getLocalPoint (editor, editorPosition.toFloat());
        window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, buttons,
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation, eventTime);
    }

    // The first event has no button, so the handle is hovered before the press. The halfway event
    // splits the drag into two steps, and the last one, again without a button, is the release.
    void dragFromTo (juce::Point<int> from, juce::Point<int> to)
    {
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        mouseAt (from);
        mouseAt (from, left);
        mouseAt ((from + to) / 2, left);
        mouseAt (to, left);
        mouseAt (to);
    }

    // From a clock at T the presses fall at T + 1060 and T + 1120, so they are 60 ms apart and
    // count as one double click.
    void doubleClickAt (juce::Point<int> position)
    {
        // Far enough from any earlier click that this one starts a new count.
        eventTime += 1000;
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        mouseAt (position);
        mouseAt (position, left);
        mouseAt (position);
        mouseAt (position, left);
        mouseAt (position);
    }

    // Reads the value in the parameter's own units, not normalised to 0..1. The id must exist,
    // since the pointer is used unchecked.
    float parameterValue (const juce::String& id)
    {
        return equaliser.parameterState().getRawParameterValue (id)->load();
    }

    void setParameter (const juce::String& id, float plainValue)
    {
        auto* parameter = equaliser.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Feeds noise until both analysers have a settled average. */
    void feedNoise()
    {
        // The fixed seed gives the same noise in every run, with samples from -0.3 up to 0.3.
        juce::Random random (11);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < 200; ++block)
        {
            // processBlock works in place, so the buffer is filled with fresh noise before each
            // call.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.6f - 0.3f);

            equaliser.processBlock (buffer, midi);

            if (block % 10 == 0)
                test::pumpMessages (5);
        }

        // A time-out here records a fatal failure but leaves only this helper; the calling test
        // goes on.
        ASSERT_TRUE (test::pumpMessagesUntil (
            [this]
            {
                return equaliser.getAnalyser (true).getFramesAnalysed() >= 8
                       && equaliser.getAnalyser (false).getFramesAnalysed() >= 8;
            }));

        test::pumpMessages (100);
    }

    // The window is declared after the equaliser and so is destroyed before it, even without
    // TearDown. The editor pointer is borrowed and must not be used once the window is reset.
    juce::int64 eventTime = juce::Time::currentTimeMillis();
    juce::ValueTree state { StateKeys::root };
    SixBandEqualiser equaliser;
    std::unique_ptr<EqualiserWindow> window;
    EqualiserEditor* editor = nullptr;
};

TEST_F (EqualiserEditorTest, ShowsGridHandlesAndBothSpectraOfNoise)
{
    // Nothing in the fixture connects this tree to the equaliser, so the change is passed on by
    // calling the listener method by hand.
    state.setProperty (StateKeys::EQMid, 2.0, nullptr);
    equaliser.valueTreePropertyChanged (state, StateKeys::EQMid);
    setParameter ("Highest-active", 1.0f);
    setParameter ("Highest-frequency", 4000.0f);

    feedNoise();

    // The window as the X server shows it.
    test::saveScreenScreenshot ("equaliser_window");

    const auto file = test::saveComponentScreenshot (*editor, "equaliser_editor");
    ASSERT_TRUE (file.existsAsFile());

    // The snapshot is taken at scale 1, so the editor's plot and handle coordinates can be used
    // directly as pixel positions.
    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_EQ (image.getWidth(), 900);
    ASSERT_EQ (image.getHeight(), 500);

    const auto plot = editor->getPlotArea();
    // The two colours differ by 163 in green (255 against 92), more than twice the tolerance of
    // 40, so no pixel can count for both spectra.
    EXPECT_GT (countPixelsNear (image, plot, juce::Colour (0xffadff2f), 40), 200) << "input spectrum";
    EXPECT_GT (countPixelsNear (image, plot, juce::Colour (0xffcd5c5c), 40), 200) << "output spectrum";

    // The outermost vertical grid line, at 10.24 kHz, nine tenths across.
    const auto background = image.getPixelAt (plot.getX() + 20, plot.getY() + 5);
    // The axis covers ten octaves from 20 Hz, and 10240 Hz is 20 * 2^9, nine octaves up.
    const auto gridX = plot.getX() + plot.getWidth() * 9 / 10;
    EXPECT_FALSE (isNear (image.getPixelAt (gridX, plot.getY() + 5), background, 8));

    for (int band = 0; band < SixBandEqualiser::bandCount(); ++band)
    {
        const auto handle = editor->getHandlePosition (band);
        EXPECT_TRUE (plot.contains (handle)) << band;
        EXPECT_FALSE (isNear (image.getPixelAt (handle.x, handle.y), background, 8)) << band;
    }
}

TEST_F (EqualiserEditorTest, DraggingTheLowHandleMovesItsFrequencyAndGain)
{
    const auto plot = editor->getPlotArea();
    const auto handle = editor->getHandlePosition (1);

    mouseAt (handle);
    EXPECT_EQ (editor->getHoveredBand(), 1);

    // A quarter of the plot height below its top is +12 dB.
    const juce::Point<int> target { handle.x + 40, plot.getY() + plot.getHeight() / 4 };
    dragFromTo (handle, target);

    // The plot runs from +24 dB at the top to -24 dB at the bottom, so a quarter down is 24 - 48 /
    // 4 = 12 dB. The target is a whole pixel, so the exact gain is taken from its y and the 12 dB
    // check allows some rounding.
    const auto expectedGain
        = EqualiserEditor::gainAtY ((float) target.y, (float) plot.getY(), (float) plot.getBottom());
    EXPECT_NEAR (20.0f * std::log10 (expectedGain), 12.0f, 0.25f);
    EXPECT_NEAR (parameterValue ("Low-gain"), expectedGain, 1.0e-3f);
    EXPECT_NEAR (parameterValue ("Low-frequency"),
                 EqualiserEditor::frequencyAtPosition ((float) (target.x - plot.getX()) / (float) plot.getWidth()),
                 2.0f);
    EXPECT_NEAR (equaliser.bandAt (1)->gain, parameterValue ("Low-gain"), 1.0e-6f);
    EXPECT_EQ (editor->getHandlePosition (1), target);

    // Dropped at the bottom, the gain goes to the range's -24 dB.
    dragFromTo (target, { target.x, plot.getBottom() - 1 });
    // -24 dB is a gain of 1 / 15.848932, about 0.063. The tolerance leaves room for the drop being
    // one pixel above the edge.
    EXPECT_NEAR (parameterValue ("Low-gain"), 1.0f / 15.848932f, 2.0e-3f);
}

TEST_F (EqualiserEditorTest, DoubleClickTogglesEveryBandUnderTheMouse)
{
    const auto plot = editor->getPlotArea();
    // This is the handle's column but near the top of the plot, away from the handle itself, so
    // the double click works only if horizontal distance decides.
    const juce::Point<int> onLowMids { editor->getHandlePosition (2).x, plot.getY() + 20 };

    doubleClickAt (onLowMids);
    EXPECT_EQ (parameterValue ("Low Mids-active"), 0.0f);
    EXPECT_FALSE (equaliser.bandAt (2)->active);

    // Two handles within reach of the mouse are toggled together.
    setParameter ("High Mids-frequency", 750.0f);
    doubleClickAt (onLowMids);
    EXPECT_EQ (parameterValue ("Low Mids-active"), 1.0f);
    EXPECT_EQ (parameterValue ("High Mids-active"), 1.0f);
}

TEST_F (EqualiserEditorTest, MovingAwayFromTheHandlesEndsHovering)
{
    mouseAt (editor->getHandlePosition (4));
    EXPECT_EQ (editor->getHoveredBand(), 4);

    // 80 Hz: no band's handle is near.
    const auto plot = editor->getPlotArea();
    // 80 Hz is two of the ten octaves above 20 Hz, so this is 0.2 of the way across.
    mouseAt ({ plot.getX() + juce::roundToInt (plot.getWidth() * EqualiserEditor::positionOfFrequency (80.0f)),
               plot.getY() + 2 });
    EXPECT_EQ (editor->getHoveredBand(), -1);
}

TEST_F (EqualiserEditorTest, RightButtonOnAHandleOpensTheTypeMenu)
{
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    const auto handle = editor->getHandlePosition (4);

    mouseAt (handle);
    mouseAt (handle, right);
    mouseAt (handle);

    // The menu opens on the message loop, however busy the machine.
    const auto menuIsOpen = []
    {
        // An open popup menu is a desktop component of its own, not a child of the editor, so the
        // desktop's list is searched.
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (const auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
                return true;

        return false;
    };
    EXPECT_TRUE (test::pumpMessagesUntil (menuIsOpen, 5000));

    // Dismissing the menu chooses nothing.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    test::pumpMessages (50);
    EXPECT_EQ ((int) parameterValue ("High-type"), 9);

    // Away from every handle there is no menu.
    const auto plot = editor->getPlotArea();
    const juce::Point<int> empty {
        plot.getX() + juce::roundToInt (plot.getWidth() * EqualiserEditor::positionOfFrequency (80.0f)),
        plot.getY() + 10
    };
    mouseAt (empty);
    mouseAt (empty, right);
    mouseAt (empty);
    // The absence of a menu cannot be awaited, so a fixed time gives one the chance to appear.
    // dismissAllActiveMenus then returns false if none was open.
    test::pumpMessages (100);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (EqualiserEditorTest, ResetRestoresParametersSizeAndSolo)
{
    setParameter ("Low-frequency", 400.0f);
    equaliser.setSoloIndex (2);
    window->setSize (1100, 650);
    EXPECT_EQ (equaliser.editorSize().getWidth(), editor->getWidth());

    juce::Button* reset = nullptr;

    // The button is found by its text, so changing the label makes the assertion below fail.
    for (auto* child : editor->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == "Reset")
            reset = button;

    ASSERT_NE (reset, nullptr);
    // triggerClick only posts the click, so its effect has to be awaited. Solo and size are
    // checked with no further wait and must be restored by the time the frequency is.
    reset->triggerClick();
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return parameterValue ("Low-frequency") == 250.0f; }));

    EXPECT_FALSE (equaliser.isBandSoloed (2));
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 500);
}

TEST_F (EqualiserEditorTest, TinySizesLayOutWithoutNegativeSizes)
{
    for (const auto& size : { juce::Point<int> { 0, 0 }, { 7, 5 }, { 60, 30 } })
    {
        editor->setSize (size.x, size.y);

        for (auto* child : editor->getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);

        // An image needs at least one pixel each way, so the 0 by 0 case is painted into a 1 by 1
        // image.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, size.x), juce::jmax (1, size.y), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);

        mouseAt ({ size.x / 2, size.y / 2 });
        mouseAt ({ size.x / 2, size.y / 2 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        // Right and bottom edges are exclusive, so this drag ends just outside the editor.
        mouseAt ({ size.x, size.y }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        mouseAt ({ size.x, size.y });
    }

    EXPECT_EQ (equaliser.editorSize(), juce::Rectangle<int> (60, 30));
}

TEST_F (EqualiserEditorTest, CloseButtonHidesTheWindowAndTellsTheOwner)
{
    bool closed = false;
    window->onClose = [&closed] { closed = true; };

    window->userTriedToCloseWindow();

    EXPECT_TRUE (closed);
    EXPECT_FALSE (window->isVisible());

    // Closing only hid the window; deleting it is what takes the editor away. TearDown's reset
    // then finds an empty pointer and does nothing.
    window.reset();
    EXPECT_EQ (equaliser.getActiveEditor(), nullptr);
}

TEST (EqualiserEditorAxes, MapFrequenciesAndGainsToThePlot)
{
    EXPECT_FLOAT_EQ (EqualiserEditor::frequencyAtPosition (0.0f), 20.0f);
    EXPECT_FLOAT_EQ (EqualiserEditor::frequencyAtPosition (1.0f), 20480.0f);
    // 640 Hz is 20 * 2^5, five of ten octaves, hence the middle.
    EXPECT_FLOAT_EQ (EqualiserEditor::positionOfFrequency (640.0f), 0.5f);

    EXPECT_FLOAT_EQ (EqualiserEditor::yOfGain (1.0f, 0.0f, 400.0f), 200.0f);
    EXPECT_FLOAT_EQ (EqualiserEditor::yOfGain (15.848932f, 0.0f, 400.0f), 0.0f);
    // Zero and negative gains have no decibel value and are placed on the bottom edge.
    EXPECT_FLOAT_EQ (EqualiserEditor::yOfGain (0.0f, 0.0f, 400.0f), 400.0f);
    EXPECT_FLOAT_EQ (EqualiserEditor::yOfGain (-3.0f, 0.0f, 400.0f), 400.0f);

    // 100 of 400 pixels down is 24 - 12 = 12 dB, and 10^(12 / 20) is about 3.981. The bottom edge
    // gives silence, not the 0.063 of -24 dB.
    EXPECT_NEAR (EqualiserEditor::gainAtY (100.0f, 0.0f, 400.0f), 3.981f, 1.0e-3f);
    EXPECT_FLOAT_EQ (EqualiserEditor::gainAtY (400.0f, 0.0f, 400.0f), 0.0f);
}

} // namespace
} // namespace ambiro
