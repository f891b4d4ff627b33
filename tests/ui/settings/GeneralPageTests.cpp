// The General settings page: its switches and their keys (tree and user
// record), the theme switch, restoring defaults, the tour, launch at log-on
// through a fake store (including a failed write), and the shortcut editor:
// recording, clearing, saving, closing, and refusing keys that would be taken
// from every program or that the other shortcut uses.

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/settings/SettingsTestSupport.h"
#include "ui/settings/QuenorSettingsGeneralView.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"

#include <gtest/gtest.h>

namespace ambiro::test
{
namespace Keys = StateKeys;

namespace
{
// Every test starts with the same two shortcuts, in the tree and in the user's record, and with a
// fake store in place of the desktop's own start-up entry. The page comes from show(), so a test
// can still change the tree or the store before it.
class GeneralPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        buildQuenorSkinDrawables();

        juce::NamedValueSet keys;
        keys.set (Keys::sonar_hot_key, "alt + 3");
        keys.set (Keys::game_mode_hot_key, "alt + 4");
        addCurrentUser (tree, keys);
        tree.setProperty (Keys::SonarHotKey, "alt + 3", nullptr);
        tree.setProperty (Keys::GameModeHotKey, "alt + 4", nullptr);
        tree.setProperty (Keys::GlobalHotkeys, 1, nullptr);
        tree.setProperty (Keys::CloseOnX, 0, nullptr);
        tree.setProperty (Keys::UITheme, 1, nullptr);
        // Because this is true, building the page already writes a start-up entry. Tests that
        // count store calls have to allow for that one.
        tree.setProperty (Keys::LaunchOnStart, true, nullptr);
    }

    // The theme is global and outlives the fixture, so it is put back to dark for whichever test
    // runs next. The page goes first, so that no page is alive while the skin is themed again.
    // GoogleTest runs this even after a failed ASSERT.
    void TearDown() override
    {
        page.reset();
        currentUITheme = UIThemes::dark;
        applyQuenorTheme();
    }

    // Commands and links are recorded, not carried out, and the executable path is fixed so that
    // the stored entry can be compared exactly. The returned reference lasts until the page is
    // replaced or reset.
    QuenorSettingsGeneralView& show()
    {
        SettingsGeneralViewCon::Services s;
        s.invokeCommand = [this] (int id) { commands.add (id); };
        s.openUrl = [this] (const juce::String& url)
        {
            urls.add (url);
            return true;
        };
        s.autostart = store;
        s.getExecutablePath = [] { return juce::String ("/opt/ambiro/ambiro"); };
        page = std::make_unique<QuenorSettingsGeneralView> (tree, s);
        page->setVisible (true);
        return *page;
    }

    juce::var userValue (const juce::Identifier& key) { return getCurrentUserProperty (tree, key); }

    juce::ValueTree tree { Keys::root };
    // Shared with the page's services, so a test can look into the store, or change it behind the
    // page's back, while the page is using it.
    std::shared_ptr<FakeAutostartStore> store = std::make_shared<FakeAutostartStore>();
    std::unique_ptr<QuenorSettingsGeneralView> page;
    juce::Array<int> commands;
    juce::StringArray urls;
};
} // namespace

TEST_F (GeneralPage, SwitchesWriteTheTreeAndTheUserAsIntegers)
{
    auto& p = show();
    EXPECT_TRUE (p.activateButton.getToggleState());
    EXPECT_FALSE (p.closeOnXButton.getToggleState());
    EXPECT_TRUE (p.darkmodeButton.getToggleState());
    EXPECT_FALSE (p.generalButton.isEnabled());

    p.closeOnXButton.triggerClick();
    p.activateButton.triggerClick();
    // Both clicks are only posted messages; this one pump delivers the two of them.
    pumpMessages (10);
    EXPECT_EQ (tree[Keys::CloseOnX], juce::var (1));
    EXPECT_EQ (userValue (Keys::close_on_x), juce::var (1));
    EXPECT_EQ (tree[Keys::GlobalHotkeys], juce::var (0));
    EXPECT_EQ (userValue (Keys::global_hotkeys), juce::var (0));

    // Restoring defaults is the main component's command; the switches follow the tree.
    p.applyDefaultSettingsButton.triggerClick();
    pumpMessages (10);
    EXPECT_EQ (commands, juce::Array<int> { CommandIds::ApplyDefaultSettings });
    // The test plays the main component's part here: the button only raised the command, and the
    // switches must follow these tree writes without a click.
    tree.setProperty (Keys::CloseOnX, 0, nullptr);
    tree.setProperty (Keys::GlobalHotkeys, 1, nullptr);
    EXPECT_FALSE (p.closeOnXButton.getToggleState());
    EXPECT_TRUE (p.activateButton.getToggleState());
}

