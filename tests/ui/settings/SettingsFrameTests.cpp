// The settings frame: the update badge's rule, the tabs and the back button
// changing the page (with the page left remembered), help and support links,
// the title-bar Sonar button, and the dark theme's separator line.

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "tests/support/TestEnvironment.h"
#include "ui/settings/QuenorSettingsFrame.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"

#include <gtest/gtest.h>

namespace ambiro::test
{
namespace Keys = StateKeys;

namespace
{
/** The smallest Quenor settings page: the frame alone. */
class FramePage final : public SettingsViewBase
{
public:
    // setSize at the end calls resized() at once, because a new component is 0 by 0. Inside this
    // constructor's body the call already reaches the override below, so content is filled by the
    // time a test holds the page.
    FramePage (juce::ValueTree tree, int ownId, const SettingsPageServices& services)
        : SettingsViewBase (std::move (tree))
    {
        attachSettingsFrameActions (*this, ownId, services);
        styleQuenorSettingsFrame (*this, ownId);
        setSize (620, 617);
    }

    void updateLocalisedTexts() override
    {
        SettingsViewBase::updateLocalisedTexts();
        refreshQuenorSettingsFrameTexts (*this);
    }

    // Keep this equal to the size set in the constructor; the layout and separator tests count on
    // 620 by 617.
    juce::Rectangle<int> getPreferredBounds() const override { return { 620, 617 }; }
    void paint (juce::Graphics& g) override { paintSettingsPage (*this, g); }
    // The layout call places the frame's own controls and returns the rectangle left over for a
    // page's content, which is kept so a test can compare it.
    void resized() override { content = layoutQuenorSettingsFrame (*this); }

    juce::Rectangle<int> content;
};

class SettingsFrame : public ::testing::Test
{
protected:
    // The English table is needed by the check on the "Audio" tab text, and the drawables are
    // built before any test makes a page. Both services only record what they were asked to do, so
    // no command runs and no browser opens; openUrl reports success.
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        buildQuenorSkinDrawables();
        services.invokeCommand = [this] (int id) { commands.add (id); };
        services.openUrl = [this] (const juce::String& url)
        {
            urls.add (url);
            return true;
        };
    }

    // The theme is global, and the separator test leaves it light. The variable is set first
    // because applyQuenorTheme takes no argument.
    void TearDown() override
    {
        currentUITheme = UIThemes::dark;
        applyQuenorTheme();
    }

    // A ValueTree is a handle to shared data, so properties a test sets here are seen by the page
    // that was given a copy.
    juce::ValueTree tree { Keys::root };
    SettingsPageServices services;
    juce::Array<int> commands;
    juce::StringArray urls;
};
} // namespace

// The badge shows for any driver message, or for an Ambiro message while no Ambiro update is
// running. So "2.1" alone shows it, "2.1" in progress hides it, and "d" with "2.1" in progress
// still shows it. One page serves all eight rows, so the icon must also turn off and on again.
TEST_F (SettingsFrame, UpdateBadgeFollowsDriverAmbiroAndProgress)
{
    struct Row
    {
        const char* driver;
        const char* ambiro;
        bool inProgress;
        bool shown;
    };

    // Every combination of the three keys.
    const Row rows[] = {
        { "", "", false, false },   { "", "", true, false },   { "", "2.1", false, true }, { "", "2.1", true, false },
        { "d", "", false, true },   { "d", "", true, true },   { "d", "2.1", false, true }, { "d", "2.1", true, true },
    };

    FramePage page (tree, settingsGeneralView, services);

    for (const auto& row : rows)
    {
        tree.setProperty (Keys::DriverUpdateMessage, row.driver, nullptr);
        tree.setProperty (Keys::AmbiroUpdateMessage, row.ambiro, nullptr);
        tree.setProperty (Keys::TEMP_ambiroUpdateInProgress, row.inProgress, nullptr);
        // Called after all three properties hold the row's values, so one followed key has to
        // bring the icon up to date for the whole row.
        page.followFrameKey (Keys::TEMP_ambiroUpdateInProgress);

        EXPECT_EQ (SettingsViewBase::shouldShowUpdateBadge (tree), row.shown)
            << row.driver << " / " << row.ambiro << " / " << row.inProgress;
        // isVisible reads the icon's own flag, so the page needs no window for this.
        EXPECT_EQ (page.updatesAlertIcon.isVisible(), row.shown);
    }

    // An update that finishes uncovers the badge of a waiting Ambiro update.
    tree.setProperty (Keys::DriverUpdateMessage, "", nullptr);
    tree.setProperty (Keys::AmbiroUpdateMessage, "2.1", nullptr);
    tree.setProperty (Keys::TEMP_ambiroUpdateInProgress, true, nullptr);
    page.refreshUpdateBadge();
    EXPECT_FALSE (page.updatesAlertIcon.isVisible());
    tree.setProperty (Keys::TEMP_ambiroUpdateInProgress, false, nullptr);
    // The earlier check refreshed the badge directly; here the changed key alone must do it, and
    // the call must return true for that key.
    EXPECT_TRUE (page.followFrameKey (Keys::TEMP_ambiroUpdateInProgress));
    EXPECT_TRUE (page.updatesAlertIcon.isVisible());
}

