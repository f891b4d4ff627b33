/*
 * Drives the toolkit's widgets directly, calling their setters and their mouse and timer callbacks
 * with made-up events, then checks public fields or single pixels of an offscreen picture. The
 * tests build their components as locals, so no widget is carried from one test to the next. Where
 * a result may come through the message loop, as with button clicks or a thumbnail set from
 * another thread, the test pumps messages before it looks. The expected coordinates follow from
 * the sizes set in the test, so a changed size means working them out again.
 */
#include "core/StateKeys.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "tests/ui/toolkit/PixelChecks.h"
#include "ui/toolkit/AnimatedGIF.h"
#include "ui/toolkit/ClickableLabel.h"
#include "ui/toolkit/Highlighter.h"
#include "ui/toolkit/LevelMeter.h"
#include "ui/toolkit/SonarModeButton.h"
#include "ui/toolkit/TutorialComponent.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <thread>

namespace ambiro
{
namespace Keys = StateKeys;
using namespace test;

namespace
{

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

// The alpha must be exactly 255, so a half-covered edge pixel fails, while the colour channels may
// be off by up to four for rounding.
bool isOpaqueWhite (juce::Colour c)
{
    return c.getAlpha() == 255 && c.getRed() > 250 && c.getGreen() > 250 && c.getBlue() > 250;
}

// Returns a complete encoded PNG in memory, filled with opaque orange, so the thumbnail tests need
// no picture files.
juce::MemoryBlock pngOf (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
} // namespace

TEST (LevelMeter, LevelsAreClampedToTheMeterRange)
{
    LevelMeter meter ("meter");
    const struct
    {
        int given, stored;
    } cases[] = { { 25, 20 }, { 20, 20 }, { 7, 7 }, { 0, 0 }, { -1, 0 } };

    for (const auto& c : cases)
    {
        // Both levels get the same value, so the row with 20 also shows that the limit holds for
        // each level by itself and not for their sum.
        meter.setLevel (c.given);
        meter.setSecondLevel (c.given);
        EXPECT_EQ (meter.level, c.stored) << c.given;
        EXPECT_EQ (meter.secondLevel, c.stored) << c.given;
    }
}

TEST (LevelMeter, SegmentsSitAtTheirPitch)
{
    LevelMeter meter ("meter");
    meter.setSize (100, 10);
    meter.setLevel (5);
    meter.secondLevel = 0;
    meter.outlineColour = juce::Colours::white;

    const auto image = paintComponent (meter);
    // Pitch (100 - 10 + 2) / 5 = 18 gives side 10: circles from x 0, 12, 24, 36 and 48.
    for (const auto left : { 0, 12, 24, 36, 48 })
    {
        // The first probe is the middle of a circle 10 pixels wide, the second the last column of
        // the two-pixel gap behind it.
        EXPECT_TRUE (isOpaqueWhite (image.getPixelAt (left + 5, 5))) << left;
        EXPECT_EQ (image.getPixelAt (left + 11, 5).getAlpha(), 0) << "gap after " << left;
    }
    // The fifth circle ends at 48 + 10 = 58, so nothing may be drawn from x 60 on.
    EXPECT_EQ (countOpaquePixels (image.getClippedImage ({ 60, 0, 40, 10 })), 0);

    meter.squareSegments = true;
    const auto squares = paintComponent (meter);
    EXPECT_TRUE (isOpaqueWhite (squares.getPixelAt (0, 0))) << "a square fills its corner";
    // The last square covers x 48 to 57 and y 0 to 9, which makes this its bottom right pixel.
    EXPECT_TRUE (isOpaqueWhite (squares.getPixelAt (57, 9)));
}

TEST (LevelMeter, SecondLevelFollowsTheFirst)
{
    LevelMeter meter ("meter");
    meter.setSize (100, 10);
    meter.setLevel (2);
    meter.setSecondLevel (2);
    meter.secondFillColour = juce::Colours::red;
    meter.secondOutlineColour = juce::Colours::red;

    const auto image = paintComponent (meter);
    // Pitch (100 - 4 + 2) / 2 = 49, side 10: first level at 0 and 12, second at 24 and 36.
    EXPECT_TRUE (isOpaqueWhite (image.getPixelAt (17, 5)));
    // The probes are circle centres again: 12 + 5 = 17 for the first level, then 24 + 5 = 29 and
    // 36 + 5 = 41 for the second. The pitch divides by the first level alone, so the two extra
    // segments don't narrow it.
    EXPECT_EQ (image.getPixelAt (29, 5), juce::Colour (juce::Colours::red));
    EXPECT_EQ (image.getPixelAt (41, 5), juce::Colour (juce::Colours::red));
}

TEST (LevelMeter, LevelZeroShowsTheDigitAndTooNarrowDrawsNothing)
{
    LevelMeter meter ("meter");
    meter.setSize (60, 20);
    meter.setLevel (0);
    const auto zero = paintComponent (meter);
    const auto digit = boundsOfPixels (zero, [] (juce::Colour c) { return c.getAlpha() > 128; });
    // This has to be checked along with the right edge, because a blank picture could pass the
    // limit of 12 by having no pixels at all.
    EXPECT_FALSE (digit.isEmpty());
    EXPECT_LT (digit.getRight(), 12) << "left-justified, one digit wide";

    meter.setSize (10, 10);
    // With the pitch formula of the tests above, twenty segments in 10 pixels give (10 - 40 + 2) /
    // 20, which is negative and leaves no room for a segment.
    meter.setLevel (20);
    EXPECT_EQ (countOpaquePixels (paintComponent (meter)), 0);
}

TEST (Highlighter, FramesItsInsetAndLetsClicksThrough)
{
    Highlighter highlighter ("highlighter");
    // Both flags start as the opposite of what is expected, so a call that left them untouched
    // would fail the test.
    bool self = true, children = false;
    highlighter.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);