TEST_F (GeneralPage, LayoutAtTheReferenceSize)
{
    auto& p = show();

    // No bounds are set, so these numbers hold for the size the page gives itself. The switches
    // share a right edge at 455: 221 + 234, 230 + 225 and 226 + 229.
    EXPECT_EQ (p.activateButton.getBounds(), juce::Rectangle<int> (221, 130, 234, 22));
    EXPECT_EQ (p.startupButton.getBounds(), juce::Rectangle<int> (230, 270, 225, 22));
    EXPECT_EQ (p.closeOnXButton.getBounds(), juce::Rectangle<int> (226, 324, 229, 22));
    EXPECT_EQ (p.darkmodeButton.getBounds(), juce::Rectangle<int> (230, 378, 225, 22));
    EXPECT_EQ (p.editSonarKeMappingsButton.getPosition(), juce::Point<int> (250, 168));
    EXPECT_EQ (p.editGameplayKeyMappingsButton.getPosition(), juce::Point<int> (250, 211));
    // Neighbours are placed from the button's right edge, 9 past it here and 30 past it for the
    // tour button. The check is relative, so it holds whatever width the button's text needs.
    EXPECT_EQ (p.sonarShortcutLabel.getX(), p.editSonarKeMappingsButton.getRight() + 9);
    EXPECT_EQ (p.applyDefaultSettingsButton.getPosition(), juce::Point<int> (245, 434));
    EXPECT_EQ (p.tutorialButton.getX(), p.applyDefaultSettingsButton.getRight() + 30);
}

TEST_F (GeneralPage, ThemeSwitchReThemesTheSkinForZeroAndOneOnly)
{
    auto& p = show();
    EXPECT_EQ (currentUITheme.load(), UIThemes::dark);

    p.darkmodeButton.triggerClick();
    pumpMessages (10);
    EXPECT_EQ (tree[Keys::UITheme], juce::var (0));
    EXPECT_EQ (userValue (Keys::ui_theme), juce::var (0));
    EXPECT_EQ (currentUITheme.load(), UIThemes::light);
    // The look-and-feel is fetched once and its colour read again after each switch, so the test
    // relies on the skin being recoloured in place and not replaced.
    auto* tabs = getQuenorTabNavButtonLNF (tree);
    const auto lightTabColour = tabs->findColour (juce::TextButton::textColourOffId);

    p.darkmodeButton.triggerClick();
    pumpMessages (10);
    EXPECT_EQ (tree[Keys::UITheme], juce::var (1));
    EXPECT_EQ (currentUITheme.load(), UIThemes::dark);
    const auto darkTabColour = tabs->findColour (juce::TextButton::textColourOffId);

    // An unknown theme is kept, the switch shows off, the guarded colours stay.
    tree.setProperty (Keys::UITheme, 2, nullptr);
    // The global theme takes the unknown 2 as it is, but the tab colours stay those of the last
    // known theme, dark.
    EXPECT_EQ (currentUITheme.load(), 2);
    EXPECT_FALSE (p.darkmodeButton.getToggleState());
    EXPECT_EQ (tabs->findColour (juce::TextButton::textColourOffId), darkTabColour);
    juce::ignoreUnused (lightTabColour);
}

TEST_F (GeneralPage, PlayTourShowsTheHomeScreenWithItsTour)
{
    auto& p = show();
    // The page is opened without a view change, so the view it would be in is written by hand.
    // That gives PrevViewState a value to be checked against afterwards.
    tree.setProperty (Keys::ViewState, (int) settingsGeneralView, nullptr);
    p.tutorialButton.triggerClick();
    pumpMessages (10);
    EXPECT_TRUE ((bool) tree[Keys::ShowHomeViewTutorial]);
    EXPECT_EQ ((int) tree[Keys::ViewState], (int) homeView);
    EXPECT_EQ ((int) tree[Keys::PrevViewState], (int) settingsGeneralView);
}

