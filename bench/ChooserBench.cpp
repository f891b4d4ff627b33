// The direction wheel and ring painted with moving levels at the sizes the
// home and Sonar screens use (target: at most 1 ms a frame each, software
// renderer), the headset chooser's search from a keystroke to the filtered
// grid with 300 headsets (target: at most 16 ms), and restyling the wheel,
// the surround buttons and the theme's looks for a theme change (target:
// under 50 ms).

#include "core/StateKeys.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/HeadsetFixture.h"
#include "ui/toolkit/DirectionRing.h"
#include "ui/toolkit/DirectionWheel.h"
#include "ui/toolkit/HeadphoneSelectionModal.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorSkin.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/SurroundConfigButton.h"
#include "ui/toolkit/WheelStyling.h"
#include "web/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** Eight levels that move from frame to frame like a game's. */
void movingLevels (int frame, float* levels)
{
    for (int i = 0; i < 8; ++i)
        levels[i] = 0.04f * (1.0f + std::sin (0.13f * (float) frame + 0.9f * (float) i));
}

/** Loud levels that still move: every speaker at full size and brightness. */
void loudLevels (int frame, float* levels)
{
    for (int i = 0; i < 8; ++i)
        levels[i] = 0.3f * (1.0f + std::sin (0.13f * (float) frame + 0.9f * (float) i)) + 0.1f;
}

void paintWheel (benchmark::State& state, void (*levelsForFrame) (int, float*))
{
    const juce::ScopedJuceInitialiser_GUI juce;
    {
        ambiro::currentUITheme = ambiro::UIThemes::dark;
        ambiro::DirectionWheel wheel ("directionWheel");
        ambiro::styleQuenorDirectionWheel (wheel);
        wheel.setSize ((int) state.range (0), (int) state.range (0));
        wheel.setVisible (true);
        wheel.setChannelLayout (8, true);

        juce::Image image (juce::Image::ARGB, wheel.getWidth(), wheel.getHeight(), true);
        float levels[8];
        int frame = 0;

        for (auto _ : state)
        {
            levelsForFrame (frame++, levels);
            wheel.setChannelLevels (levels, 8);
            image.clear (image.getBounds());
            juce::Graphics g (image);
            wheel.paint (g);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }
    ambiro::LookAndFeelSingletons::destroyAll();
}

void wheelPaint (benchmark::State& state)
{
    paintWheel (state, movingLevels);
}

void wheelPaintLoud (benchmark::State& state)
{
    paintWheel (state, loudLevels);
}

void ringPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    {
        ambiro::DirectionRing ring ("directionRing");
        ring.setSize ((int) state.range (0), (int) state.range (0));
        ring.setVisible (true);
        ring.minDb = -40.0f;
        ring.maxDb = 1.0f;

        juce::Image image (juce::Image::ARGB, ring.getWidth(), ring.getHeight(), true);
        float levels[8];
        int frame = 0;

        for (auto _ : state)
        {
            movingLevels (frame++, levels);
            std::copy (levels, levels + 8, ring.levels.begin());
            benchmark::DoNotOptimize (ring.updateHistory());
            image.clear (image.getBounds());
            juce::Graphics g (image);
            ring.paint (g);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }
}

/** A keystroke in the search field until the grid shows the matches: the
    work alone (the field's debounce of ten 1 ms timer ticks is not counted).
*/
void searchKeystroke (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ambiro::test::ScopedTestHome home;
    {
        ambiro::HeadphoneSelectionModal modal ("headsetMenu", ambiro::test::makeFixtureDatabase (300, true));
        modal.setBounds (0, 0, 620, 617);
        modal.setVisible (true);
        const juce::StringArray keys { "w", "wi", "wir", "wire", "wirel", "", "o", "ov", "ove", "over", "" };
        int key = 0;
        size_t tiles = 0;

        // The first search that shows a headset scales its picture once; typing then reuses it.
        if (state.range (0) != 0)
        {
            modal.searchBarEditor.setText ("a", false);
            modal.applySearch();
        }

        for (auto _ : state)
        {
            modal.searchBarEditor.setText (keys[key++ % keys.size()], false);
            modal.applySearch();
            tiles += modal.getHeadsetSelector().getTiles().size();
        }

        state.counters["tiles_per_search"] = (double) tiles / (double) state.iterations();
    }
    ambiro::ResourceManager::destroyInstance();
}

/** The same as the user sees it: from the keystroke, through the field's
    change message and the debounce of ten 1 ms timer ticks, until the grid
    has been rebuilt. Timed by the wall clock, with the message loop pumped.
*/
void searchKeystrokeWithDelay (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ambiro::test::ScopedTestHome home;
    {
        ambiro::HeadphoneSelectionModal modal ("headsetMenu", ambiro::test::makeFixtureDatabase (300, true));
        modal.setBounds (0, 0, 620, 617);
        modal.setVisible (true);
        const juce::StringArray keys { "w", "wi", "wir", "o", "ov", "ove" };
        int key = 0;
        modal.searchBarEditor.setText ("a", false);
        modal.applySearch();

        for (auto _ : state)
        {
            const auto& tiles = modal.getHeadsetSelector().getTiles();
            const auto* before = tiles.empty() ? nullptr : tiles.front().get();
            const auto start = juce::Time::getMillisecondCounterHiRes();

            modal.searchBarEditor.setText (keys[key++ % keys.size()]);
            ambiro::test::pumpMessagesUntil ([&] { return ! tiles.empty() && tiles.front().get() != before; }, 1000);

            state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
        }
    }
    ambiro::ResourceManager::destroyInstance();
}

/** Every screen of the skin built (so every look the views use exists), the
    home wheel and the three surround buttons: the theme applied to the looks
    and the wheel and buttons dressed again.
*/
void restyleForThemeChange (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ambiro::test::ScopedTestHome home;
    {
        juce::ValueTree tree (ambiro::StateKeys::root);
        tree.setProperty (ambiro::StateKeys::UITheme, 1, nullptr);
        ambiro::QuenorSkin skin (tree);
        ambiro::ViewMap views;
        skin.createViews (views, tree);

        ambiro::DirectionWheel wheel ("directionWheel");
        wheel.setSize (500, 400);
        std::vector<std::unique_ptr<ambiro::SurroundConfigButton>> buttons;
        for (const auto* name : { "surroundConfig2chButton", "surroundConfig5d1Button", "surroundConfig7d1Button" })
            buttons.push_back (std::make_unique<ambiro::SurroundConfigButton> (name));

        int theme = 0;

        for (auto _ : state)
        {
            ambiro::currentUITheme = theme;
            theme = 1 - theme;
            ambiro::applyQuenorTheme();
            ambiro::styleQuenorDirectionWheel (wheel);
            for (auto& button : buttons)
                ambiro::styleQuenorSurroundButton (*button);
            benchmark::DoNotOptimize (wheel.activeColour);
        }

        state.counters["looks"] = (double) ambiro::LookAndFeelSingletons::size();
        views.clear();
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    ambiro::LookAndFeelSingletons::destroyAll();
}
} // namespace

BENCHMARK (wheelPaint)->Arg (400)->Arg (300)->Unit (benchmark::kMicrosecond);
BENCHMARK (wheelPaintLoud)->Arg (400)->Unit (benchmark::kMicrosecond);
BENCHMARK (ringPaint)->Arg (300)->Arg (600)->Unit (benchmark::kMicrosecond);
BENCHMARK (searchKeystroke)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (searchKeystrokeWithDelay)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (restyleForThemeChange)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
