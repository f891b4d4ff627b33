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
// One column of a contact sheet: the theme and language to draw in, and the heading above the
// cell.
struct Variant
{
    int theme;
    int language;
    const char* head;
};

// This order is the column order in every row of the sheets, since the images and headings are
// collected by walking this array.
const Variant variants[] = {
    { UIThemes::dark, UILanguages::english, "dark, English" },
    { UIThemes::light, UILanguages::english, "light, English" },
    { UIThemes::dark, UILanguages::japanese, "dark, Japanese" },
    { UIThemes::light, UILanguages::japanese, "light, Japanese" },
};

// The two shortcuts and the level are stored twice, in the current user's keys and on the root,
// with equal values. Change both places together, or the user's record and the live state will
// disagree.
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
    // GeneralPage lists this same string among the refused keys, so the two must stay spelled
    // alike.
    tree.setProperty (Keys::GameModeHotKey, "alt + 4", nullptr);
    tree.setProperty (Keys::GlobalHotkeys, 1, nullptr);
    tree.setProperty (Keys::CloseOnX, 1, nullptr);
    tree.setProperty (Keys::LaunchOnStart, true, nullptr);
    tree.setProperty (Keys::DetectAudioConfig, true, nullptr);
    tree.setProperty (Keys::SurroundType, 8, nullptr);
    tree.setProperty (Keys::AmbiroLevel, 1, nullptr);
    tree.setProperty (Keys::TEMP_MaxDistance, 4, nullptr);
    setSonarSettings (tree);
    return tree;
}

class SettingsSheets : public ::testing::Test
{
protected:
    void SetUp() override { buildQuenorSkinDrawables(); }

    // Language and theme are global, and the last variant leaves them Japanese and light. Later
    // tests in the same process would otherwise inherit that.
    void TearDown() override
    {
        installLocalisationTable (UILanguages::english);
        currentUITheme = UIThemes::dark;
        applyQuenorTheme();
    }

    /** Sets the variant's language and theme for the skin. */
    static juce::ValueTree prepare (const Variant& v)
    {
        // The caller builds its page only after this function returns, so the table and theme are
        // already in place when the page's texts and colours are set up.
        installLocalisationTable (v.language);
        auto tree = makeTree (v);
        // The theme is read from the tree, so the tree has to be made first.
        applyQuenorThemeFromState (tree);
        return tree;
    }

    // Renders the page straight into an image, with no window needed. It waits first, so a caller
    // may change the page and come here without pumping messages itself.
    static juce::Image snapshot (juce::Component& page)
    {
        page.setVisible (true);
        // The switches' knobs slide for 100 ms after a change.
        pumpMessages (250);
        auto image = page.createComponentSnapshot (page.getLocalBounds());
        // An ASSERT macro cannot be used in a function that returns a value, so a failure is
        // recorded and the image is still returned.
        EXPECT_GT (image.getWidth(), 0);
        return image;
    }

    // Looks at every seventh pixel from x 230 to 594 and y 120 to 596: 53 columns by 69 rows, 3657
    // points. More than 200 must differ from the reference pixel, about one in eighteen. What lies
    // left of or above that area does not count.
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

    /** Each variant's page in two states, side by side. */
    struct TwoStates
    {
        // The three lists run in step: index i is the same variant in each, and one heads list
        // serves both rows of a sheet.
        std::vector<juce::Image> first, second;
        std::vector<juce::String> heads;
    };

    /** For every variant: a page made with fresh services (commands and
        links go nowhere, then customiseServices (services)), set up by
        preparePage (page, tree), snapshot; then changed by change (page,
        tree), snapshot again. Each snapshot must show a drawn page.
    */
    template <typename Page, typename Customise, typename Prepare, typename Change>
    static TwoStates snapshotTwoStates (Customise customiseServices, Prepare preparePage, Change change)
    {
        // Page is the only template argument a caller names; the three callables are deduced. The
        // tree and the page are local to each pass of the loop, so no state carries from one
        // variant to the next, and the old page is gone before the language and theme change.
        TwoStates shots;

        for (const auto& v : variants)
        {
            auto tree = prepare (v);
            typename Page::Services services;
            services.invokeCommand = [] (int) {};
            services.openUrl = [] (const juce::String&) { return true; };
            // Runs after the defaults so that a test can replace them, and before the page is made
            // so that the page gets the finished services.
            customiseServices (services);
            Page page (tree, services);
            preparePage (page, tree);

            shots.first.push_back (snapshot (page));
            checkDrawn (shots.first.back());

            // The same page is changed, not a new one, so the second picture also shows that the
            // page follows a change while it is open.
            change (page, tree);
            shots.second.push_back (snapshot (page));
            checkDrawn (shots.second.back());
            shots.heads.push_back (v.head);
        }

        return shots;
    }
};