    highlighter.setSize (100, 60);
    highlighter.lineThickness = 2.0f;
    const auto image = paintComponent (highlighter);
    // The outline lies 20 pixels inside each edge: 100 - 40 = 60 wide and 60 - 40 = 20 high.
    EXPECT_EQ (highlighter.outline, juce::Rectangle<float> (20, 20, 60, 20));
    const auto frame = boundsOfPixels (image, [] (juce::Colour c) { return c.getAlpha() > 128; });
    EXPECT_EQ (frame, juce::Rectangle<int> (19, 19, 62, 22));
    EXPECT_EQ (image.getPixelAt (50, 30).getAlpha(), 0) << "the frame is not filled";

    highlighter.setSize (30, 30);
    // The picture is dropped, as only the outline matters here. Insets of 20 from both sides of a
    // 30 pixel square would leave -10, which must come out as an empty rectangle.
    paintComponent (highlighter);
    EXPECT_TRUE (highlighter.outline.isEmpty());
}

TEST (SonarModeButton, SingleClickDragsDoubleClickClicks)
{
    juce::Component window;
    window.setBounds (100, 100, 200, 200);
    SonarModeButton button ("sonarButton");
    window.addAndMakeVisible (button);
    button.setBounds (10, 10, 50, 50);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    button.mouseDown (mouseEventOn (button, { 20, 20 }, leftButton));
    // The pointer moves by (30, 15) from the press at (20, 20), and the parent's position moves by
    // the same amount, from (100, 100) to (130, 115).
    button.mouseDrag (mouseEventOn (button, { 50, 35 }, leftButton));
    // Button declares mouseUp as protected while Component has it public, so the call goes through
    // the base class. It is virtual and still ends in the button's own handler.
    static_cast<juce::Component&> (button).mouseUp (mouseEventOn (button, { 50, 35 }, {}));
    // Gives a click that might have been posted time to arrive; without it the count of 0 could
    // simply be too early.
    pumpMessages (20);
    EXPECT_EQ (window.getPosition(), juce::Point<int> (130, 115)) << "the window follows the pointer";
    EXPECT_EQ (clicks, 0) << "a single click never clicks";

    // The last argument is the click count. The press with count 2 is enough to click, as no
    // release follows, and the result is awaited for up to a second because it may come through
    // the message loop.
    button.mouseDown (mouseEventOn (button, { 20, 20 }, leftButton, 2));
    pumpMessagesUntil ([&clicks] { return clicks > 0; }, 1000);
    EXPECT_EQ (clicks, 1);

    button.mouseDown (
        mouseEventOn (button, { 20, 20 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 2));
    pumpMessages (20);
    EXPECT_EQ (clicks, 1) << "only the left button acts";
}

TEST (SonarModeButton, ParkedWindowNeitherMovesNorClicks)
{
    juce::ValueTree tree (Keys::root);
    juce::Component window;
    window.setBounds (100, 100, 200, 200);
    SonarModeButton button ("sonarButton");
    window.addAndMakeVisible (button);
    button.setBounds (10, 10, 50, 50);
    button.tree = tree;
    // The listener is added before the properties are set, so the button learns of both through
    // change callbacks. The assignment above shares the tree's data, as a ValueTree is a reference
    // to it.
    tree.addListener (&button);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    tree.setProperty (Keys::TEMP_Parked, true, nullptr);
    tree.setProperty (Keys::EdgePanelShow, false, nullptr);
    EXPECT_FALSE (button.unlocked);
    EXPECT_FALSE (button.edgePanelShown);

    // Plays both gestures of the previous test, a drag and a double press, which must now leave
    // the position and the click count alone.
    button.mouseDown (mouseEventOn (button, { 20, 20 }, leftButton));
    button.mouseDrag (mouseEventOn (button, { 50, 50 }, leftButton));
    button.mouseDown (mouseEventOn (button, { 20, 20 }, leftButton, 2));
    pumpMessages (30);
    EXPECT_EQ (window.getPosition(), juce::Point<int> (100, 100));
    EXPECT_EQ (clicks, 0);

    tree.setProperty (Keys::TEMP_Parked, false, nullptr);
    // The panel property is still false here, so unlocking depends on the parked property and not
    // on the panel being shown.
    EXPECT_TRUE (button.unlocked);
    // The tree was declared first and is destroyed last, so it would otherwise keep a pointer to a
    // button that is gone.
    tree.removeListener (&button);
}

TEST (SonarModeButton, LongHoverHidesThePointerUntilItLeaves)
{
    SonarModeButton button ("sonarButton");
    button.mouseEnter (mouseEventOn (button, { 1, 1 }, {}));
    EXPECT_EQ (button.getTimerInterval(), 1000);

    // The callback is called by hand in place of waiting for the timer. At 1000 ms a tick, the
    // third one stands for three seconds of hovering.
    button.timerCallback();
    button.timerCallback();
    EXPECT_NE (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NoCursor)) << "two seconds: still shown";
    button.timerCallback();
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NoCursor));

    button.mouseExit (mouseEventOn (button, { 1, 1 }, {}));
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (button.hoverTicks, 0);
    // A stopped timer reports an interval of 0, so leaving must stop the ticks as well as clear
    // their count.
    EXPECT_EQ (button.getTimerInterval(), 0);
}