TEST_F (GeneralPage, LaunchOnStartIsStoredOnlyOnceTheEntryIsWritten)
{
    // Construction writes the entry for the stored choice.
    auto& p = show();
    // One write, made by the constructor, because SetUp stored the choice as true.
    EXPECT_EQ (store->enableCalls, 1);
    EXPECT_EQ (store->executable, "/opt/ambiro/ambiro");
    EXPECT_TRUE (p.startupButton.getToggleState());

    p.startupButton.triggerClick();
    pumpMessages (10);
    // Turning the switch off removes the entry and then shows in three places: the tree, the
    // user's record and the switch itself.
    EXPECT_FALSE (store->entry);
    EXPECT_EQ (tree[Keys::LaunchOnStart], juce::var (false));
    EXPECT_EQ (userValue (Keys::launch_on_start), juce::var (false));
    EXPECT_FALSE (p.startupButton.getToggleState());

    // A write that fails puts the switch back and stores nothing.
    store->failWrites = true;
    p.startupButton.triggerClick();
    pumpMessages (10);
    EXPECT_FALSE (p.startupButton.getToggleState());
    EXPECT_EQ (tree[Keys::LaunchOnStart], juce::var (false));
    EXPECT_EQ (userValue (Keys::launch_on_start), juce::var (false));

    // The switch shows whether the desktop will start the program.
    store->failWrites = false;
    // The store is changed behind the page, and a change of Visible makes the page read it again.
    // The switch needs both an entry and approval: with an entry but no approval it stays off,
    // with both it goes on.
    store->entry = true;
    store->approved = false;
    tree.setProperty (Keys::Visible, false, nullptr);
    EXPECT_FALSE (p.startupButton.getToggleState());
    store->approved = true;
    tree.setProperty (Keys::Visible, true, nullptr);
    EXPECT_TRUE (p.startupButton.getToggleState());

    // Another user's choice (written by the user-settings command) is applied to the entry.
    tree.setProperty (Keys::LaunchOnStart, true, nullptr);
    EXPECT_TRUE (store->entry);
    // The entry was already there before the write of true, so its removal here is what proves
    // that the tree's value reaches the store.
    tree.setProperty (Keys::LaunchOnStart, false, nullptr);
    EXPECT_FALSE (store->entry);
}

// Goes through one editor's life in order: open and save untouched, record and save, record and
// close, then leave the page. Each step starts from the shortcut the step before left in the tree.
TEST_F (GeneralPage, ShortcutEditorRecordsClearsSavesAndCloses)
{
    auto& p = show();
    auto& editor = p.sonarKeyEditor;

    p.editSonarKeMappingsButton.triggerClick();
    pumpMessages (10);
    EXPECT_TRUE (editor.isVisible());
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (72, 205, 477, 207));
    EXPECT_EQ (editor.keyComboButton.getButtonText(), "New Key Combo");
    EXPECT_EQ (editor.messageEditor.getText(), "\"Enable & Toggle Sonar Map\" is currently set to \"alt + 3\".\n"
                                               " Enter a new key combination below and click \"Save\" to change.");
    // The flag is up while an editor is open and has to come down on each way out: saving, and
    // leaving the page further below.
    EXPECT_TRUE ((bool) tree[Keys::TEMP_HotKeysSuspended]);

    // Saving straight away stores nothing.
    editor.saveButton.triggerClick();
    pumpMessages (10);
    EXPECT_FALSE (editor.isVisible());
    EXPECT_FALSE ((bool) tree[Keys::TEMP_HotKeysSuspended]);
    // The button showed its prompt and no combination had been recorded, so there was nothing to
    // save.
    EXPECT_EQ (tree[Keys::SonarHotKey], juce::var ("alt + 3"));

    // A press is recorded before or after clearing the button; clearing alone stores nothing.
    p.editSonarKeMappingsButton.triggerClick();
    pumpMessages (10);
    editor.keyComboButton.triggerClick();
    pumpMessages (10);
    EXPECT_EQ (editor.keyComboButton.getButtonText(), "");
    // The expected text comes from getTextDescription and is not spelled out, because JUCE words
    // key names by platform.
    const juce::KeyPress ctrlShiftF5 (juce::KeyPress::F5Key,
                                      juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
    // The key is handed straight to the editor, so the test needs neither a window nor keyboard
    // focus. True means that the press was used up.
    EXPECT_TRUE (editor.keyPressed (ctrlShiftF5, &editor));
    EXPECT_EQ (editor.keyComboButton.getButtonText(), ctrlShiftF5.getTextDescription());
    editor.saveButton.triggerClick();
    pumpMessages (10);
    // A save reaches the tree, the user's record and the text of the page's own button.
    EXPECT_EQ (tree[Keys::SonarHotKey], juce::var (ctrlShiftF5.getTextDescription()));
    EXPECT_EQ (userValue (Keys::sonar_hot_key), juce::var (ctrlShiftF5.getTextDescription()));
    EXPECT_EQ (p.editSonarKeMappingsButton.getButtonText(), ctrlShiftF5.getTextDescription());

    // Closing stores nothing; changing page hides an open editor.
    p.editSonarKeMappingsButton.triggerClick();
    pumpMessages (10);
    // A valid combination is recorded first, so the close button really has something to throw
    // away.
    editor.keyPressed (juce::KeyPress ('7', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0),
                       &editor);
    editor.closeWindowButton.triggerClick();
    pumpMessages (10);
    EXPECT_FALSE (editor.isVisible());
    EXPECT_EQ (tree[Keys::SonarHotKey], juce::var (ctrlShiftF5.getTextDescription()));

    p.editGameplayKeyMappingsButton.triggerClick();
    pumpMessages (10);
    EXPECT_TRUE (p.gameModeKeyEditor.isVisible());
    // Each shortcut has its own editor. Only the view in the tree changes here, with no click on
    // the editor, and that alone must hide it and lift the suspension.
    tree.setProperty (Keys::ViewState, (int) settingsAudioView, nullptr);
    EXPECT_FALSE (p.gameModeKeyEditor.isVisible());
    EXPECT_FALSE ((bool) tree[Keys::TEMP_HotKeysSuspended]);
}

