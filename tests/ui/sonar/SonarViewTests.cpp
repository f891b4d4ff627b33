// The Sonar screen: the level copy for 2, 6 and 8 channels, the ring's range,
// transparency, size, which mode buttons work, leaving it, and its pictures at
// three sizes in three modes with and without a compositing manager (PNG
// artefacts and a contact sheet: look at them).
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "platform/WindowHelpers.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "ui/sonar/QuenorSonarView.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/ModeButtonLNF.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/WindowShapes.h"

#include <gtest/gtest.h>

#include <cstring>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace ambiro::test
{
namespace
{
namespace Keys = StateKeys;
using Levels = std::array<float, 8>;

// Asks the X server, over a connection of its own, how many rectangles make up the window's
// bounding shape. A window without a shape reports one, its whole area, while a disc needs many.
// The list belongs to the caller and is freed here; if there is none, the count stays 0.
int countShapeRectangles (NativeWindowHandle handle)
{
    auto* display = XOpenDisplay (nullptr);
    int count = 0, ordering = 0;
    if (auto* rectangles = XShapeGetRectangles (display, (Window) reinterpret_cast<juce::pointer_sized_uint> (handle),
                                                ShapeBounding, &count, &ordering))
        XFree (rectangles);
    XCloseDisplay (display);
    return count;
}

// Gives the bits per pixel of the window as the X server knows it. 32 means that the window has an
// alpha channel for a compositing manager to blend.
int windowDepth (NativeWindowHandle handle)
{
    auto* display = XOpenDisplay (nullptr);
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, (Window) reinterpret_cast<juce::pointer_sized_uint> (handle), &attributes);
    XCloseDisplay (display);
    return attributes.depth;
}

// Copies the eight floats as raw bytes, 32 in all and in the machine's own byte order. This is the
// form in which TEMP_SonarLevels carries levels through the tree.
juce::MemoryBlock makeBlock (const Levels& levels)
{
    juce::MemoryBlock block (sizeof (float) * levels.size());
    std::memcpy (block.getData(), levels.data(), block.getSize());
    return block;
}

// Holds a state tree and a visible view listening to it. Tests set properties and read the view's
// ring, buttons and size straight back, without pumping messages, so the view has to react within
// the setProperty call.
class SonarScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        buildQuenorSkinDrawables();
        state.setProperty (Keys::DoConvolution, true, nullptr);
        state.setProperty (Keys::TEMP_HRTFhasCFIR, true, nullptr);
        state.setProperty (Keys::TEMP_HRTFhasNFIR, true, nullptr);
        state.setProperty (Keys::SurroundType, 8, nullptr);
        state.setProperty (Keys::GameMode, 0, nullptr);
        state.setProperty (Keys::VisualizerSensitivity, 0.725, nullptr);
        state.setProperty (Keys::SonarWindowTransparency, 0.379, nullptr);
        state.setProperty (Keys::SonarWindowSize, 1, nullptr);
        state.setProperty (Keys::EdgePanelShow, false, nullptr);
        view = std::make_unique<QuenorSonarView> (state);
        // Needed for the tests that send levels: a hidden view does not take them.
        view->setVisible (true);
    }

    void TearDown() override
    {
        view.reset();
        pumpMessages (20);
    }

    // Declared before the view, so that the tree outlives its listener.
    juce::ValueTree state { Keys::root };
    std::unique_ptr<QuenorSonarView> view;
};
} // namespace

