// The shared dressing and layout routines: the settings column's worked
// numbers, the wheel's and surround button's dress per theme, and the
// level-value label's editor.

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/LevelMeter.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/TitlebarButtonLooks.h"
#include "ui/toolkit/ViewStyling.h"
#include "ui/toolkit/WheelStyling.h"

namespace ambiro
{
using namespace test;

namespace
{
// Runs the settings page layout over plain components with no parent, so the resulting bounds
// depend only on the title's font height.
struct Column
{
    explicit Column (float titleHeight)
    {
        // Must come before the layout, which takes the title's height from its font: 28 gives a
        // title 28 high.
        title.setFont (juce::Font (titleHeight));
        layoutSettingsPage ({ &title,
                              { &tabs[0], &tabs[1], &tabs[2], &tabs[3], &tabs[4], &tabs[5], &tabs[6] },
                              &badge,
                              &help,
                              &support,
                              &store });
    }

    juce::Label title;
    std::array<juce::Component, 7> tabs;
    juce::Component badge, help, support, store;
};

using Box = juce::Rectangle<int>;
} // namespace

TEST (ViewStyling, SettingsColumnWorkedNumbers)
{
    struct Case
    {
        float titleHeight;
        Box title, firstTab, updatesTab, badge, help, support, store;
    };
    // The column starts at y 74 and is 617 high, so it ends at 691. With a title of 28 the first
    // tab is at 74 + 28 + 30 = 132, and the seventh, six steps of 34 further, at 336; the badge
    // sits 28 right of that tab and 3 above it. A title of 700 is cut to 617, and the rest
    // collapses to height 0 at 691 with its widths kept, the badge still 3 higher at 688.
    const std::vector<Case> cases {
        { 28.0f,
          { 39, 74, 205, 28 },
          { 44, 132, 200, 24 },
          { 44, 336, 100, 24 },
          { 72, 333, 100, 24 },
          { 42, 526, 50, 50 },
          { 102, 526, 50, 50 },
          { 39, 476, 116, 40 } },
        // A title as high as the column leaves nothing for the rest: every tab is 0 high.
        { 700.0f,
          { 39, 74, 205, 617 },
          { 44, 691, 200, 0 },
          { 44, 691, 100, 0 },
          { 72, 688, 100, 0 },
          { 42, 691, 50, 0 },
          { 102, 691, 50, 0 },
          { 39, 691, 116, 0 } },
    };

    for (const auto& c : cases)
    {
        const Column column (c.titleHeight);
        EXPECT_EQ (column.title.getBounds(), c.title) << c.titleHeight;
        EXPECT_EQ (column.tabs[0].getBounds(), c.firstTab) << c.titleHeight;
        EXPECT_EQ (column.tabs[6].getBounds(), c.updatesTab) << c.titleHeight;
        EXPECT_EQ (column.badge.getBounds(), c.badge) << c.titleHeight;
        EXPECT_EQ (column.help.getBounds(), c.help) << c.titleHeight;
        EXPECT_EQ (column.support.getBounds(), c.support) << c.titleHeight;
        EXPECT_EQ (column.store.getBounds(), c.store) << c.titleHeight;
        // A step is a tab of 24 and a gap of 10; under the oversized title all tabs share one top.
        // The seventh tab is left out here because its exact box is checked above.
        for (size_t i = 1; i < 6; ++i)
            EXPECT_EQ (column.tabs[i].getY() - column.tabs[i - 1].getY(), c.titleHeight < 100 ? 34 : 0) << i;
    }

    juce::Component close, minimise, sonar;
    // The buttons have no parent to measure, so these places are fixed: each is 20 wide and starts
    // 36 left of the one before, 584, 548, 512.
    layoutSettingsTitleButtons ({ &close, &minimise, &sonar });
    EXPECT_EQ (close.getBounds(), Box (584, 12, 20, 25));
    EXPECT_EQ (minimise.getBounds(), Box (548, 12, 20, 25));
    EXPECT_EQ (sonar.getBounds(), Box (512, 12, 20, 25));
}

struct WheelStylingTest : LooksTest
{
};

TEST_F (WheelStylingTest, WheelDressPerTheme)
{
    struct Case
    {
        int theme;
        juce::uint32 active, highlight, ring, inactive;
    };
    const std::vector<Case> cases {
        { UIThemes::light, 0xff50f8f1, 0x3f206360, 0x3f206360, 0xff1a1a1a },
        { UIThemes::dark, 0xff50f8f1, 0xff3b3b3b, 0xff3b3b3b, 0xff1a1a1a },
        // An unknown theme sets the sizes and leaves every colour as it was.
        { 2, 0xffffffff, 0xffffff00, 0xffffa500, 0xff808080 },
    };

    for (const auto& c : cases)
    {
        // The styling call takes only the wheel and reads the theme from here, so this must be set
        // first.
        currentUITheme = c.theme;
        // A new wheel for each theme: the unknown theme touches no colour, so a reused wheel would
        // still show the dark ones in the last row.
        DirectionWheel wheel;
        styleQuenorDirectionWheel (wheel);
        EXPECT_EQ (wheel.activeColour.getARGB(), c.active) << c.theme;
        EXPECT_EQ (wheel.highlightColour.getARGB(), c.highlight) << c.theme;
        EXPECT_EQ (wheel.ringColour.getARGB(), c.ring) << c.theme;
        EXPECT_EQ (wheel.inactiveColour.getARGB(), c.inactive) << c.theme;
        EXPECT_EQ (wheel.centreDiameter, 80.0f);
        EXPECT_EQ (wheel.speakerDiameter, 30.0f);
        EXPECT_EQ (wheel.glowRingCount, 7);
        // Fails if even one of the three flags is on, without telling which.
        EXPECT_FALSE (wheel.clearWhenDisabled || wheel.centreGlow || wheel.sumRangeMode);
    }

    currentUITheme = UIThemes::dark;
    SurroundConfigButton button ("surroundConfig5d1Button");
    // Dresses the button's inner wheel as well: first the common wheel dress, then the button's
    // own values over it. So the centre goes from 80 to 0, the speakers from 30 to 15, and
    // sumRangeMode turns on.
    styleQuenorSurroundButton (button);
    EXPECT_EQ (button.textNormalColour.getARGB(), 0xccd8d8d8u);
    // The accent's RGB with alpha 0, which is fully transparent.
    EXPECT_EQ (button.ringToggledColour.getARGB(), 0x0050f8f1u);
    EXPECT_EQ (button.inset, -10);
    EXPECT_EQ (button.cornerSize, 48.0f);
    EXPECT_EQ (button.wheel.ringCount, 1);
    EXPECT_EQ (button.wheel.centreDiameter, 0.0f);
    EXPECT_EQ (button.wheel.speakerDiameter, 15.0f);
    EXPECT_TRUE (button.wheel.sumRangeMode);
    EXPECT_EQ (button.wheel.ringColour.getARGB(), 0x0050f8f1u);
    EXPECT_EQ (button.wheel.activeColour, QuenorPalette::accent) << "the wheel's own dress comes first";
}

TEST_F (WheelStylingTest, PanelHeaderAndTitleBarDress)
{
    juce::ValueTree tree ("root");
    // The bar keeps a reference to this variable, so it must be declared first and outlive the
    // bar.
    double progress = 0.5;
    juce::ProgressBar bar (progress);

    // The track is near-black on the light theme's grey pages, mid grey on the
    // dark theme's near-black ones (where near-black would not show).
    for (const auto& [theme, track] :
         { std::pair { UIThemes::light, QuenorPalette::grey1A }, std::pair { UIThemes::dark, QuenorPalette::grey55 } })
    {
        currentUITheme = theme;
        // The same bar is dressed twice, so the second call must also replace the track colour
        // left by the first.
        applyQuenorPanelColours (bar);
        EXPECT_EQ (bar.findColour (juce::ProgressBar::backgroundColourId), track) << theme;
        EXPECT_EQ (bar.findColour (juce::ProgressBar::foregroundColourId), QuenorPalette::accent) << theme;
    }

    juce::Label title, headline;
    applySettingsHeaderFonts (title, headline);
    EXPECT_EQ (title.getFont().getHeight(), 28.0f);
    // isBold looks for Bold as a whole word in the style name; the second test also accepts a
    // style such as SemiBold.
    EXPECT_TRUE (title.getFont().isBold() || title.getFont().getTypefaceStyle().containsIgnoreCase ("bold"));
    EXPECT_EQ (headline.getJustificationType(), juce::Justification::topLeft);
    EXPECT_EQ (headline.findColour (juce::Label::textColourId), QuenorPalette::white);

    juce::TextButton close, minimise, back;
    applyTitleBarLookAndFeels (tree, close, minimise, back);
    EXPECT_EQ (&close.getLookAndFeel(), getQuenorCloseWindowButtonLNF());
    EXPECT_EQ (&minimise.getLookAndFeel(), getQuenorMinimizeWindowButtonLNF());
    // A button without a look or a parent falls back to the default one, so a difference proves
    // that a look was set.
    EXPECT_NE (&back.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    // Buttons only point at their looks and do not own them, so they drop the pointers before the
    // test ends.
    for (auto* b : { &close, &minimise, &back })
        b->setLookAndFeel (nullptr);
}

TEST_F (WheelStylingTest, UsersPageMeterPerTheme)
{
    // The second level is a dim accent in every theme but the light one,
    // where it is grey A9 halved.
    const std::pair<int, juce::uint32> cases[] { { UIThemes::light, 0xff545454 },
                                                 { UIThemes::dark, 0x3f50f8f1 },
                                                 { 2, 0x3f50f8f1 } };

    for (const auto& [theme, secondFill] : cases)
    {
        currentUITheme = theme;
        LevelMeter meter ("meter");
        fillUsersPageColours (meter);
        // Halving grey A9 gives 169 / 2 = 84, or 0x54, in each channel. The dim accent keeps its
        // RGB at alpha 0x3f, 63 of 255, about a quarter.
        EXPECT_EQ (meter.secondFillColour.getARGB(), secondFill) << theme;
        EXPECT_EQ (meter.fillColour, QuenorPalette::accent);
        EXPECT_EQ (meter.outlineColour, QuenorPalette::transparentWhite);
        EXPECT_EQ (meter.secondOutlineColour, QuenorPalette::transparentWhite);
        EXPECT_EQ (meter.textColour, QuenorPalette::grey97);
        EXPECT_EQ (meter.gap, 6);
        EXPECT_TRUE (meter.squareSegments);
    }
}

TEST_F (WheelStylingTest, HomeRibbonLinksAndFonts)
{
    juce::ValueTree tree ("root");
    // The language is Japanese here while the expected face below is asked for in English, so the
    // ribbon must end up with that face whatever the tree says.
    tree.setProperty (StateKeys::UILanguage, UILanguages::japanese, nullptr);
    NotificationRibbonInternal ribbon ("internalRibbon");
    ribbon.tree = tree;
    auto& look = ribbon.getRibbonLookAndFeel();
    // Taken before the set-up call, so that the check further down can show the height of 12 was
    // not there from the start.
    const auto before = look.getLabelFont (ribbon.ribbonLabel);

    setUpHomeLinkButtons (ribbon, tree);

    // Both fonts become the regular face at 12, whatever the ribbon used before.
    const auto regular = getQuenorRegularFont (12.0f, UILanguages::english);
    for (const auto& font : { look.getLabelFont (ribbon.ribbonLabel), look.getTextButtonFont (ribbon.urlButton, 20) })
    {
        EXPECT_EQ (font.getHeight(), 12.0f);
        // Compares typeface objects, not names: both fonts must share the very one the regular
        // font uses.
        EXPECT_EQ (font.getTypefacePtr(), regular.getTypefacePtr());
    }
    EXPECT_NE (before.getHeight(), 12.0f);

    // Compared by address, so asking again with the same tree must return the same look and not a
    // new one.
    EXPECT_EQ (&ribbon.urlButton.getLookAndFeel(), getQuenorTertiaryLinkButtonWithBackgroundLNF (tree));
    EXPECT_EQ (&ribbon.changeViewStateButton.getLookAndFeel(), getQuenorTertiaryLinkButtonLNF (tree));
    EXPECT_EQ (ribbon.urlButtonWidth, 80);
    EXPECT_EQ (ribbon.cornerRadius, 1.0f);
    EXPECT_FLOAT_EQ (ribbon.opacity, 0.4f);

    // The ribbon and its buttons die with this test, so the shared looks are let go first.
    ribbon.urlButton.setLookAndFeel (nullptr);
    ribbon.changeViewStateButton.setLookAndFeel (nullptr);
}

TEST_F (WheelStylingTest, LevelValueLabelTakesAtMostThreeDigits)
{
    juce::Label label;
    label.setSize (60, 30);
    applyMediumFont (label);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label.getFont().getHeight(), 25.0f);
    EXPECT_TRUE (label.isEditableOnDoubleClick());
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (0));

    // A label has a text editor only while it is being edited, so one must be opened before its
    // input rules can be tried.
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Inserting at the caret goes through the input filter as typing does, whereas setText would
    // bypass it.
    editor->insertTextAtCaret ("1234");
    EXPECT_EQ (editor->getText(), "123");
    // The limit counts text already there; with 123 left in place nothing more would fit.
    editor->clear();
    editor->insertTextAtCaret ("a1b2");
    // Letters are dropped before the length is counted: cutting a1b2 to three characters first
    // would leave only 1.
    EXPECT_EQ (editor->getText(), "12");
    // True discards the typed text; the label deletes the editor, so the pointer must not be used
    // after this.
    label.hideEditor (true);
}

} // namespace ambiro