// Builds one page for each of the seven tabs and clicks all seven on it, 49 clicks in all, then
// tries the back button.
TEST_F (SettingsFrame, TabsAndBackChangeThePageAndRememberTheOneLeft)
{
    const std::pair<int, const char*> tabs[] = {
        { settingsGeneralView, "generalButton" },     { settingsAudioView, "audioButton" },
        { settingsHeadTrackingView, "headTrackingButton" }, { settingsUsersView, "usersButton" },
        { settingsSonarView, "sonarButton" },         { settingsTutorialsView, "tutorialsButton" },
        { settingsUpdatesView, "updatesButton" },
    };

    for (const auto& [ownId, ownName] : tabs)
    {
        FramePage page (tree, ownId, services);

        for (const auto& [id, name] : tabs)
        {
            auto* tab = page.getTabFor (id);
            // Stops the test here on a null tab, since the next lines use the pointer.
            ASSERT_NE (tab, nullptr);
            EXPECT_EQ (tab->getName(), juce::String (name));
            // The previous click may have moved ViewState to another page, so it is put back
            // before each click.
            tree.setProperty (Keys::ViewState, ownId, nullptr);
            tab->triggerClick();
            // triggerClick only posts a message; without pumping, the checks below would run
            // before the click took effect.
            pumpMessages (5);

            if (id == ownId)
            {
                // The page's own tab has no action and is drawn disabled.
                EXPECT_FALSE (tab->isEnabled()) << name;
                EXPECT_EQ ((int) tree[Keys::ViewState], ownId);
            }
            else
            {
                EXPECT_TRUE (tab->isEnabled()) << name;
                EXPECT_EQ ((int) tree[Keys::ViewState], id) << ownName << " -> " << name;
                EXPECT_EQ ((int) tree[Keys::PrevViewState], ownId);
            }
        }

        // The last tab clicked may have changed the view. Back must lead to homeView from each
        // page, not to the remembered one.
        tree.setProperty (Keys::ViewState, ownId, nullptr);
        page.backButton.triggerClick();
        pumpMessages (5);
        EXPECT_EQ ((int) tree[Keys::ViewState], (int) homeView);
        EXPECT_EQ ((int) tree[Keys::PrevViewState], ownId);
    }
}

