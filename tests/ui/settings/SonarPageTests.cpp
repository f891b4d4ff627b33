// The Accessibility page: the Sonar Map and ribbon switches and what they
// dim, the inverted sliders and their figures, sizes and colours, and the
// ribbon's edge placing the ribbon and the Sonar window on the display.

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/settings/SettingsTestSupport.h"
#include "ui/settings/QuenorSettingsSonarView.h"
#include "ui/toolkit/QuenorSkinDrawables.h"

#include <gtest/gtest.h>

#include <iostream>

namespace ambiro::test
{
namespace Keys = StateKeys;

namespace
{
using Area = juce::Rectangle<int>;

// Each test works on its own tree, which holds one current user and the values of
// setSonarSettings(), and calls show() to build the page on it. A setting lives in two places with
// differently spelt keys, such as EnableSonar in the tree and enable_sonar in the user's record,
// so tests that also read userValue() check that a change reached both. The page is the last
// member and so is destroyed before the tree and the displays it works with.
class SonarPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        buildQuenorSkinDrawables();

        addCurrentUser (tree);
        setSonarSettings (tree);
    }

    // Replaces any earlier page, so a reference from a previous call must not be used after a new
    // one. Commands are dropped and links reported as opened, which keeps the test inside the
    // program.
    QuenorSettingsSonarView& show()
    {
        SettingsSonarViewCon::Services s;
        s.invokeCommand = [] (int) {};
        s.openUrl = [] (const juce::String&) { return true; };
        // Both lambdas look at displays when they are called, not when the page is built, so a
        // test may change the array after show() and the next placing uses the new layout. The
        // first entry counts as the page's display whatever point is asked for.
        s.getUserAreaFor = [this] (juce::Point<int>) { return displays.getFirst(); };
        s.getUserAreas = [this] { return displays; };
        page = std::make_unique<QuenorSettingsSonarView> (tree, s);
        page->setVisible (true);
        return *page;
    }

    juce::var userValue (const juce::Identifier& key) { return getCurrentUserProperty (tree, key); }

    juce::ValueTree tree { Keys::root };
    juce::Array<Area> displays { Area (0, 0, 1920, 1040) };
    std::unique_ptr<QuenorSettingsSonarView> page;
};
} // namespace

TEST_F (SonarPage, SonarOffDimsEverythingButItsSwitchAndHidesTheRibbon)
{
    auto& p = show();
    EXPECT_TRUE (p.ribbonShowButton.getToggleState());
    EXPECT_FALSE (p.ribbonShowLabel.isVisible());
    // These follow from the values in setSonarSettings(): location 0 is the top edge, colour 8 is
    // blue and window size 1 is medium.
    EXPECT_TRUE (p.ribbonTopButton.getToggleState());
    EXPECT_TRUE (p.ribbonBlueButton.getToggleState());
    EXPECT_TRUE (p.widnowSizeMediumButton.getToggleState());

    // triggerClick() only posts the click, so the messages have to be pumped before the result can
    // be read.
    p.doSonarToggle.triggerClick();
    pumpMessages (10);
    EXPECT_EQ (tree[Keys::EnableSonar], juce::var (false));
    EXPECT_EQ (userValue (Keys::enable_sonar), juce::var (false));
    EXPECT_EQ (tree[Keys::EdgePanelShow], juce::var (false));
    // The ribbon is off now as well, yet its hint stays hidden: it appears only when the ribbon is
    // switched off while Sonar is on, as the end of this test shows.
    EXPECT_FALSE (p.ribbonShowLabel.isVisible());

    // Map, size and ribbon controls must be both faded and disabled. The ribbon's own switch is
    // among them, so it cannot be clicked back on while Sonar is off.
    for (auto* c : std::initializer_list<juce::Component*> {
             &p.mapSensitivitySlider, &p.mapTransparencySlider, &p.ribbonShowButton, &p.widnowSizeSmallButton,
             &p.ribbonLeftButton, &p.ribbonRedButton, &p.sonarTextButton })
    {
        EXPECT_FLOAT_EQ (c->getAlpha(), 0.4f) << c->getName();
        EXPECT_FALSE (c->isEnabled()) << c->getName();
    }
    for (auto* c :
         std::initializer_list<juce::Component*> { &p.mapSectionLabel, &p.doSonarToggle, &p.overlayWarningLabel })
        EXPECT_FLOAT_EQ (c->getAlpha(), 1.0f) << c->getName();
    EXPECT_TRUE (p.doSonarToggle.isEnabled());

    // On again: both keys true.
    p.doSonarToggle.triggerClick();
    pumpMessages (10);
    EXPECT_EQ (tree[Keys::EnableSonar], juce::var (true));
    EXPECT_EQ (tree[Keys::EdgePanelShow], juce::var (true));
    EXPECT_TRUE (p.ribbonLeftButton.isEnabled());

    // The ribbon off: its edge and colours dimmed, the tray hint shown.
    p.ribbonShowButton.triggerClick();
    pumpMessages (10);
    EXPECT_EQ ((int) tree[Keys::EdgePanelShow], 0);
    EXPECT_EQ ((int) userValue (Keys::edge_panel_show), 0);
    EXPECT_TRUE (p.ribbonShowLabel.isVisible());
    EXPECT_FALSE (p.ribbonLeftButton.isEnabled());
    EXPECT_FLOAT_EQ (p.ribbonColorLabel.getAlpha(), 0.4f);
    // The ribbon switch reaches only the ribbon's own controls; the map's sliders depend on the
    // Sonar switch alone.
    EXPECT_TRUE (p.mapSensitivitySlider.isEnabled());
}

