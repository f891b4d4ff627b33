// Contact sheets of the General, Audio and Accessibility pages in both themes
// and both languages, with the states a player meets: the shortcut editor
// open after a refused key, detection on and off with a lit wheel, Sonar off
// and on. The sheets are artefacts to look at; the test checks only that
// every page drew something in every cell.

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/settings/SettingsTestSupport.h"
#include "tests/ui/toolkit/ContactSheet.h"
#include "ui/settings/QuenorSettingsAudioView.h"
#include "ui/settings/QuenorSettingsGeneralView.h"
#include "ui/settings/QuenorSettingsSonarView.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"

#include <gtest/gtest.h>

namespace ambiro::test
{
namespace Keys = StateKeys;

namespace
{
struct Variant
{
    int theme;
    int language;
    const char* head;
};

const Variant variants[] = {
    { UIThemes::dark, UILanguages::english, "dark, English" },
    { UIThemes::light, UILanguages::english, "light, English" },
    { UIThemes::dark, UILanguages::japanese, "dark, Japanese" },
    { UIThemes::light, UILanguages::japanese, "light, Japanese" },
};

juce::ValueTree makeTree (const Variant& v)
{
    juce::ValueTree tree { Keys::root };
    juce::NamedValueSet keys;
    keys.set (Keys::sonar_hot_key, "alt + 3");
    keys.set (Keys::game_mode_hot_key, "alt + 4");
    keys.set (Keys::ambiro_level, 1);
    addCurrentUser (tree, keys);
    tree.setProperty (Keys::UITheme, v.theme, nullptr);
    tree.setProperty (Keys::UILanguage, v.language, nullptr);
    tree.setProperty (Keys::SonarHotKey, "alt + 3", nullptr);
    tree.setProperty (Keys::GameModeHotKey, "alt + 4", nullptr);
    tree.setProperty (Keys::GlobalHotkeys, 1, nullptr);
    tree.setProperty (Keys::CloseOnX, 1, nullptr);
    tree.setProperty (Keys::LaunchOnStart, true, nullptr);
    tree.setProperty (Keys::DetectAudioConfig, true, nullptr);
    tree.setProperty (Keys::SurroundType, 8, nullptr);
    tree.setProperty (Keys::AmbiroLevel, 1, nullptr);
    tree.setProperty (Keys::TEMP_MaxDistance, 4, nullptr);
    tree.setProperty (Keys::EnableSonar, true, nullptr);
    tree.setProperty (Keys::EdgePanelShow, true, nullptr);
    tree.setProperty (Keys::EdgePanelColor, 8, nullptr);
    tree.setProperty (Keys::EdgePanelLocation, 0, nullptr);
    tree.setProperty (Keys::SonarWindowSize, 1, nullptr);
    tree.setProperty (Keys::VisualizerSensitivity, 0.725, nullptr);
    tree.setProperty (Keys::SonarWindowTransparency, 0.379, nullptr);
    return tree;
}

class SettingsSheets : public ::testing::Test
{
protected:
    void SetUp() override { buildQuenorSkinDrawables(); }

    void TearDown() override
    {
        installLocalisationTable (UILanguages::english);
        currentUITheme = UIThemes::dark;
        applyQuenorTheme();
    }

    /** Sets the variant's language and theme for the skin. */
    static juce::ValueTree prepare (const Variant& v)
    {
        installLocalisationTable (v.language);
        auto tree = makeTree (v);
        applyQuenorThemeFromState (tree);
        return tree;
    }

    static juce::Image snapshot (juce::Component& page)
    {
        page.setVisible (true);
        // The switches' knobs slide for 100 ms after a change.
        pumpMessages (250);
        auto image = page.createComponentSnapshot (page.getLocalBounds());
        EXPECT_GT (image.getWidth(), 0);
        return image;
    }

