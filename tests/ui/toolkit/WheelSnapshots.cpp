// Pictures of the direction wheel (layouts 2, 6 and 8 with levels), the
// surround-layout buttons and the direction ring with sound from several
// directions, in the skin's light and dark dress, written as PNG artefacts
// for a person to look at. The test checks that each sheet was written and
// that no cell came out blank.

#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/DirectionRing.h"
#include "ui/toolkit/DirectionWheel.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/SurroundConfigButton.h"
#include "ui/toolkit/WheelStyling.h"

namespace ambiro
{
using namespace test;

namespace
{
juce::Colour backgroundFor (int theme)
{
    return theme == UIThemes::dark ? juce::Colour (0xff141414) : QuenorPalette::grey55;
}

/** Cells side by side under captions on the theme's background. */
juce::Image makeSheet (const std::vector<std::pair<juce::String, juce::Image>>& cells, int theme)
{
    // The width starts with one pad, and each cell adds its own width plus another pad, so the
    // outer margins match the gaps between cells. Three wheels of 400 and three buttons of 140
    // give 12 + 3 * 412 + 3 * 152 = 1704.
    constexpr int pad = 12, captionHeight = 22;
    int width = pad, height = 0;
    for (const auto& [caption, image] : cells)
    {
        width += image.getWidth() + pad;
        height = juce::jmax (height, image.getHeight());
    }

    // The caption strip and two pads add 46 pixels, so a tallest cell of 400 makes a sheet 446
    // high.
    juce::Image sheet (juce::Image::ARGB, width, height + captionHeight + 2 * pad, true);
    juce::Graphics g (sheet);
    g.fillAll (backgroundFor (theme));
    g.setFont (14.0f);

    int x = pad;
    for (const auto& [caption, image] : cells)
    {
        g.setColour (juce::Colours::white);
        // The caption spans y 6 to 28 and the picture starts at 34. The text gets just its own
        // cell's width, which keeps a long caption out of the next cell.
        g.drawText (caption, x, pad / 2, image.getWidth(), captionHeight, juce::Justification::centred);
        g.drawImageAt (image, x, pad + captionHeight);
        x += image.getWidth() + pad;
    }
    return sheet;
}

bool writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = getArtifactFolder().getChildFile (name + ".png");
    // A FileOutputStream on an existing file continues at its end, so without this a repeated run
    // would put the new picture after the old one's bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

const char* themeName (int theme)
{
    return theme == UIThemes::dark ? "dark" : "light";
}

struct WheelSnapshots : LooksTest
{
};
} // namespace

TEST_F (WheelSnapshots, WheelsAndButtonsInBothThemes)
{
    // One array serves all three layouts. The channel count is passed along with it, so the
    // two-channel wheel is given 0.02 and 0.3 and the rest is left for the larger layouts.
    const float levels[8] { 0.02f, 0.3f, 0.06f, 0.01f, 0.0f, 0.08f, 0.015f, 0.0f };

    for (const auto theme : { UIThemes::light, UIThemes::dark })
    {
        // The theme is a global, so it is set before the first widget of the sheet is created,
        // styled or painted.
        currentUITheme = theme;
        std::vector<std::pair<juce::String, juce::Image>> cells;

        for (const auto channels : { 2, 6, 8 })
        {
            DirectionWheel wheel ("directionWheel");
            styleQuenorDirectionWheel (wheel);
            wheel.setSize (400, 400);
            wheel.setVisible (true);
            wheel.setChannelLayout (channels, true);
            wheel.setChannelLevels (levels, channels);
            auto image = paintComponent (wheel);
            // A floor against blank cells, not a check of the drawing: 2000 is little more than
            // one percent of the 160000 pixels.
            EXPECT_GT (countOpaquePixels (image), 2000) << channels;
            cells.emplace_back (juce::String (channels) + " channels", image);
        }

        for (const auto& [name, channels, on] :
             { std::tuple { "2.0", 2, false }, { "5.1", 6, true }, { "7.1", 8, false } })
        {
            SurroundConfigButton button (name);
            styleQuenorSurroundButton (button);
            button.setSize (140, 140);
            // The button carries a wheel of its own, which has to be given the layout that the
            // caption names.
            button.wheel.setChannelLayout (channels, false);
            button.setToggleState (on, juce::dontSendNotification);
            auto image = paintComponent (button);
            EXPECT_GT (countOpaquePixels (image), 300) << name;
            cells.emplace_back (juce::String ("button ") + name + (on ? " (on)" : ""), image);
        }

        EXPECT_TRUE (writePng (makeSheet (cells, theme), juce::String ("wheel-") + themeName (theme)));
    }
}

TEST_F (WheelSnapshots, RingWithSoundFromSeveralDirections)
{
    struct Scene
    {
        const char* name;
        std::array<float, 8> levels;
        float minDb, maxDb;
        bool bypass;
    };
    // Taken as linear gains, 0.3 is about -10.5 dB and 0.02 about -34 dB, so in the third scene a
    // window starting at -12 dB keeps the first and drops the second.
    const std::vector<Scene> scenes {
        { "front left loud", { 0.8f, 0.05f, 0.1f, 0, 0, 0, 0, 0 }, -30, 1, false },
        { "rear right, side left", { 0, 0, 0, 0, 0.2f, 0, 0, 0.5f }, -20, 1, false },
        { "window hides the quiet", { 0.02f, 0.6f, 0.01f, 0.9f, 0.01f, 0.3f, 0.01f, 0.01f }, -12, 1, false },
        { "bypassed", { 0.02f, 0.6f, 0.01f, 0, 0.01f, 0.3f, 0.01f, 0.01f }, 0, 0, true },
    };

    for (const auto theme : { UIThemes::light, UIThemes::dark })
    {
        std::vector<std::pair<juce::String, juce::Image>> cells;

        for (const auto& scene : scenes)
        {
            DirectionRing ring ("directionRing");
            ring.setSize (300, 300);
            ring.setVisible (true);
            ring.segmentColour = QuenorPalette::accent;
            ring.opacity = theme == UIThemes::dark ? 1.0f : 0.8f;
            ring.levels = scene.levels;
            ring.minDb = scene.minDb;
            ring.maxDb = scene.maxDb;
            // The bypassed scene has minDb and maxDb both at 0, an empty window, yet must pass the
            // same pixel floor as the others, so its picture depends on this flag.
            ring.bypassWindow = scene.bypass;
            auto image = paintComponent (ring);
            EXPECT_GT (countOpaquePixels (image), 500) << scene.name;
            cells.emplace_back (scene.name, image);
        }

        EXPECT_TRUE (writePng (makeSheet (cells, theme), juce::String ("ring-") + themeName (theme)));
    }
}

} // namespace ambiro