TEST_F (GeneralPage, ShortcutEditorRefusesBareShiftOnlyAndDuplicateKeys)
{
    auto& p = show();
    auto& editor = p.sonarKeyEditor;
    p.editSonarKeMappingsButton.triggerClick();
    pumpMessages (10);

    using M = juce::ModifierKeys;
    // A key needs Ctrl or Alt, so a bare key, Shift with a key and a bare F5 all fail. Alt with 4
    // has its modifier but matches the "alt + 4" that SetUp gave to game mode.
    const juce::KeyPress refused[] = {
        juce::KeyPress ('3', 0, 0),                         // bare
        juce::KeyPress ('3', M::shiftModifier, 0),          // Shift only
        juce::KeyPress (juce::KeyPress::F5Key, 0, 0),       // a bare function key
        juce::KeyPress ('4', M::altModifier, 0),            // the game-mode shortcut's keys
    };

    for (const auto& key : refused)
    {
        // A refused key still counts as used up. The button keeps its prompt, and the refusal text
        // starts with the key that was pressed.
        EXPECT_TRUE (editor.keyPressed (key, &editor)) << key.getTextDescription();
        EXPECT_EQ (editor.keyComboButton.getButtonText(), "New Key Combo") << key.getTextDescription();
        EXPECT_TRUE (editor.refusalLabel.getText().startsWith (key.getTextDescription()))
            << editor.refusalLabel.getText();
    }

    editor.saveButton.triggerClick();
    pumpMessages (10);
    // None of the refused keys was kept as a recording, so saving after them leaves the old
    // shortcut.
    EXPECT_EQ (tree[Keys::SonarHotKey], juce::var ("alt + 3"));

    p.editSonarKeMappingsButton.triggerClick();
    pumpMessages (10);
    const juce::KeyPress ctrlAlt7 ('7', M::ctrlModifier | M::altModifier, 0);
    editor.keyPressed (ctrlAlt7, &editor);
    // An accepted combination leaves no refusal text beside it.
    EXPECT_EQ (editor.refusalLabel.getText(), "");
    editor.saveButton.triggerClick();
    pumpMessages (10);
    EXPECT_EQ (tree[Keys::SonarHotKey], juce::var ("ctrl + alt + 7"));
}

TEST_F (GeneralPage, ARefusedHotKeyShowsAsRefusedOnItsButton)
{
    auto& p = show();
    EXPECT_EQ (p.editGameplayKeyMappingsButton.getButtonText(), "alt + 4");

    // The list holds shortcuts as text, and each button compares its own with it. Only the
    // game-mode button changes; "alt + 3" is not in the list.
    tree.setProperty (Keys::TEMP_RefusedHotKeys, juce::Array<juce::var> { "alt + 4" }, nullptr);
    EXPECT_EQ (p.editGameplayKeyMappingsButton.getButtonText(),
               localiseWithArgument ("SG_SHORTCUT_REFUSED_BUTTON_", "alt + 4"));
    EXPECT_EQ (p.editGameplayKeyMappingsButton.getTooltip(), localise ("SG_SHORTCUT_REFUSED_BUTTON_TOOLTIP"));
    EXPECT_EQ (p.editSonarKeMappingsButton.getButtonText(), "alt + 3");

    // An empty list takes the mark away again, without the shortcut having been edited.
    tree.setProperty (Keys::TEMP_RefusedHotKeys, juce::Array<juce::var>(), nullptr);
    EXPECT_EQ (p.editGameplayKeyMappingsButton.getButtonText(), "alt + 4");
}

} // namespace ambiro::test