    static void checkDrawn (const juce::Image& image)
    {
        // The page is more than its background: text and controls differ from the corner pixel.
        const auto corner = image.getPixelAt (300, 600);
        int differing = 0;
        for (int y = 120; y < 600; y += 7)
            for (int x = 230; x < 600; x += 7)
                if (image.getPixelAt (x, y) != corner)
                    ++differing;
        EXPECT_GT (differing, 200);
    }
};
} // namespace

TEST_F (SettingsSheets, GeneralPage)
{
    ContactSheet sheet ("General: switches; the shortcut editor after a refused key", "settings");
    std::vector<juce::Image> plain, editing;
    std::vector<juce::String> heads;

    for (const auto& v : variants)
    {
        auto tree = prepare (v);
        SettingsGeneralViewCon::Services services;
        services.invokeCommand = [] (int) {};
        services.openUrl = [] (const juce::String&) { return true; };
        services.autostart = std::make_shared<FakeAutostartStore>();
        services.getExecutablePath = [] { return juce::String ("/opt/ambiro/ambiro"); };
        QuenorSettingsGeneralView page (tree, services);
        tree.setProperty (Keys::TEMP_RefusedHotKeys, juce::Array<juce::var> { "alt + 4" }, nullptr);

        plain.push_back (snapshot (page));
        checkDrawn (plain.back());

        page.editSonarKeMappingsButton.triggerClick();
        pumpMessages (20);
        page.sonarKeyEditor.keyPressed (juce::KeyPress ('3', juce::ModifierKeys::shiftModifier, 0),
                                        &page.sonarKeyEditor);
        editing.push_back (snapshot (page));
        checkDrawn (editing.back());
        heads.push_back (v.head);
    }

    sheet.addRow ("General page (the game-mode key refused)", juce::Colour (0xff3a3a3a), plain, heads);
    sheet.addRow ("Shortcut editor after Shift+3", juce::Colour (0xff3a3a3a), editing, heads);
    EXPECT_TRUE (sheet.write ("settings-general").existsAsFile());
}

TEST_F (SettingsSheets, AudioPage)
{
    ContactSheet sheet ("Audio: detection on; off with 5.1 and the test sound's levels", "settings");
    std::vector<juce::Image> detecting, manual;
    std::vector<juce::String> heads;

    for (const auto& v : variants)
    {
        auto tree = prepare (v);
        SettingsAudioViewCon::Services services;
        services.invokeCommand = [] (int) {};
        services.openUrl = [] (const juce::String&) { return true; };
        services.confirmDisableDetection = [] (juce::ValueTree, std::function<void (bool)> answer) { answer (true); };
        QuenorSettingsAudioView page (tree, services);

        detecting.push_back (snapshot (page));
        checkDrawn (detecting.back());

        page.autoDetectButton.triggerClick();
        pumpMessages (10);
        page.surroundConfig5d1Button.triggerClick();
        pumpMessages (10);
        tree.setProperty (Keys::TEMP_TestPlaying, true, nullptr);
        tree.setProperty (Keys::TEMP_ChannelLevels, juce::Array<juce::var> { 0.9, 0.2, 0.6, 0.1, 0.8, 0.3, 0.4, 0.7 },
                          nullptr);
        manual.push_back (snapshot (page));
        checkDrawn (manual.back());
        heads.push_back (v.head);
    }

    sheet.addRow ("Detection on", juce::Colour (0xff3a3a3a), detecting, heads);
    sheet.addRow ("Detection off, 5.1, test sound playing", juce::Colour (0xff3a3a3a), manual, heads);
    EXPECT_TRUE (sheet.write ("settings-audio").existsAsFile());
}

TEST_F (SettingsSheets, AccessibilityPage)
{
    ContactSheet sheet ("Accessibility: Sonar off; Sonar on", "settings");
    std::vector<juce::Image> off, on;
    std::vector<juce::String> heads;

    for (const auto& v : variants)
    {
        auto tree = prepare (v);
        SettingsSonarViewCon::Services services;
        services.invokeCommand = [] (int) {};
        services.openUrl = [] (const juce::String&) { return true; };
        services.getUserAreaFor = [] (juce::Point<int>) { return juce::Rectangle<int> (0, 0, 1920, 1040); };
        services.getUserAreas = [] { return juce::Array<juce::Rectangle<int>> { juce::Rectangle<int> (0, 0, 1920, 1040) }; };
        QuenorSettingsSonarView page (tree, services);

        on.push_back (snapshot (page));
        checkDrawn (on.back());
        tree.setProperty (Keys::EnableSonar, false, nullptr);
        off.push_back (snapshot (page));
        checkDrawn (off.back());
        heads.push_back (v.head);
    }

    sheet.addRow ("Sonar off", juce::Colour (0xff3a3a3a), off, heads);
    sheet.addRow ("Sonar on, ribbon on the top edge", juce::Colour (0xff3a3a3a), on, heads);
    EXPECT_TRUE (sheet.write ("settings-accessibility").existsAsFile());
}

} // namespace ambiro::test