TEST_F (SonarScreen, LevelsReachTheRingInItsArrangement)
{
    const Levels levels { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f };

    struct Case
    {
        int surround;
        Levels ring;
    };
    // With 8 channels the last two pairs change places: slots 4 and 5 show levels 6 and 7, slots 6
    // and 7 show levels 4 and 5. With 6 channels slots 4 and 5 expect 1.2 and 1.4, which match 0.5
    // + 0.7 and 0.6 + 0.8. With 2 channels the order stays as it came.
    for (const auto& c : { Case { 8, { 0.1f, 0.2f, 0.3f, 0.4f, 0.7f, 0.8f, 0.5f, 0.6f } },
                           Case { 6, { 0.1f, 0.2f, 0.3f, 0.4f, 1.2f, 1.4f, 0.7f, 0.8f } },
                           Case { 2, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f } } })
    {
        state.setProperty (Keys::SurroundType, c.surround, nullptr);
        state.setProperty (Keys::TEMP_SonarLevels, makeBlock (levels), nullptr);

        for (size_t i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ (view->directionRing.levels[i], c.ring[i]) << c.surround << " slot " << i;

        // Empties the property because the next row sends the same bytes again. A tree does not
        // report a value equal to the present one, so the view would not read the levels under the
        // new surround type.
        state.setProperty (Keys::TEMP_SonarLevels, juce::var(), nullptr);
    }

    // Not a levels block: nothing changes.
    const auto before = view->directionRing.levels;
    // Three ways to fail: text, a block of the wrong size and a plain number. Each must leave the
    // ring as it was rather than clear it.
    for (const auto& bad : { juce::var ("text"), juce::var (juce::MemoryBlock (12)), juce::var (3) })
    {
        state.setProperty (Keys::TEMP_SonarLevels, bad, nullptr);
        EXPECT_EQ (view->directionRing.levels, before);
    }
    // One byte short of the 32 that eight floats take. Such a block is refused as a whole, not
    // read as seven levels.
    EXPECT_FALSE (SonarViewCon::readLevels (juce::var (juce::MemoryBlock (31))).has_value());
}

TEST_F (SonarScreen, SpatialAudioOffDisablesEverythingAndKeepsTheRingEmpty)
{
    struct Case
    {
        bool convolution, cfir, nfir;
        bool ambiro, closeCombat, awaken;
    };
    // Each filter flag governs one button: without CFIR the Awaken button is off, without NFIR the
    // Close Combat button. The Ambiro button needs neither. Turning DoConvolution off disables all
    // three and the ring, even with both filters present.
    for (const auto& c : { Case { true, true, true, true, true, true }, Case { true, false, true, true, true, false },
                           Case { true, true, false, true, false, true }, Case { false, true, true, false, false, false },
                           Case { true, false, false, true, false, false } })
    {
        state.setProperty (Keys::TEMP_HRTFhasCFIR, c.cfir, nullptr);
        state.setProperty (Keys::TEMP_HRTFhasNFIR, c.nfir, nullptr);
        state.setProperty (Keys::DoConvolution, c.convolution, nullptr);
        EXPECT_EQ (view->modeAmbiroButton.isEnabled(), c.ambiro);
        EXPECT_EQ (view->modeCloseCombatButton.isEnabled(), c.closeCombat);
        EXPECT_EQ (view->modeAwakenButton.isEnabled(), c.awaken);
        EXPECT_EQ (view->directionRing.isEnabled(), c.convolution);
    }

    state.setProperty (Keys::DoConvolution, false, nullptr);
    state.setProperty (Keys::TEMP_SonarLevels, makeBlock ({ 1, 1, 1, 1, 1, 1, 1, 1 }), nullptr);
    // No levels were sent earlier in this test, so eight zeros mean that the block of ones was not
    // taken.
    EXPECT_EQ (view->directionRing.levels, Levels {});
}

TEST_F (SonarScreen, TheRangeFollowsTheAverageAndTheSensitivity)
{
    struct Case
    {
        float average, sensitivity, top, bottom;
    };
    // The range reaches to both sides of the average by the sensitivity in decibels. For 0.5 that
    // is 6.021, so -20 gives -13.979 and -26.021. The top stops at 1 and the bottom at -100:
    // average 5 would reach 11.021 and is held at 1, and sensitivity 0, with its endless width,
    // fills the whole range.
    for (const auto& c : { Case { -20.0f, 1.0f, -20.0f, -20.0f }, Case { -20.0f, 0.5f, -13.979f, -26.021f },
                           Case { 5.0f, 0.5f, 1.0f, -1.021f }, Case { -20.0f, 0.0f, 1.0f, -100.0f },
                           Case { -99.0f, 0.01f, -59.0f, -100.0f } })
    {
        const auto [top, bottom] = SonarViewCon::displayRange (c.average, c.sensitivity);
        EXPECT_NEAR (top, c.top, 0.01f) << c.average << " " << c.sensitivity;
        EXPECT_NEAR (bottom, c.bottom, 0.01f) << c.average << " " << c.sensitivity;
    }

    // Through the tree: one block at a constant level gives that level as the average.
    state.setProperty (Keys::VisualizerSensitivity, 1.0, nullptr);
    state.setProperty (Keys::TEMP_SonarLevels, makeBlock ({ 0.1f, 0, 0, 0, 0, 0, 0, 0 }), nullptr);
    // 0.1 is -20 dB, and sensitivity 1 adds no width, so both ends meet there. The seven silent
    // channels do not pull the value down: a plain mean of 0.0125 would be about -38 dB.
    EXPECT_NEAR (view->directionRing.maxDb, -20.0f, 0.01f);
    EXPECT_NEAR (view->directionRing.minDb, -20.0f, 0.01f);
}

