/*
 * Checks the limiter controls in three layers: the plain parameter set, the slider panel and the
 * window around it. Each test fills a ValueTree through writeTo; the panel takes its slider values
 * from that tree and writes changes back once it has been given it. Slider changes are sent
 * synchronously, so the tree can be checked on the next line.
 */
#include "ui/eq/LimiterTuning.h"

#include "core/StateKeys.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{

TEST (LimiterControlParameters, KeysDefaultsAndIndices)
{
    LimiterControlParameters controls;
    juce::ValueTree tree (StateKeys::root);
    controls.writeTo (tree);

    EXPECT_TRUE (tree[StateKeys::TEMP_LimiterThreshold].isDouble());
    // The expected value is the float widened to double, since (double) 0.99f differs from 0.99 by
    // more than this comparison allows.
    EXPECT_DOUBLE_EQ ((double) tree[StateKeys::TEMP_LimiterThreshold], (double) 0.99f);
    EXPECT_DOUBLE_EQ ((double) tree[StateKeys::TEMP_LimiterKnee], (double) 0.4f);

    EXPECT_EQ (LimiterControlParameters::indexOfKey (StateKeys::TEMP_LimiterRelease), 3);
    EXPECT_EQ (LimiterControlParameters::indexOfKey (StateKeys::SurroundType), -1);

    controls.set (3, 2.5f);
    controls.set (7, 1.0f);
    EXPECT_EQ (controls.get (3), 2.5f);
    EXPECT_EQ (controls.get (0), 0.99f);
}

TEST (LimiterTuningComponent, LayoutAndSlidersWriteTheirKeys)
{
    juce::ValueTree tree (StateKeys::root);
    LimiterControlParameters {}.writeTo (tree);

    LimiterTuningComponent panel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 400, 400));
    // Rows are 50 high, so slider 4 starts at 4 * 50 = 200; the 100 on its left leave 300 of the
    // width.
    EXPECT_EQ (panel.getSlider (4).getBounds(), juce::Rectangle<int> (100, 200, 300, 50));

    panel.getSlider (3).setValue (2.5, juce::sendNotificationSync);
    EXPECT_FALSE (tree.hasProperty (StateKeys::TEMP_LimiterTuner)) << "no tree yet: nothing written";
    EXPECT_DOUBLE_EQ ((double) tree[StateKeys::TEMP_LimiterRelease], (double) 0.15f);

    panel.setState (tree);
    // The stored 0.99f is about 9.5e-9 above 0.99, beyond the tolerance, so this passes only if
    // the slider rounds the value it is given.
    EXPECT_NEAR (panel.getSlider (0).getValue(), 0.99, 1.0e-9);
    EXPECT_NEAR (panel.getSlider (4).getValue(), 0.4, 1.0e-9);

    panel.getSlider (3).setValue (2.5, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) tree[StateKeys::TEMP_LimiterRelease], 2.5);
    EXPECT_DOUBLE_EQ ((double) tree[StateKeys::TEMP_LimiterAttack], (double) 0.15f);

    panel.getSlider (0).setValue (10.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) tree[StateKeys::TEMP_LimiterThreshold], 10.0) << "not limited to 0..1";
    test::pumpMessages (50);
}

TEST (LimiterTuningWindow, PlacedOnTheDisplayWithThePanelHookedUp)
{
    juce::ValueTree tree (StateKeys::root);
    LimiterControlParameters {}.writeTo (tree);

    LimiterTuningWindow window (tree);
    EXPECT_EQ (window.getName(), "Limiter");
    EXPECT_EQ (window.getContentComponent()->getWidth(), 400);
    EXPECT_NEAR (window.getPanel().getSlider (1).getValue(), 0.45, 1.0e-9);

    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // In a 1920 by 1080 area at the origin, the window would stand at 576, 216.
    EXPECT_EQ (window.getX(), area.getX() + juce::roundToInt (0.3 * area.getWidth()));
    EXPECT_EQ (window.getY(), area.getY() + juce::roundToInt (0.2 * area.getHeight()));

    window.closeButtonPressed();
    test::pumpMessages (50);
}

} // namespace
} // namespace ambiro
