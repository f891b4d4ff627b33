// The settings pages: showing a page (the view change to its first frame:
// shown, texts refreshed, laid out and painted whole) and the theme switch
// (every look re-themed and the General page repainted). Targets: a page
// shown within 16 ms, the theme switched within 50 ms. Needs a display (the
// shortcut editor is an alert window): scripts/bench runs it under Xvfb.

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/SurroundLayout.h"
#include "ui/settings/QuenorSettingsAudioView.h"
#include "ui/settings/QuenorSettingsGeneralView.h"
#include "ui/settings/QuenorSettingsSonarView.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"

#include <benchmark/benchmark.h>

namespace
{
namespace Keys = ambiro::StateKeys;

juce::ValueTree makeTree()
{
    juce::ValueTree tree { Keys::root };
    auto* user = new juce::DynamicObject();
    user->setProperty (Keys::user_id, "player.one@example.com");
    tree.setProperty (Keys::UserArray, juce::Array<juce::var> { juce::var (user) }, nullptr);
    tree.setProperty (Keys::CurrentUser, 0, nullptr);
    tree.setProperty (Keys::UITheme, 1, nullptr);
    tree.setProperty (Keys::SonarHotKey, "alt + 3", nullptr);
    tree.setProperty (Keys::GameModeHotKey, "alt + 4", nullptr);
    tree.setProperty (Keys::EnableSonar, true, nullptr);
    tree.setProperty (Keys::EdgePanelShow, true, nullptr);
    tree.setProperty (Keys::TEMP_MaxDistance, 4, nullptr);
    tree.setProperty (Keys::SurroundType, ambiro::surround71Layout, nullptr);
    return tree;
}

ambiro::SettingsGeneralViewCon::Services generalServices()
{
    ambiro::SettingsGeneralViewCon::Services s;
    s.invokeCommand = [] (int) {};
    s.openUrl = [] (const juce::String&) { return true; };
    s.autostart = std::make_shared<ambiro::FakeAutostartStore>();
    s.getExecutablePath = [] { return juce::String ("/opt/ambiro/ambiro"); };
    return s;
}

/** Hidden, then shown and painted whole into an image, as the main component's view change does. */
template <typename Page>
void showPage (benchmark::State& state, Page& page)
{
    juce::Image image (juce::Image::ARGB, 620, 617, true);

    for (auto _ : state)
    {
        page.setVisible (false);
        page.setVisible (true);
        juce::Graphics g (image);
        page.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (300, 300));
    }
}

template <typename Setup>
void withSkin (benchmark::State& state, Setup&& setup)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ambiro::installLocalisationTable (ambiro::UILanguages::english);
    ambiro::buildQuenorSkinDrawables();
    {
        auto tree = makeTree();
        ambiro::applyQuenorThemeFromState (tree);
        setup (state, tree);
    }
    ambiro::freeQuenorSkinDrawables();
    ambiro::LookAndFeelSingletons::destroyAll();
}

void showGeneralPage (benchmark::State& state)
{
    withSkin (state,
              [] (benchmark::State& s, juce::ValueTree tree)
              {
                  ambiro::QuenorSettingsGeneralView page (tree, generalServices());
                  showPage (s, page);
              });
}

void showAudioPage (benchmark::State& state)
{
    withSkin (state,
              [] (benchmark::State& s, juce::ValueTree tree)
              {
                  ambiro::SettingsAudioViewCon::Services services;
                  services.invokeCommand = [] (int) {};
                  ambiro::QuenorSettingsAudioView page (tree, services);
                  showPage (s, page);
              });
}

void showAccessibilityPage (benchmark::State& state)
{
    withSkin (state,
              [] (benchmark::State& s, juce::ValueTree tree)
              {
                  ambiro::SettingsSonarViewCon::Services services;
                  services.invokeCommand = [] (int) {};
                  services.getUserAreaFor = [] (juce::Point<int>) { return juce::Rectangle<int> (0, 0, 1920, 1040); };
                  services.getUserAreas
                      = [] { return juce::Array<juce::Rectangle<int>> { juce::Rectangle<int> (0, 0, 1920, 1040) }; };
                  ambiro::QuenorSettingsSonarView page (tree, services);
                  showPage (s, page);
              });
}

/** A click on "Enable Dark Mode": the key written, every look re-themed, the page painted whole. */
void switchTheme (benchmark::State& state)
{
    withSkin (state,
              [] (benchmark::State& s, juce::ValueTree tree)
              {
                  ambiro::QuenorSettingsGeneralView page (tree, generalServices());
                  page.setVisible (true);
                  juce::Image image (juce::Image::ARGB, 620, 617, true);

                  for (auto _ : s)
                  {
                      // The click itself, without the framework's posted message.
                      page.darkmodeButton.setToggleState (! page.darkmodeButton.getToggleState(),
                                                          juce::dontSendNotification);
                      page.darkmodeButton.onClick();
                      juce::Graphics g (image);
                      page.paintEntireComponent (g, false);
                      benchmark::DoNotOptimize (image.getPixelAt (300, 300));
                  }
              });
}

} // namespace

BENCHMARK (showGeneralPage)->Unit (benchmark::kMillisecond);
BENCHMARK (showAudioPage)->Unit (benchmark::kMillisecond);
BENCHMARK (showAccessibilityPage)->Unit (benchmark::kMillisecond);
BENCHMARK (switchTheme)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