const juce::Colour rowColour { 0xff3a3a3a };
} // namespace

// The first state has the game-mode key listed as refused; the second opens the Sonar shortcut
// editor and presses Shift+3 in it.
TEST_F (SettingsSheets, GeneralPage)
{
    ContactSheet sheet ("General: switches; the shortcut editor after a refused key", "settings");
    const auto shots = snapshotTwoStates<QuenorSettingsGeneralView> (
        [] (SettingsGeneralViewCon::Services& services)
        {
            // Each variant gets its own new fake store, so a page never sees what an earlier one
            // wrote.
            services.autostart = std::make_shared<FakeAutostartStore>();
            services.getExecutablePath = [] { return juce::String ("/opt/ambiro/ambiro"); };
        },
        [] (auto&, juce::ValueTree& tree)
        { tree.setProperty (Keys::TEMP_RefusedHotKeys, juce::Array<juce::var> { "alt + 4" }, nullptr); },
        [] (QuenorSettingsGeneralView& page, juce::ValueTree&)
        {
            page.editSonarKeMappingsButton.triggerClick();
            // The click is delivered as a message, so it needs time to open the editor before the
            // key arrives.
            pumpMessages (20);
            // The key is handed to the editor directly, because without a window there is no
            // keyboard focus to route it.
            page.sonarKeyEditor.keyPressed (juce::KeyPress ('3', juce::ModifierKeys::shiftModifier, 0),
                                            &page.sonarKeyEditor);
        });

    sheet.addRow ("General page (the game-mode key refused)", rowColour, shots.first, shots.heads);
    sheet.addRow ("Shortcut editor after Shift+3", rowColour, shots.second, shots.heads);
    EXPECT_TRUE (sheet.write ("settings-general").existsAsFile());
}

// The first state is the page as made; the second is reached through the page's own buttons and
// then the tree.
TEST_F (SettingsSheets, AudioPage)
{
    ContactSheet sheet ("Audio: detection on; off with 5.1 and the test sound's levels", "settings");
    const auto shots = snapshotTwoStates<QuenorSettingsAudioView> (
        [] (SettingsAudioViewCon::Services& services) {
            // Answers yes at once in place of asking the player, so the click below can turn
            // detection off unattended.
            services.confirmDisableDetection
                = [] (juce::ValueTree, std::function<void (bool)> answer) { answer (true); };
        },
        [] (auto&, auto&) {},
        [] (QuenorSettingsAudioView& page, juce::ValueTree& tree)
        {
            // Detection starts on in makeTree, so this click turns it off. It is pumped through
            // before 5.1 is chosen, so that the choice is made with detection already off.
            page.autoDetectButton.triggerClick();
            pumpMessages (10);
            page.surroundConfig5d1Button.triggerClick();
            pumpMessages (10);
            tree.setProperty (Keys::TEMP_TestPlaying, true, nullptr);
            // The eight levels are all different, so channels drawn in the wrong place can be
            // spotted on the sheet.
            tree.setProperty (Keys::TEMP_ChannelLevels,
                              juce::Array<juce::var> { 0.9, 0.2, 0.6, 0.1, 0.8, 0.3, 0.4, 0.7 }, nullptr);
        });

    sheet.addRow ("Detection on", rowColour, shots.first, shots.heads);
    sheet.addRow ("Detection off, 5.1, test sound playing", rowColour, shots.second, shots.heads);
    EXPECT_TRUE (sheet.write ("settings-audio").existsAsFile());
}

// Only one property changes between the states, so any difference between the two rows comes from
// Sonar being switched off.
TEST_F (SettingsSheets, AccessibilityPage)
{
    ContactSheet sheet ("Accessibility: Sonar off; Sonar on", "settings");
    const auto shots = snapshotTwoStates<QuenorSettingsSonarView> (
        [] (SettingsSonarViewCon::Services& services)
        {
            const juce::Rectangle<int> screen (0, 0, 1920, 1040);
            // Both lambdas copy the rectangle, because they are called after this function has
            // returned and its local is gone. They describe the same single screen.
            services.getUserAreaFor = [screen] (juce::Point<int>) { return screen; };
            services.getUserAreas = [screen] { return juce::Array<juce::Rectangle<int>> { screen }; };
        },
        [] (auto&, auto&) {},
        [] (auto&, juce::ValueTree& tree) { tree.setProperty (Keys::EnableSonar, false, nullptr); });

    // The rows are added in reverse: the page starts with Sonar on, so the off pictures are the
    // second set but stand first on the sheet.
    sheet.addRow ("Sonar off", rowColour, shots.second, shots.heads);
    sheet.addRow ("Sonar on, ribbon on the top edge", rowColour, shots.first, shots.heads);
    EXPECT_TRUE (sheet.write ("settings-accessibility").existsAsFile());
}

} // namespace ambiro::test