TEST (ClickableLabel, WheelTurnsTheChosenVolume)
{
    struct Case
    {
        bool headphone;
        int start;
        float deltaY;
        // What the volume callback returns. The gain column holds what the callback was asked to
        // set, so after a refusal it differs from the expected percentage.
        bool endpointAccepts;
        int expected;
        bool expectCall;
        float gain;
        bool muted;
    };
    // A wheel move changes the volume by 3 percent in the direction of its sign, whatever its
    // size: 0.5 turns 50 into 53 and -0.2 turns 40 into 37. The result is limited to 0 to 100
    // before it is passed on as a fraction, so 2 - 3 becomes 0 and 99 + 3 becomes 100.
    const Case cases[] = {
        { true, 2, -1.0f, true, 0, true, 0.0f, true },    // down to 0 mutes
        { true, 99, 1.0f, true, 100, true, 1.0f, false }, // up stops at 100
        { true, 50, 0.5f, true, 53, true, 0.53f, false },
        { false, 40, -0.2f, true, 37, true, 0.37f, false }, // the virtual device
        { true, 50, -1.0f, false, 50, true, 0.47f, false }, // a refused change restores the shown value
        { false, 0, 1.0f, false, 0, true, 0.03f, false },
    };

    for (const auto& c : cases)
    {
        int calls = 0, otherCalls = 0;
        // No real gain is negative, so a callback that is not called can't match an expected value
        // by chance.
        float gain = -1.0f;
        bool muted = false;
        WheelVolumeBinding binding;
        binding.headphone = c.headphone;
        (c.headphone ? binding.headphonePercentage : binding.virtualDevicePercentage) = c.start;
        const auto apply = [&] (float g, bool m)
        {
            ++calls;
            gain = g;
            muted = m;
            return c.endpointAccepts;
        };
        // Stands in for the device that was not chosen. It counts its calls and accepts them, and
        // the count must stay 0.
        const auto other = [&otherCalls] (float, bool) { return ++otherCalls, true; };
        // The two lambdas have different types, so one branch is converted to ApplyVolume
        // explicitly to give the conditional a common type.
        binding.applyHeadphone = c.headphone ? WheelVolumeBinding::ApplyVolume (apply) : other;
        binding.applyVirtualDevice = c.headphone ? WheelVolumeBinding::ApplyVolume (other) : apply;

        ClickableLabel label;
        // The label is given a plain pointer, so the binding is declared before it and outlives
        // it.
        label.wheelVolume = &binding;
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        label.mouseWheelMove (mouseEventOn (label, { 1, 1 }, {}), wheel);

        const auto shown = c.headphone ? binding.headphonePercentage : binding.virtualDevicePercentage;
        EXPECT_EQ (shown, c.expected) << c.start << " " << c.deltaY;
        EXPECT_EQ (calls, c.expectCall ? 1 : 0);
        EXPECT_EQ (otherCalls, 0);
        EXPECT_NEAR (gain, c.gain, 1.0e-6f);
        EXPECT_EQ (muted, c.muted);
    }
}