TEST_F (SonarPage, SlidersShowTheStoredValueInvertedWithFigures)
{
    auto& p = show();
    // A slider stands at its minimum plus its maximum less the stored value. For sensitivity that
    // sum is 1.578, so the stored 0.725 puts the slider at 0.853, about 0.7 of the way from 0.634
    // (figure 1) to 0.944 (figure 100).
    EXPECT_EQ (p.mapSensitivityLevelLabel.getText(), "70");
    EXPECT_EQ (p.mapTransparencyLevelLabel.getText(), "50");

    // The sliderValue is where the slider is pushed, not what is stored; shown is the figure
    // expected beside it.
    struct Row
    {
        juce::Slider* slider;
        juce::Label* figure;
        const juce::Identifier* key;
        double sliderValue;
        const char* shown;
    };
    // Order matters: the last sensitivity row must be the one at 0.944, because the check after
    // the loop expects the value it leaves in the tree. Each value also differs from the slider's
    // previous one, since setting an unchanged value would send no notification.
    const Row rows[] = {
        { &p.mapSensitivitySlider, &p.mapSensitivityLevelLabel, &Keys::VisualizerSensitivity, 0.634, "1" },
        { &p.mapSensitivitySlider, &p.mapSensitivityLevelLabel, &Keys::VisualizerSensitivity, 0.944, "100" },
        { &p.mapTransparencySlider, &p.mapTransparencyLevelLabel, &Keys::SonarWindowTransparency, 0.6, "100" },
        // The stored value, held in single precision, lies just below 0.15.
        { &p.mapTransparencySlider, &p.mapTransparencyLevelLabel, &Keys::SonarWindowTransparency, 0.15, "1" },
    };

    for (const auto& row : rows)
    {
        // The synchronous notification runs the page's handler inside setValue(), so no messages
        // need pumping here.
        row.slider->setValue (row.sliderValue, juce::sendNotificationSync);
        const auto stored = (double) tree[*row.key];
        // The sum is rounded to float before the subtraction, just as the stored value is, which
        // is what lets the next line compare exactly instead of within a tolerance.
        const auto sum = (float) (row.slider->getMinimum() + row.slider->getMaximum());
        EXPECT_EQ (stored, (double) (sum - (float) row.sliderValue));
        EXPECT_EQ ((double) userValue (*row.key == Keys::VisualizerSensitivity ? Keys::visualizer_sensitivity
                                                                               : Keys::sonar_window_transparency),
                   stored);
        EXPECT_EQ (row.figure->getText(), row.shown) << row.sliderValue;
    }

    // Pushed right stores the smaller number.
    EXPECT_NEAR ((double) tree[Keys::VisualizerSensitivity], 0.634, 1e-6);
}

