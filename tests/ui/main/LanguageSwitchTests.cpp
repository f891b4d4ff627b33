// The running interface follows UILanguage: the main window's text changes to
// Japanese and the screen shows Japanese glyphs (under the private Xvfb).
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "tests/core/GlyphChecks.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
/** What the application does on each change of UILanguage. */
struct LanguageFollower final : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override
    {
        if (key != StateKeys::UILanguage)
            return;

        installLocalisationTable (tree.getProperty (key, UILanguages::english));
        if (window != nullptr)
            window->getMainComponent()->updateLocalisedTexts();
    }

    MainWindow* window = nullptr;
};

/** The first label shown (depth first): the shown view's title. */
juce::Label* findViewLabel (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isVisible())
            continue;
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
        if (auto* found = findViewLabel (*child))
            return found;
    }
    return nullptr;
}

int countBrightPixels (const juce::Image& image)
{
    int bright = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                ++bright;
    return bright;
}
} // namespace

TEST (LanguageSwitch, MainWindowTextTurnsJapaneseWithRealGlyphs)
{
    juce::ValueTree state (StateKeys::root);
    LanguageFollower follower;
    state.addListener (&follower);
    state.setProperty (StateKeys::UILanguage, UILanguages::english, nullptr);
    state.setProperty (StateKeys::ViewState, ftuiWelcomeView, nullptr);
    state.setProperty (StateKeys::GlobalHotkeys, false, nullptr);

    auto window = std::make_unique<MainWindow> ("Ambiro", state);
    follower.window = window.get();
    window->setVisible (true);
    auto* label = findViewLabel (*window->getContentComponent());
    ASSERT_NE (label, nullptr);
    test::pumpMessages (200);
    EXPECT_EQ (label->getText(), "Welcome to Ambiro");

    state.setProperty (StateKeys::UILanguage, UILanguages::japanese, nullptr);
    const auto japanese = juce::String::fromUTF8 ("Ambiroへようこそ");
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return label->getText() == japanese; }, 3000)) << label->getText();

    // The label's face draws every character (no boxes, no blanks), and the
    // label shows light text on the dark window.
    EXPECT_TRUE (test::drawsRealGlyphs (label->getFont(), japanese));
    EXPECT_GT (countBrightPixels (label->createComponentSnapshot (label->getLocalBounds())), 400);

    test::pumpMessages (300);
    EXPECT_TRUE (test::saveScreenScreenshot ("main-window-japanese").existsAsFile());
    EXPECT_TRUE (test::saveComponentScreenshot (*window, "main-window-japanese-window").existsAsFile());

    state.setProperty (StateKeys::UILanguage, UILanguages::none, nullptr);
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return label->getText() == "FW_INFO_TEXT_EDITOR"; }, 3000));

    follower.window = nullptr;
    window.reset();
    state.removeListener (&follower);
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

} // namespace ambiro
