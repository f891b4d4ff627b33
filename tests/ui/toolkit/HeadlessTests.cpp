// Without any display (the test runs with DISPLAY naming a display that does
// not exist), the skin still builds and paints every screen.
#include "core/StateKeys.h"
#include "tests/ui/toolkit/PixelChecks.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorSkin.h"
#include "ui/toolkit/QuenorTheme.h"

#include <gtest/gtest.h>

namespace ambiro
{

TEST (Headless, SkinBuildsAndPaintsEveryScreenWithoutADisplay)
{
    // Checked first because the rest proves nothing about the headless case if a display is found.
    EXPECT_TRUE (juce::Desktop::getInstance().getDisplays().displays.isEmpty());

    juce::ValueTree tree (StateKeys::root);
    tree.setProperty (StateKeys::UITheme, 1, nullptr);
    {
        // Declared before the views, so the views are destroyed first and the skin that made them
        // outlives them.
        QuenorSkin skin (tree);
        ViewMap views;
        skin.createViews (views, tree);
        skin.setInternalRibbonContent (tree, 2);
        tree.setProperty (StateKeys::TEMP_internalRibbonShow, true, nullptr);

        for (auto& [id, view] : views)
        {
            EXPECT_EQ (view->displayScale, 1.0) << id;
            const auto size = view->getPreferredBounds();
            view->setBounds (size);
            view->setVisible (true);
            // The image starts fully transparent, so the opaque pixels counted below come from the
            // painting alone.
            juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
            juce::Graphics g (image);
            view->paintEntireComponent (g, false);
            EXPECT_GT (test::countOpaquePixels (image), size.getWidth() * size.getHeight() / 2) << id;
        }
    }

    // The views and the skin are gone by now, so no component built above still uses the shared
    // look-and-feel objects when they are destroyed. The theme is a global and is set to dark for
    // the tests that follow.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    LookAndFeelSingletons::destroyAll();
    currentUITheme = UIThemes::dark;
}

} // namespace ambiro