TEST_F (SonarPage, SizesAndColoursAreStoredAndAnUnknownColourSelectsNone)
{
    auto& p = show();
    p.widnowSizeLargeButton.triggerClick();
    p.ribbonRedButton.triggerClick();
    pumpMessages (10);
    EXPECT_EQ ((int) tree[Keys::SonarWindowSize], 2);
    EXPECT_EQ ((int) userValue (Keys::sonar_window_size), 2);
    EXPECT_EQ ((int) tree[Keys::EdgePanelColor], 3);
    EXPECT_EQ ((int) userValue (Keys::edge_panel_color), 3);
    EXPECT_FALSE (p.widnowSizeMediumButton.getToggleState());

    // This goes straight into the tree, without a click or pumped messages, so the page must have
    // followed the change by the time the swatches are read.
    tree.setProperty (Keys::EdgePanelColor, 12, nullptr);
    for (auto* swatch : p.getSwatches())
        EXPECT_FALSE (swatch->getToggleState()) << swatch->getName();
}

TEST_F (SonarPage, AnEdgePlacesTheRibbonAndTheSonarWindow)
{
    auto& p = show();

    p.ribbonLeftButton.triggerClick();
    pumpMessages (10);
    // The ribbon lies on the display's left border and the window starts 20 further in. Only the Y
    // values depend on how far along the edge the two are placed.
    EXPECT_EQ ((int) tree[Keys::EdgePanelLeftX], 0);
    EXPECT_EQ ((int) tree[Keys::EdgePanelLeftY], 148);
    EXPECT_EQ ((int) tree[Keys::SonarWindowX], 20);
    EXPECT_EQ ((int) tree[Keys::SonarWindowY], 173);
    EXPECT_EQ ((int) tree[Keys::EdgePanelLocation], 3);
    EXPECT_EQ (tree[Keys::UseDefaultSonarLocation], juce::var (false));
    EXPECT_EQ ((int) userValue (Keys::edge_panel_left_y), 148);
    EXPECT_EQ ((int) userValue (Keys::sonar_window_y), 173);
    // With a single display there is no neighbour, so no edge can be common.
    EXPECT_EQ (tree[Keys::PanelDisplayEdgeIsCommon], juce::var (false));

    p.ribbonTopButton.triggerClick();
    pumpMessages (10);
    // On the top edge the axes change roles: the distances from the border, 0 and 20, are now the
    // Y values, and X places the two along the edge.
    EXPECT_EQ ((int) tree[Keys::EdgePanelTopY], 0);
    EXPECT_EQ ((int) tree[Keys::EdgePanelTopX], 835);
    EXPECT_EQ ((int) tree[Keys::SonarWindowX], 863);
    EXPECT_EQ ((int) tree[Keys::SonarWindowY], 20);
    EXPECT_EQ ((int) tree[Keys::EdgePanelLeftY], 148); // the other edges keep theirs

    // An unknown size computes with a window side of 0.
    tree.setProperty (Keys::SonarWindowSize, 7, nullptr);
    p.ribbonBottomButton.triggerClick();
    pumpMessages (10);
    // With a side of 0 the window's Y is just the bottom border less the margin, 1040 - 20 = 1020.
    EXPECT_EQ ((int) tree[Keys::EdgePanelBottomY], 1040);
    EXPECT_EQ ((int) tree[Keys::SonarWindowY], 1020);
    EXPECT_EQ ((int) tree[Keys::SonarWindowX], 950);
}