TEST_F (SettingsFrame, HelpSupportAndSonarButtonsGoThroughTheServices)
{
    // The help link has to start with this host, so it is in the tree before the page is made and
    // the button clicked.
    tree.setProperty (Keys::WebHost, "help.example.org", nullptr);
    FramePage page (tree, settingsGeneralView, services);

    page.helpButton.triggerClick();
    page.supportButton.triggerClick();
    pumpMessages (5);
    // The clicks are delivered in the order they were posted, so the help link is first and the
    // support link second.
    ASSERT_EQ (urls.size(), 2);
    EXPECT_TRUE (urls[0].startsWith ("https://help.example.org/")) << urls[0];
    EXPECT_TRUE (urls[1].startsWith ("https://")) << urls[1];
    EXPECT_TRUE (urls[1].contains ("product_name=")) << urls[1];

    tree.setProperty (Keys::EnableSonar, true, nullptr);
    page.followFrameKey (Keys::EnableSonar);
    EXPECT_TRUE (page.sonarTextButton.isEnabled());
    EXPECT_FLOAT_EQ (page.sonarTextButton.getAlpha(), 1.0f);
    page.sonarTextButton.triggerClick();
    pumpMessages (5);
    // Comparing the whole array also shows that the help and support clicks sent no command.
    EXPECT_EQ (commands, juce::Array<int> { CommandIds::ToggleSonar });

    tree.setProperty (Keys::EnableSonar, false, nullptr);
    page.followFrameKey (Keys::EnableSonar);
    EXPECT_FALSE (page.sonarTextButton.isEnabled());
    // When Sonar is off the button is both disabled and dimmed, and it returns to full opacity
    // when on.
    EXPECT_FLOAT_EQ (page.sonarTextButton.getAlpha(), 0.4f);
}

TEST_F (SettingsFrame, LayoutPutsTheColumnHeadlineAndContentArea)
{
    FramePage page (tree, settingsAudioView, services);

    EXPECT_EQ (page.headlineLabel.getBounds(), juce::Rectangle<int> (240, 74, 205, 36));
    EXPECT_EQ (page.backButton.getBounds(), juce::Rectangle<int> (39, 12, 116, 36));
    // The content area reaches the page's right and bottom edges: 205 + 415 = 620 and 130 + 487 =
    // 617.
    EXPECT_EQ (page.content, juce::Rectangle<int> (205, 130, 415, 487));
    EXPECT_EQ (page.generalButton.getX(), 44);
    EXPECT_EQ (page.updatesButton.getWidth(), 100);
    // The icon has the same size as the updates tab, moved 28 pixels right and 3 up, so it follows
    // the tab if that moves.
    EXPECT_EQ (page.updatesAlertIcon.getBounds(), page.updatesButton.getBounds().translated (28, -3));
    EXPECT_EQ (page.audioButton.getButtonText(), "Audio");

    // The tabs run down the column in the skin's order, none overlapping.
    const auto tabs = page.getTabsInColumnOrder();
    // getBottom is the first row below a tab, so tabs may touch: after one ending at 130, the next
    // may start at 130 but not at 129.
    for (size_t i = 1; i < tabs.size(); ++i)
        EXPECT_GT (tabs[i]->getY(), tabs[i - 1]->getBottom() - 1);
    EXPECT_GT (page.helpButton.getY(), page.updatesButton.getBottom());
}

TEST_F (SettingsFrame, TheDarkThemeDrawsTheSeparatorAtX206)
{
    FramePage page (tree, settingsGeneralView, services);

    // Returns how many sampled points on the line are black, not a yes or no. The same page is
    // painted each time, so the theme has to take effect at painting, not only when the page is
    // built.
    const auto separatorIsBlack = [&page] (int theme)
    {
        currentUITheme = theme;
        applyQuenorTheme();
        juce::Image image (juce::Image::ARGB, 620, 617, true);
        juce::Graphics g (image);
        paintSettingsPage (page, g);
        int black = 0;
        // Samples y = 150, 160 and so on to 590, which is 45 points. Dark must have all of them
        // black; light must miss at least one.
        for (int y = 150; y < 600; y += 10)
            if (image.getPixelAt (206, y).getBrightness() < 0.02f)
                ++black;
        return black;
    };

    EXPECT_EQ (separatorIsBlack (UIThemes::dark), 45);
    EXPECT_LT (separatorIsBlack (UIThemes::light), 45);
}

} // namespace ambiro::test
