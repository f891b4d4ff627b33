// Painting a full 620 x 617 screen of the skin into an image, as a repaint
// does: the view background drawable, the title bar, the logo and the
// no-audio notice (two lines of text, icon and button). Target: well under a
// frame (at most 2 ms).

#include "core/StateKeys.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorSkin.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/QuenorTitledView.h"

#include <benchmark/benchmark.h>

namespace
{

// Times painting of the whole view; theme goes into UITheme (the callers pass 1 for dark, 0 for
// light). The inner scope ends the view, skin and tree before the shared looks are destroyed, and
// the JUCE initialiser, declared first, outlives them both.
void paintScreen (benchmark::State& state, int theme, bool withNotice)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    {
        juce::ValueTree tree { ambiro::StateKeys::root };
        tree.setProperty (ambiro::StateKeys::UITheme, theme, nullptr);
        // UITheme is already in the tree here, so the skin and the theme call both start from the
        // requested theme.
        ambiro::QuenorSkin skin (tree);
        ambiro::applyQuenorThemeFromState (tree);

        ambiro::QuenorTitledView view (tree, 2);
        view.setVisible (true);

        if (withNotice)
        {
            // The notice is filled and switched on before the timed loop, so its setup cost stays
            // out of the figures.
            skin.setInternalRibbonContent (tree, 2);
            tree.setProperty (ambiro::StateKeys::TEMP_internalRibbonShow, true, nullptr);
        }

        juce::Image image (juce::Image::ARGB, 620, 617, true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            view.paintEntireComponent (g, false);
            // Reading a pixel back keeps the compiler from dropping the painting as unused work.
            benchmark::DoNotOptimize (image.getPixelAt (300, 80));
        }
    }
    ambiro::LookAndFeelSingletons::destroyAll();
}

void darkScreenWithNotice (benchmark::State& state)
{
    paintScreen (state, 1, true);
}

void lightScreenWithNotice (benchmark::State& state)
{
    paintScreen (state, 0, true);
}

void darkScreenAlone (benchmark::State& state)
{
    paintScreen (state, 1, false);
}

// The background drawable by itself, to show how much of a full screen's time it takes. It is
// fetched after the skin is built and drawn while the skin still lives.
void backgroundOnly (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    {
        juce::ValueTree tree { ambiro::StateKeys::root };
        ambiro::QuenorSkin skin (tree);
        auto* background = ambiro::getQuenorSkinDrawable (ambiro::QuenorSkinDrawable::skinViewBackground);
        juce::Image image (juce::Image::ARGB, 620, 617, true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            background->draw (g, 1.0f);
            benchmark::DoNotOptimize (image.getPixelAt (300, 80));
        }
    }
    ambiro::LookAndFeelSingletons::destroyAll();
}

} // namespace

BENCHMARK (backgroundOnly)->Unit (benchmark::kMicrosecond);
BENCHMARK (darkScreenWithNotice)->Unit (benchmark::kMicrosecond);
BENCHMARK (lightScreenWithNotice)->Unit (benchmark::kMicrosecond);
BENCHMARK (darkScreenAlone)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