TEST_F (SonarPage, LayoutAtTheReferenceSize)
{
    auto& p = show();
    p.setBounds (0, 0, 620, 617);
    // Called directly so that the layout is worked out even if setBounds() found the size
    // unchanged and did not call it.
    p.resized();

    EXPECT_EQ (p.mapSectionLabel.getPosition(), juce::Point<int> (242, 120));
    EXPECT_EQ (p.doSonarToggle.getX(), 362);
    EXPECT_EQ (p.overlayWarningLabel.getY(), 144);
    EXPECT_EQ (p.overlayWarningLabel.getHeight(), 46);
    // The rows build on each other: the warning ends at 144 + 46 = 190, where this label starts,
    // and the slider follows 2 below the label, at 190 + 31 + 2 = 223. A changed height moves what
    // is below it.
    EXPECT_EQ (p.mapSensitivityLabel.getBounds(), juce::Rectangle<int> (242, 190, 335, 31));
    EXPECT_EQ (p.mapSensitivitySlider.getBounds(), juce::Rectangle<int> (248, 223, 292, 29));
    EXPECT_EQ (p.mapTransparencyLabel.getBounds(), juce::Rectangle<int> (242, 260, 335, 30));
    EXPECT_EQ (p.mapTransparencySlider.getBounds(), juce::Rectangle<int> (248, 292, 292, 28));
    EXPECT_EQ (p.mapSizeLabel.getY(), 336);
    EXPECT_EQ (p.widnowSizeSmallButton.getY(), 368);
    EXPECT_EQ (p.ribbonSectionLabel.getPosition(), juce::Point<int> (242, 411));
    EXPECT_EQ (p.ribbonShowButton.getX(), 332);
    EXPECT_EQ (p.ribbonLocationLabel.getY(), 441);
    EXPECT_EQ (p.ribbonTopButton.getY(), 473);
    EXPECT_EQ (p.ribbonColorLabel.getY(), 515);
    EXPECT_EQ (p.ribbonWhiteButton.getBounds().getY(), 547);
    EXPECT_EQ (p.ribbonWhiteButton.getWidth(), 22);
    EXPECT_EQ (p.ribbonBlackButton.getX() - p.ribbonWhiteButton.getX(), 30);
    EXPECT_EQ (p.ribbonShowLabel.getBounds(), juce::Rectangle<int> (244, 582, 335, 27));

    // The location buttons in a row, Top, Bottom, Left, Right, none overlapping.
    EXPECT_LT (p.ribbonTopButton.getRight(), p.ribbonBottomButton.getX());
    EXPECT_LT (p.ribbonBottomButton.getRight(), p.ribbonLeftButton.getX());
    EXPECT_LT (p.ribbonLeftButton.getRight(), p.ribbonRightButton.getX());
    std::cout << "left button at " << p.ribbonLeftButton.getBounds().toString() << std::endl;
}

TEST_F (SonarPage, OnlyATouchingDisplayMakesTheEdgeCommon)
{
    struct Row
    {
        const char* layout;
        Area other;
        // Indexed by the edge number given to setEdgePanelLocation(), so the order must stay that
        // of the stored locations, where 0 is top and 3 is left.
        std::array<bool, 4> common; // top, right, bottom, left
    };
    // The first display ends at x 1920 and y 1040, so a neighbour touches only if it starts
    // exactly there; 2100 leaves a gap of 180 and 1300 one of 260. The third row also shares x 0
    // with the first display, which must not make the left edge common.
    const Row rows[] = {
        { "touching on the right", Area (1920, 0, 1280, 1024), { false, true, false, false } },
        { "apart on the right", Area (2100, 0, 1280, 1024), { false, false, false, false } },
        { "left-aligned below, apart", Area (0, 1300, 1280, 1024), { false, false, false, false } },
        { "touching below", Area (0, 1040, 1280, 1024), { false, false, true, false } },
    };

    auto& p = show();
    for (const auto& row : rows)
    {
        displays = { Area (0, 0, 1920, 1040), row.other };
        for (int edge = 0; edge < 4; ++edge)
        {
            p.setEdgePanelLocation (edge);
            EXPECT_EQ ((bool) tree[Keys::PanelDisplayEdgeIsCommon], row.common[(size_t) edge])
                << row.layout << ", edge " << edge;
        }
    }
}

} // namespace ambiro::test