TEST (ClickableLabel, MouseCallbacksAndWheelPassOn)
{
    juce::Component parent;
    ClickableLabel label;
    parent.addAndMakeVisible (label);
    juce::StringArray seen;
    label.onMouseDown = [&seen] (const juce::MouseEvent&) { seen.add ("down"); };
    label.onMouseDrag = [&seen] (const juce::MouseEvent&) { seen.add ("drag"); };
    label.onMouseUp = [&seen] (const juce::MouseEvent&) { seen.add ("up"); };
    label.onDoubleClick = [&seen] (const juce::MouseEvent&) { seen.add ("double"); };

    label.mouseDown (mouseEventOn (label, { 1, 1 }, leftButton));
    label.mouseDrag (mouseEventOn (label, { 2, 1 }, leftButton));
    label.mouseUp (mouseEventOn (label, { 2, 1 }, {}));
    label.mouseDoubleClick (mouseEventOn (label, { 2, 1 }, {}, 2));
    EXPECT_EQ (seen.joinIntoString (" "), "down drag up double");

    // Without a binding the wheel is the parent's: nothing of the label changes.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    label.mouseWheelMove (mouseEventOn (label, { 1, 1 }, {}), wheel);
    EXPECT_EQ (label.wheelVolume, nullptr);
}

TEST (DoubleClickCopyTextEditor, DoubleClickCopiesTheWord)
{
    DoubleClickCopyTextEditor editor;
    editor.setBounds (0, 0, 300, 30);
    editor.setReadOnly (true);
    editor.setText ("code SAVE20 now");
    // Known text goes in first, so a copy left over from an earlier run can't pass for this one.
    // The test overwrites the clipboard of the machine it runs on.
    juce::SystemClipboard::copyTextToClipboard ("before");

    // Index 6 is the A of SAVE20, so the range from 6 to 7 gives a point well inside the word
    // whatever the font.
    const auto wordX = (float) editor.getTextBounds ({ 6, 7 }).getBounds().getCentreX();
    const auto y = (float) editor.getTextBounds ({ 6, 7 }).getBounds().getCentreY();
    editor.mouseDown (mouseEventOn (editor, { wordX, y }, leftButton));
    editor.mouseDoubleClick (mouseEventOn (editor, { wordX, y }, leftButton, 2));
    EXPECT_EQ (editor.getHighlightedText(), "SAVE20");
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "SAVE20");
}