TEST_F (SonarScreen, TransparencySizeAndModeFollowTheTree)
{
    struct Transparency
    {
        double value;
        float ring;
    };
    // The expected ring opacity is the value plus 0.4, but at least 0.6: 0.3 gives 0.7, while 0.15
    // would give 0.55 and is raised to 0.6. There is no cap at 1, as 0.9 gives 1.3.
    for (const auto& c : { Transparency { 0.15, 0.6f }, Transparency { 0.3, 0.7f }, Transparency { 0.2, 0.6f },
                           Transparency { 0.9, 1.3f } })
    {
        state.setProperty (Keys::SonarWindowTransparency, c.value, nullptr);
        EXPECT_FLOAT_EQ (view->directionRing.opacity, c.ring) << c.value;
        // The rings around the mode buttons take the value as it is, without the ring's offset and
        // lower limit. Their looks are singletons, so the value lives outside the view.
        EXPECT_FLOAT_EQ (getModeAwakenButtonRingLNF()->opacity, (float) c.value);
        EXPECT_FLOAT_EQ (getModeAmbiroButtonRingLNF()->opacity, (float) c.value);
    }

    struct Size
    {
        int value, side;
    };
    // The order matters: a size outside 0 to 2 keeps the one before. -1 after size 1 stays at 175,
    // where limiting it to the range would give 125.
    for (const auto& c : { Size { 0, 125 }, Size { 2, 225 }, Size { 7, 225 }, Size { 1, 175 }, Size { -1, 175 } })
    {
        state.setProperty (Keys::SonarWindowSize, c.value, nullptr);
        EXPECT_EQ (view->getPreferredBounds(), juce::Rectangle<int> (0, 0, c.side, c.side)) << c.value;
    }

    struct Mode
    {
        int value;
        bool ambiro, closeCombat, awaken;
    };
    // Exactly one mode button shows at a time. 5 is no mode and leaves the Awaken button of the
    // row before in place.
    for (const auto& c : { Mode { 1, false, true, false }, Mode { 2, false, false, true }, Mode { 5, false, false, true },
                           Mode { 0, true, false, false } })
    {
        state.setProperty (Keys::GameMode, c.value, nullptr);
        EXPECT_EQ (view->modeAmbiroButton.isVisible(), c.ambiro) << c.value;
        EXPECT_EQ (view->modeCloseCombatButton.isVisible(), c.closeCombat) << c.value;
        EXPECT_EQ (view->modeAwakenButton.isVisible(), c.awaken) << c.value;
    }

    // A click steps the mode from the current one.
    state.setProperty (Keys::GameMode, 2, nullptr);
    view->modeAwakenButton.onClick();
    // The click's result is read from GameModeSonar, a different property from the GameMode that
    // was set above.
    EXPECT_EQ ((int) state.getProperty (Keys::GameModeSonar), 2);
}

