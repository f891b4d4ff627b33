// The settings screens' per-tick and per-edit costs: one camera preview tick
// (take the 640 x 480 picture, mirror it, paint it into the 266 x 200
// preview; target 2 ms) and the tutorials page rebuilding 200 tiles and
// running a search over them (target 30 ms).

#include "core/StateKeys.h"
#include "core/TutorialDatabase.h"
#include "headtracking/HeadTrackingManager.h"
#include "ui/settings/QuenorSettingsTutorialsView.h"
#include "ui/toolkit/CameraPicker.h"

#include <benchmark/benchmark.h>

namespace
{

// The image is created uncleared (last argument false), which is fine only because fillAll then
// paints every pixel with the corner-to-corner gradient.
juce::Image makeFrame()
{
    juce::Image frame (juce::Image::RGB, 640, 480, false);
    juce::Graphics g (frame);
    g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0, 0, juce::Colours::navy, 640, 480, false));
    g.fillAll();
    return frame;
}

// The frame, manager, preview and target are built before the loop, so only the tick itself is
// timed. The JUCE initialiser comes first so that it is destroyed after the components that rely
// on it.
void previewTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto services = ambiro::HeadTrackingManager::Services::makeDefault();
    ambiro::HeadTrackingManager manager ({}, services);
    const auto frame = makeFrame();
    ambiro::CameraPreview preview;
    // Same size as the target image, so the preview paints unscaled into it without needing a
    // window.
    preview.setBounds (0, 0, 266, 200);
    juce::Image target (juce::Image::ARGB, 266, 200, true);

    for (auto _ : state)
    {
        manager.storeLatestFrame (frame); // the camera thread's new picture
        auto taken = manager.takeLatestFrame();
        ambiro::HeadTrackingManager::mirrorImageHorizontally (taken);
        preview.setImage (taken);
        juce::Graphics g (target);
        preview.paintEntireComponent (g, true);
        // Reads the centre pixel of 266 x 200, so that the painting has a result the compiler must
        // keep.
        benchmark::DoNotOptimize (target.getPixelAt (133, 100));
    }
}

ambiro::TutorialDatabase makeDatabase (int count)
{
    ambiro::TutorialDatabase database;

    for (const auto* name : { "Shooter", "Racing", "Strategy", "Sports" })
    {
        ambiro::TutorialSectionRecord section;
        section.name.value = name;
        section.shown.value = true;
        database.sections.push_back (section);
    }

    for (int i = 0; i < count; ++i)
    {
        ambiro::TutorialRecord tutorial;
        tutorial.id.value = "t" + std::to_string (i);
        tutorial.name.value = "game-" + std::to_string (i);
        // Deals the tutorials out to the four sections in turn: number 5 goes to index 1,
        // "Racing", and 200 tutorials give 50 per section.
        tutorial.section.value = database.sections[(size_t) (i % 4)].name.value;
        tutorial.title.value = "Tutorial number " + std::to_string (i);
        tutorial.shown.value = true;
        tutorial.titleShown.value = true;
        database.tutorials.push_back (tutorial);
    }

    return database;
}

void tutorialsRebuildAndSearch (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::ValueTree tree (ambiro::StateKeys::root);
    // The database is global, so it is filled before the page is built and emptied again at the
    // end, leaving no records for later benchmarks.
    ambiro::getTutorialDatabase() = makeDatabase (200);
    ambiro::SettingsTutorialsViewCon::Services services;
    ambiro::QuenorSettingsTutorialsView page (tree, services);
    page.setVisible (true);

    for (auto _ : state)
    {
        page.buildTutorialTiles();
        page.buildGenreButtons();
        // False suppresses the editor's change notification, so the search is started by the
        // explicit runSearch call. The text occurs in 111 of the 200 titles: 1, 10 to 19 and 100
        // to 199.
        page.tutorialSearchEditor.setText ("number 1", false);
        page.runSearch();
        benchmark::DoNotOptimize (page.getShownTiles().size());
    }

    ambiro::getTutorialDatabase() = {};
}

} // namespace

BENCHMARK (previewTick)->Unit (benchmark::kMillisecond);
BENCHMARK (tutorialsRebuildAndSearch)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