TEST (TutorialComponent, ThumbnailDecodesOffTheMessageThread)
{
    TutorialComponent tile ("tile");
    std::thread worker ([&tile] { tile.setTutorials (pngOf (64, 36)); });
    // The predicate stays false, so each call just pumps messages for about 10 ms, and the loop
    // ends once the button has a valid picture.
    while (! pumpMessagesUntil ([] { return false; }, 10))
        if (tile.thumbnailButton.getNormalImage().isValid())
            break;
    // The worker uses the tile by reference, so it has to finish before the tile goes out of
    // scope.
    worker.join();

    const auto normal = tile.thumbnailButton.getNormalImage();
    ASSERT_TRUE (normal.isValid());
    EXPECT_EQ (normal.getWidth(), 64);
    EXPECT_EQ (tile.thumbnailButton.getWidth(), 64) << "the button takes the picture's size";
    EXPECT_TRUE (tile.thumbnailButton.getOverImage().isValid());
    EXPECT_TRUE (tile.thumbnailButton.getDownImage().isValid());
}

// GIF thumbnails go through the giflib decoder: its first picture, as the
// animation player composes it.
TEST (TutorialComponent, GifThumbnailIsItsFirstPicture)
{
    const juce::MemoryBlock gif (BinaryData::tutorial_animation_gif, (size_t) BinaryData::tutorial_animation_gifSize);
    TutorialComponent tile ("tile");
    tile.setTutorials (gif);
    // Read without pumping messages: unlike a call from a worker thread, a call from the test's
    // own thread has the picture in place when it returns.
    const auto thumbnail = tile.thumbnailButton.getNormalImage();
    ASSERT_TRUE (thumbnail.isValid());

    AnimatedGIF player (gif);
    // The player is never advanced, so its current picture is still the first. The reference is
    // used only while the player lives.
    const auto& first = player.getCurrentImage();
    // The loop reads both pictures at the same coordinates, so it makes sense only if their sizes
    // agree.
    ASSERT_EQ (thumbnail.getBounds(), first.getBounds());
    int differing = 0;
    // Every third pixel in both directions is compared, about a ninth of the picture, and these
    // must match exactly.
    for (int y = 0; y < first.getHeight(); y += 3)
        for (int x = 0; x < first.getWidth(); x += 3)
            differing += thumbnail.getPixelAt (x, y) != first.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST (TutorialComponent, RefusesWhatIsNoPictureOrTooLarge)
{
    auto huge = pngOf (8, 8);
    // The header claims 100000 x 8: refused before any pixel is decoded.
    auto* bytes = static_cast<uint8_t*> (huge.getData());
    // A PNG stores its width big-endian in bytes 16 to 19, after the 8-byte signature and the 8
    // bytes of chunk length and type. 0x000186a0 is 65536 + 34304 + 160 = 100000.
    bytes[16] = 0;
    bytes[17] = 1;
    bytes[18] = 0x86;
    bytes[19] = 0xa0;

    // The 13 is the text's length without its terminator. The last case is a well-formed picture
    // just one pixel wider than the limit, which pins the boundary itself.
    const juce::MemoryBlock cases[]
        = { juce::MemoryBlock ("not a picture", 13), {}, huge, pngOf (TutorialComponent::maximumThumbnailSide + 1, 2) };
    for (const auto& data : cases)
    {
        TutorialComponent tile ("tile");
        // A good picture goes in first, so the refusal must also clear the earlier thumbnail and
        // not merely keep the new data out.
        tile.setTutorials (pngOf (4, 4));
        tile.setTutorials (data);
        EXPECT_FALSE (tile.thumbnailButton.getNormalImage().isValid()) << data.getSize();
    }
}

TEST (TutorialComponent, TitleTakesASixthAboveTheThumbnail)
{
    TutorialComponent tile ("tile");
    tile.setBounds (0, 0, 120, 90);
    EXPECT_EQ (tile.thumbnailButton.getBounds(), juce::Rectangle<int> (0, 0, 120, 90));

    tile.showTitle = true;
    // Setting the flag is a plain assignment, so the layout has to be redone by hand. The title
    // then takes 90 / 6 = 15 pixels and leaves 75.
    tile.resized();
    EXPECT_EQ (tile.titleEditor.getBounds(), juce::Rectangle<int> (0, 0, 120, 15));
    EXPECT_EQ (tile.thumbnailButton.getBounds(), juce::Rectangle<int> (0, 15, 120, 75));
    EXPECT_TRUE (tile.titleEditor.isReadOnly());
}

} // namespace ambiro