TEST_F (SonarScreen, LeavingUnlocksAndBringsTheWindowButtonsBack)
{
    // While the Sonar screen shows, the window's own close and minimise buttons are hidden.
    EXPECT_FALSE (view->closeWindowButton.isVisible());
    EXPECT_FALSE (view->minimizeWindowButton.isVisible());

    state.setProperty (Keys::TEMP_Parked, true, nullptr);
    EXPECT_FALSE (view->modeAmbiroButton.unlocked);
    // Hiding the view is what does the cleaning up: it clears the lock in the tree, unlocks the
    // mode button and shows the window buttons again. Without that the lock would outlast the
    // screen it belongs to.
    view->setVisible (false);
    EXPECT_FALSE ((bool) state.getProperty (Keys::TEMP_Parked));
    EXPECT_TRUE (view->modeAmbiroButton.unlocked);
    EXPECT_TRUE (view->closeWindowButton.isVisible());
    EXPECT_TRUE (view->minimizeWindowButton.isVisible());

    // A hidden view takes no levels.
    state.setProperty (Keys::TEMP_SonarLevels, makeBlock ({ 1, 1, 1, 1, 1, 1, 1, 1 }), nullptr);
    EXPECT_EQ (view->directionRing.levels, Levels {});
}

TEST_F (SonarScreen, PicturesAtThreeSizesInThreeModesWithAndWithoutACompositor)
{
    juce::StringArray pictures;

    // A "game" behind the Sonar window: bright stripes, so that the corners
    // show whether the desktop is seen through them.
    juce::DocumentWindow game ("Game", juce::Colours::black, 0);
    // Without a title bar of either kind the stripes start at the very top of the screen, so that
    // their coordinates can serve as screen coordinates further down.
    game.setUsingNativeTitleBar (false);
    game.setTitleBarHeight (0);
    struct Stripes : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            for (int x = 0; x < getWidth(); x += 20)
            {
                g.setColour ((x / 20) % 2 == 0 ? juce::Colour (0xffd08030) : juce::Colour (0xff3070c0));
                g.fillRect (x, 0, 20, getHeight());
            }
            // Set at the end of a paint, so that the test can wait for a drawn window and not
            // merely a visible one.
            painted = true;
        }
        bool painted = false;
    } stripes;
    // Not owned, because the stripes live on the stack and the window must not delete them.
    game.setContentNonOwned (&stripes, false);
    game.setBounds (0, 0, 1920, 1080);
    game.setVisible (true);
    // On a busy machine the first screen grab could come before the game is drawn.
    ASSERT_TRUE (pumpMessagesUntil ([&stripes] { return stripes.painted; }, 10000));
    // The flag tells that paint has run, not that the pixels have reached the screen, hence the
    // extra time.
    pumpMessages (300);

    state.setProperty (Keys::TEMP_BypassVisualizerSensitivity, true, nullptr);

    // The round without a compositing manager comes first, before the test has started one.
    for (const bool compositor : { false, true })
    {
        juce::ChildProcess compositorProcess;
        if (compositor)
        {
            ASSERT_TRUE (compositorProcess.start ("xcompmgr"));
            // Starting the process is not enough: the round must not begin before the manager can
            // be detected, as the windows made in it should meet it running.
            ASSERT_TRUE (pumpMessagesUntil ([] { return isCompositorRunning(); }, 5000));
        }

        for (const int size : { 0, 1, 2 })
            for (const int mode : { 0, 1, 2 })
            {
                // The old view goes before the size and mode change, so that the new one has to
                // pick both up from the tree as it is built, not through change events.
                view.reset();
                state.setProperty (Keys::SonarWindowSize, size, nullptr);
                state.setProperty (Keys::GameMode, mode, nullptr);
                view = std::make_unique<QuenorSonarView> (state);

                // The last argument keeps the window off the desktop for now; it is added further
                // down with its own style flags. The transparent background lets whatever the view
                // leaves open show through.
                juce::DocumentWindow window ("Sonar", juce::Colours::transparentBlack, 0, false);
                window.setUsingNativeTitleBar (false);
                window.setTitleBarHeight (0);
                window.setDropShadowEnabled (false);
                const auto side = view->getPreferredBounds().getWidth();
                view->setSize (side, side);
                // The window does not own the view, which stays with the fixture. The second
                // argument fits the window to the view, so the view's size has to be set first.
                window.setContentNonOwned (view.get(), true);
                window.setTopLeftPosition (300, 300);
                window.setAlwaysOnTop (true);
                window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
                // Comes before the levels are set, since a hidden view would ignore them.
                view->setVisible (true);
                window.setVisible (true);

                // Lit from all around, the front loudest.
                state.removeProperty (Keys::TEMP_SonarLevels, nullptr);
                state.setProperty (Keys::TEMP_SonarLevels,
                                   makeBlock ({ 0.6f, 0.5f, 0.9f, 0.0f, 0.4f, 0.3f, 0.7f, 0.2f }), nullptr);
                pumpMessages (400);

                const auto name = juce::String ("sonar-size") + juce::String (size) + "-mode" + juce::String (mode)
                                  + (compositor ? "-compositor" : "-no-compositor");
                // 10 pixels more on each side, so that the game behind appears in the picture
                // around the window.
                const auto crop = window.getBounds().expanded (10);
                juce::Image picture;
                // The native window exists only since addToDesktop, so the handle cannot be
                // fetched any earlier.
                auto* handle = window.getPeer()->getNativeHandle();

                if (WindowShapes::canUseTransparency())
                {
                    // The window keeps its whole area and its alpha channel,
                    // which the compositing manager blends over the game. A
                    // screen grab reads windows before they are composited,
                    // so the picture is blended here the same way.
                    EXPECT_EQ (countShapeRectangles (handle), 1) << name;
                    EXPECT_EQ (windowDepth (handle), 32) << name;
                    picture = juce::Image (juce::Image::ARGB, crop.getWidth(), crop.getHeight(), true);
                    juce::Graphics g (picture);
                    // Moves the origin so that drawing in screen coordinates lands in the crop.
                    // The game covers the screen from (0, 0), so its stripes fall where they would
                    // be seen.
                    g.setOrigin (-crop.getX(), -crop.getY());
                    stripes.paintEntireComponent (g, false);
                    // setOrigin adds to the origin already set: with the window at 300 and the
                    // crop from 290, this comes to 10, plus the view's place within the window.
                    g.setOrigin (window.getPosition() + view->getPosition());
                    view->paintEntireComponent (g, false);
                }
                else
                {
                    // Without windows of an alpha channel the window is cut to
                    // its disc, with or without a compositing manager.
                    const auto shot = saveScreenScreenshot (name + "-screen");
                    ASSERT_TRUE (shot.existsAsFile()) << name;
                    const auto image = juce::ImageFileFormat::loadFrom (shot);
                    ASSERT_TRUE (image.isValid());
                    picture = image.getClippedImage (crop);
                    // The crop has been taken from the image in memory, so the full screen file is
                    // no longer needed among the artefacts.
                    shot.deleteFile();
                    // A rectangular outline would count as one; a round one has to be made up of
                    // several.
                    EXPECT_GT (countShapeRectangles (handle), 1) << name << ": cut to the disc";
                }

                const auto file = getArtifactFolder().getChildFile (name + ".png");
                file.deleteFile();
                {
                    // The stream is closed at the end of this block, so the file is complete when
                    // the contact sheet reads it.
                    juce::FileOutputStream out (file);
                    ASSERT_TRUE (out.openedOk());
                    juce::PNGImageFormat().writeImageToStream (picture, out);
                }
                pictures.add (file.getFullPathName());

                // The window's corner shows the game, never black; the front segment is lit.
                const auto corner = picture.getPixelAt (12, 12);
                EXPECT_GT (corner.getBrightness(), 0.3f) << name << " corner " << corner.toDisplayString (true);
                int frontGreen = 0;
                for (int y = 30; y < 60; ++y)
                    frontGreen = juce::jmax (frontGreen, (int) picture.getPixelAt (crop.getWidth() / 2, y).getGreen());
                EXPECT_GT (frontGreen, 100) << name << ": the front segment is lit";

                // Takes the view out of the window before the window is destroyed at the end of
                // this pass; the view itself is replaced in the next one.
                window.clearContentComponent();
            }

        if (compositor)
            compositorProcess.kill();
        // Waits until the manager is gone, so that its last moments do not reach into whatever
        // runs next. After the first round, which started none, there is normally nothing to wait
        // for.
        pumpMessagesUntil ([] { return ! isCompositorRunning(); }, 5000);
    }

    // Two rounds of three sizes in three modes make 18 pictures. The sheet is built after the
    // loops, when all of them have been written.
    EXPECT_EQ (writeContactSheet (pictures, 9, "250x250+4+4", "sonar-contact-sheet.png"), juce::String());
    view.reset();
}

} // namespace ambiro::test
