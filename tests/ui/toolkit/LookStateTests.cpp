// What the skin's looks promise whatever their colour values: every state of
// every push button, switch, mode, title-bar, link and tab look draws in both
// themes, as do the sliders and combo boxes, and a theme switch reaches every
// themed look that exists, leaving it as a look that saw only that theme would be.

#include "core/StateKeys.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/AlertLNF.h"
#include "ui/toolkit/ComboBoxLNF.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/IconButtonLNF.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/ModeButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/RadioButtonLNF.h"
#include "ui/toolkit/SliderLNF.h"
#include "ui/toolkit/SocialMediaButtonLNF.h"
#include "ui/toolkit/TitlebarButtonLooks.h"
#include "ui/toolkit/ToggleSwitchLooks.h"

#include <functional>

namespace ambiro
{
using namespace test;

namespace
{
using LookStates = LooksTest;

// The global has to be set first: applyQuenorTheme takes no argument, so the theme reaches it
// through currentUITheme.
void applyTheme (int theme)
{
    currentUITheme = theme;
    applyQuenorTheme();
}

// Carries no theme. Looks drawn from this tree get theirs through applyTheme; the sliders, which
// read it from the tree, use the overload further down.
juce::ValueTree makeTree()
{
    juce::ValueTree tree (StateKeys::root);
    tree.setProperty (StateKeys::UILanguage, 1, nullptr);
    return tree;
}

struct NamedState
{
    const char* name;
    ButtonState state;
};

// Both button tests loop over this table, so a state added here is covered for all the button
// looks at once. The names serve the failure traces.
const NamedState everyState[] { { "normal", normalState },
                                { "hovered", overState },
                                { "pressed", downState },
                                { "toggled on", onState },
                                { "disabled", disabledState } };

/** Runs one drawing call of the look on a button in the state, into a transparent image. */
juce::Image drawPart (juce::TextButton& button, ButtonState state,
                      const std::function<void (juce::Graphics&, bool over, bool down)>& draw)
{
    // The look's method is called directly instead of painting the button, so the picture holds
    // the body or the caption alone. As the image starts transparent, any pixel with alpha was put
    // there by the look. The button has the image's size, so a look that fills the button's bounds
    // fills the picture.
    button.setSize (120, 30);
    setButtonState (button, state);
    juce::Image image (juce::Image::ARGB, 120, 30, true);
    juce::Graphics g (image);
    // Hover and press are handed over as arguments, the way JUCE does when it paints a button.
    // Whatever else the look needs, such as toggled or enabled, it has to read from the button,
    // which is why the state is set on it first.
    draw (g, state.over, state.down);
    return image;
}

using LookMaker = std::function<juce::LookAndFeel&()>;

// Holds a function instead of a pointer because the tests call destroyAll between rounds. A stored
// pointer would then dangle, while make() fetches the existing look or creates it anew.
struct NamedLook
{
    const char* name;
    LookMaker make;
};

/** Every push-button look of the skin (the pill family and the radio look that draws as one). */
std::vector<NamedLook> pushButtonLooks (const juce::ValueTree& tree)
{
    // Nothing is created by building this list; a look comes into being when its make() is called.
    // Each lambda keeps its own ValueTree handle, which shares the tree's data and keeps it alive
    // after the caller's handle is gone.
    return {
        { "primary", [tree]() -> juce::LookAndFeel& { return *getQuenorPrimaryButtonLNF (tree); } },
        { "set-up primary", [tree]() -> juce::LookAndFeel& { return *getQuenorPrimaryButtonFTUILNF (tree); } },
        { "settings primary", [tree]() -> juce::LookAndFeel& { return *getQuenorPrimaryButtonSettingsLNF (tree); } },
        { "secondary", [tree]() -> juce::LookAndFeel& { return *getQuenorSecondaryButtonLNF (tree); } },
        { "amber secondary",
          [tree]() -> juce::LookAndFeel&
          { return LookAndFeelSingletons::get<QuenorSecondaryButtonYellowLNF> (tree); } },
        { "tertiary", [tree]() -> juce::LookAndFeel& { return *getQuenorTertiaryButtonLNF (tree); } },
        { "large tertiary", [tree]() -> juce::LookAndFeel& { return *getQuenorTertiaryLargeFontButtonLNF (tree); } },
        { "back", [tree]() -> juce::LookAndFeel& { return *getQuenorBackButtonLNF (tree); } },
        { "web store", [tree]() -> juce::LookAndFeel& { return *getQuenorWebStoreButtonLNF (tree); } },
        { "in-app message", [tree]() -> juce::LookAndFeel& { return *getQuenorInAppMessageButtonLNF (tree); } },
        { "set-up web store", [tree]() -> juce::LookAndFeel& { return *getQuenorFTUIWebStoreButtonLNF (tree); } },
        { "personalise", [tree]() -> juce::LookAndFeel& { return *getQuenorPersonalizeButtonLNF (tree); } },
        { "text entry", [tree]() -> juce::LookAndFeel& { return *getQuenorTextEntryButtonLNF (tree); } },
        { "radio", [tree]() -> juce::LookAndFeel& { return *getQuenorRadioButtonLNF (tree); } },
    };
}

/** A themed look, and whether its drawing of the widgets of fingerprint()
    differs between the two themes (some looks change only colours those
    widgets do not show, or none at all in the two known themes).
*/
struct ThemedLook
{
    const char* name;
    LookMaker make;
    // Tested in both directions: a look marked false fails as soon as its two pictures differ, and
    // one marked true fails if they become equal. A deliberate colour change can therefore call
    // for a new value here.
    bool differsBetweenThemes;
};

/** Every look that follows the theme. */
std::vector<ThemedLook> themedLooks (const juce::ValueTree& tree)
{
    // The getters return pointers to different classes. This turns them into one reference type,
    // so that the makers can share a signature; the pointer must not be null.
    const auto look = [] (auto* made) -> juce::LookAndFeel& { return *made; };
    return {
        { "close window", [=]() -> juce::LookAndFeel& { return look (getQuenorCloseWindowButtonLNF()); }, false },
        { "minimise window", [=]() -> juce::LookAndFeel& { return look (getQuenorMinimizeWindowButtonLNF()); }, false },
        { "main switch", [=]() -> juce::LookAndFeel& { return look (getQuenorToggleSwitchMainLNF (tree)); }, false },
        { "primary right switch",
          [=]() -> juce::LookAndFeel& { return look (getQuenorPrimaryToggleSwitchRightLNF (tree)); }, false },
        { "secondary right switch",
          [=]() -> juce::LookAndFeel& { return look (getQuenorSecondaryToggleSwitchRightLNF (tree)); }, false },
        { "primary", [=]() -> juce::LookAndFeel& { return look (getQuenorPrimaryButtonLNF (tree)); }, false },
        { "set-up primary", [=]() -> juce::LookAndFeel& { return look (getQuenorPrimaryButtonFTUILNF (tree)); },
          false },
        { "secondary", [=]() -> juce::LookAndFeel& { return look (getQuenorSecondaryButtonLNF (tree)); }, true },
        { "amber secondary",
          [=]() -> juce::LookAndFeel& { return LookAndFeelSingletons::get<QuenorSecondaryButtonYellowLNF> (tree); },
          true },
        { "tertiary", [=]() -> juce::LookAndFeel& { return look (getQuenorTertiaryButtonLNF (tree)); }, true },
        { "radio", [=]() -> juce::LookAndFeel& { return look (getQuenorRadioButtonLNF (tree)); }, true },
        { "web store", [=]() -> juce::LookAndFeel& { return look (getQuenorWebStoreButtonLNF (tree)); }, true },
        { "set-up web store", [=]() -> juce::LookAndFeel& { return look (getQuenorFTUIWebStoreButtonLNF (tree)); },
          true },
        { "personalise", [=]() -> juce::LookAndFeel& { return look (getQuenorPersonalizeButtonLNF (tree)); }, false },
        { "primary link", [=]() -> juce::LookAndFeel& { return look (getQuenorPrimaryLinkButtonLNF (tree)); }, false },
        { "secondary link", [=]() -> juce::LookAndFeel& { return look (getQuenorSecondaryLinkButtonLNF (tree)); },
          false },
        { "tertiary link", [=]() -> juce::LookAndFeel& { return look (getQuenorTertiaryLinkButtonLNF (tree)); },
          false },
        { "large tertiary", [=]() -> juce::LookAndFeel& { return look (getQuenorTertiaryLargeFontButtonLNF (tree)); },
          true },
        { "back", [=]() -> juce::LookAndFeel& { return look (getQuenorBackButtonLNF (tree)); }, true },
        { "close-combat mode", [=]() -> juce::LookAndFeel& { return look (getQuenorModeCloseCombatButtonRoundLNF()); },
          true },
        { "ambiro mode", [=]() -> juce::LookAndFeel& { return look (getQuenorModeAmbiroButtonRoundLNF()); }, true },
        { "awaken mode", [=]() -> juce::LookAndFeel& { return look (getQuenorModeAwakenButtonRoundLNF()); }, true },
        { "head tracking", [=]() -> juce::LookAndFeel& { return look (getQuenorHeadTrackingButtonLNF (tree)); },
          false },
        { "tab", [=]() -> juce::LookAndFeel& { return look (getQuenorTabNavButtonLNF (tree)); }, true },
        { "help", [=]() -> juce::LookAndFeel& { return look (getQuenorHelpButtonLNF()); }, true },
        { "support", [=]() -> juce::LookAndFeel& { return look (getQuenorSupportButtonLNF()); }, true },
        { "alert badge", [=]() -> juce::LookAndFeel& { return look (getQuenorAlertIconLNF (tree)); }, false },
        { "large alert badge", [=]() -> juce::LookAndFeel& { return look (getQuenorAlertIconLargeLNF (tree)); },
          false },
        { "sonar", [=]() -> juce::LookAndFeel& { return look (getQuenorSonarButtonLNF()); }, false },
        { "discord", [=]() -> juce::LookAndFeel& { return look (getQuenorDiscordButtonLNF()); }, false },
        { "twitch", [=]() -> juce::LookAndFeel& { return look (getQuenorTwitchButtonLNF()); }, false },
        { "twitter", [=]() -> juce::LookAndFeel& { return look (getQuenorTwitterButtonLNF()); }, false },
        { "instagram", [=]() -> juce::LookAndFeel& { return look (getQuenorInstagramButtonLNF()); }, false },
        { "facebook", [=]() -> juce::LookAndFeel& { return look (getQuenorFacebookButtonLNF()); }, false },
        { "alert window", [=]() -> juce::LookAndFeel& { return look (getQuenorAlertWindowLNF()); }, false },
        { "text editor", [=]() -> juce::LookAndFeel& { return look (getQuenorTextEditorLNF (tree)); }, false },
    };
}

/** Draws what a look can show on a row of widgets (buttons in two states, a
    switch, a label, a text editor, a slider) into one picture, so that two
    pictures tell whether the look draws alike.
*/
juce::Image fingerprint (juce::LookAndFeel& look)
{
    // Declared before the widgets, so they are destroyed first and take themselves out of a row
    // that still exists.
    juce::Component row;
    row.setSize (600, 40);
    // The button named pressed is toggled on further down, not held down. Together with plain it
    // shows the off and on colours.
    juce::TextButton plain ("Ag"), pressed ("Ag");
    juce::ToggleButton on ("Ag");
    juce::Label label ({}, "Ag");
    juce::TextEditor editor;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    editor.setText ("Ag", false);
    on.setToggleState (true, juce::dontSendNotification);
    pressed.setToggleState (true, juce::dontSendNotification);

    int x = 0;
    // The list type is spelled out because the widgets' pointers have different types and need a
    // common base. Six widgets of 100 px fill the 600 px row exactly, so a seventh needs a wider
    // row or it would fall outside the picture.
    for (juce::Component* widget :
         std::initializer_list<juce::Component*> { &plain, &pressed, &on, &label, &editor, &slider })
    {
        row.addAndMakeVisible (widget);
        widget->setBounds (x, 0, 100, 40);
        x += 100;
    }

    // Set on the row alone: child components without a look of their own use their parent's.
    row.setLookAndFeel (&look);
    auto image = paintComponent (row);
    // JUCE requires that components let go of a look before it is deleted. Detaching here lets
    // callers destroy the looks as soon as this returns.
    row.setLookAndFeel (nullptr);
    return image;
}

// Exact, with no tolerance: one pixel off by one step in one channel counts as different. That
// suits pictures drawn in the same run by the same renderer. Sizes are compared first, so the
// loops stay inside both images.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** Visible pixels: the part drew something. */
int visiblePixels (const juce::Image& image)
{
    // 0x20 is 32 of 255, about 13 % opacity, so a faint anti-aliased fringe does not pass for a
    // drawn part.
    return countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0x20; });
}

/** A look drawing one part of a button: its body, or its caption. */
struct ButtonPart
{
    const char* name;
    LookMaker make;
    // Picks the call in the test: true asks for drawButtonText, false for drawButtonBackground.
    // Here the links and the tab are judged by their caption, the switches, modes and title-bar
    // buttons by their body.
    bool caption;
};

/** The switch, mode, title-bar, link and tab looks, with the part of a button each draws. */
std::vector<ButtonPart> otherButtonLooks (const juce::ValueTree& tree)
{
    const auto look = [] (auto* made) -> juce::LookAndFeel& { return *made; };
    return {
        { "main switch", [=]() -> juce::LookAndFeel& { return look (getQuenorToggleSwitchMainLNF (tree)); }, false },
        { "primary right switch",
          [=]() -> juce::LookAndFeel& { return look (getQuenorPrimaryToggleSwitchRightLNF (tree)); }, false },
        { "secondary right switch",
          [=]() -> juce::LookAndFeel& { return look (getQuenorSecondaryToggleSwitchRightLNF (tree)); }, false },
        { "close-combat mode", [=]() -> juce::LookAndFeel& { return look (getQuenorModeCloseCombatButtonRoundLNF()); },
          false },
        { "ambiro mode", [=]() -> juce::LookAndFeel& { return look (getQuenorModeAmbiroButtonRoundLNF()); }, false },
        { "awaken mode", [=]() -> juce::LookAndFeel& { return look (getQuenorModeAwakenButtonRoundLNF()); }, false },
        { "close window", [=]() -> juce::LookAndFeel& { return look (getQuenorCloseWindowButtonLNF()); }, false },
        { "minimise window", [=]() -> juce::LookAndFeel& { return look (getQuenorMinimizeWindowButtonLNF()); }, false },
        { "primary link", [=]() -> juce::LookAndFeel& { return look (getQuenorPrimaryLinkButtonLNF (tree)); }, true },
        { "secondary link", [=]() -> juce::LookAndFeel& { return look (getQuenorSecondaryLinkButtonLNF (tree)); },
          true },
        { "tertiary link", [=]() -> juce::LookAndFeel& { return look (getQuenorTertiaryLinkButtonLNF (tree)); }, true },
        { "tertiary link with background",
          [=]() -> juce::LookAndFeel& { return look (getQuenorTertiaryLinkButtonWithBackgroundLNF (tree)); }, true },
        { "11-point link", [=]() -> juce::LookAndFeel& { return look (getQuenorLinkButton11ptFontLNF (tree)); }, true },
        { "tab", [=]() -> juce::LookAndFeel& { return look (getQuenorTabNavButtonLNF (tree)); }, true },
    };
}

// For looks that take the theme from the tree and not from the global that applyTheme sets.
juce::ValueTree makeTree (int theme)
{
    auto tree = makeTree();
    tree.setProperty (StateKeys::UITheme, theme, nullptr);
    return tree;
}

/** A slider look the views own, and its theme operation (which reads the tree's theme). */
struct SliderLook
{
    const char* name;
    // Returns an owned look, not a shared one: LookAndFeelSingletons::destroyAll has no part in
    // it, and it dies with the caller's pointer.
    std::function<std::unique_ptr<juce::LookAndFeel> (const juce::ValueTree&)> make;
    std::function<void (juce::LookAndFeel&, const juce::ValueTree&)> follow;
};

std::vector<SliderLook> sliderLooks()
{
    // The cast is to a reference, so pairing a look with the operation of another class throws
    // std::bad_cast and fails the test instead of colouring the wrong object.
    const auto level = [] (juce::LookAndFeel& l, const juce::ValueTree& t)
    { applyQuenorLevelSliderThemeColours (dynamic_cast<QuenorLevelSliderLNF&> (l), t); };
    const auto settings = [] (juce::LookAndFeel& l, const juce::ValueTree& t)
    { applyQuenorSettingsSliderThemeColours (dynamic_cast<QuenorSettingsLevelSliderLNF&> (l), t); };
    // Serves both the distance and the sensitivity slider, so both looks have to derive from
    // QuenorSettingsLevelSliderLNF for the cast to succeed.
    const auto distance = [] (juce::LookAndFeel& l, const juce::ValueTree& t)
    { applyQuenorDistanceSliderThemeColours (dynamic_cast<QuenorSettingsLevelSliderLNF&> (l), t); };
    return {
        { "level", [] (const juce::ValueTree& t) { return std::make_unique<QuenorLevelSliderLNF> (t); }, level },
        { "settings", [] (const juce::ValueTree& t) { return std::make_unique<QuenorSettingsLevelSliderLNF> (t); },
          settings },
        { "distance", [] (const juce::ValueTree& t) { return std::make_unique<QuenorDistanceSliderLNF> (t); },
          distance },
        { "sensitivity", [] (const juce::ValueTree& t) { return std::make_unique<QuenorLambdaSliderLNF> (t); },
          distance },
    };
}

/** A 300 x 40 slider at 40 %, enabled or not, drawn by the look. */
juce::Image paintSlider (juce::LookAndFeel& look, bool enabled)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // The range has to come before the value: a new slider runs from 0 to 10 and would cut 40 down
    // to 10. At 40 of 100 there is track on both sides of the thumb, so both its colours can show.
    slider.setRange (0.0, 100.0);
    slider.setValue (40.0, juce::dontSendNotification);
    slider.setEnabled (enabled);
    slider.setLookAndFeel (&look);
    slider.setSize (300, 40);
    auto image = paintComponent (slider);
    slider.setLookAndFeel (nullptr);
    return image;
}

/** Every combo-box look the views own. */
std::vector<std::pair<const char*, std::function<std::unique_ptr<QuenorComboBoxLNF> (const juce::ValueTree&)>>>
    comboLooks()
{
    // All are returned as the base class, whose applyTheme and drawing methods are what the combo
    // test uses. Each call makes a new look that the caller owns.
    return {
        { "home left", [] (const juce::ValueTree& t) { return std::make_unique<QuenorComboBoxLeftLNF> (t); } },
        { "home right", [] (const juce::ValueTree& t) { return std::make_unique<QuenorComboBoxRightLNF> (t); } },
        { "settings", [] (const juce::ValueTree& t) { return std::make_unique<QuenorComboBoxLeftSettingsLNF> (t); } },
        { "camera", [] (const juce::ValueTree& t) { return std::make_unique<QuenorComboBoxCameraSelectorLNF> (t); } },
    };
}

/** The combo's parts, each in its own picture: the box enabled and disabled,
    the menu's background and an item plain, highlighted and ticked.
*/
std::vector<juce::Image> comboParts (QuenorComboBoxLNF& look)
{
    // The order is fixed, since the test compares by index and prints it as the part number: 0 and
    // 1 are the enabled and disabled box, 2 the menu background, 3 the plain item, 4 the
    // highlighted one and 5 the ticked one.
    std::vector<juce::Image> parts;
    for (const bool enabled : { true, false })
    {
        juce::ComboBox box;
        box.addItem ("Headphones", 1);
        // With an item selected, the closed box has a text to show, so its text colour enters the
        // picture too.
        box.setSelectedId (1, juce::dontSendNotification);
        box.setEnabled (enabled);
        box.setLookAndFeel (&look);
        box.setSize (200, 30);
        parts.push_back (paintComponent (box));
        box.setLookAndFeel (nullptr);
    }

    juce::Image menu (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (menu);
        look.drawPopupMenuBackground (g, 100, 60);
    }
    parts.push_back (menu);

    // The first entry names std::pair so that the list has an element type; the bare braces after
    // it take theirs from that.
    for (const auto& [highlighted, ticked] : { std::pair { false, false }, { true, false }, { false, true } })
    {
        juce::Image item (juce::Image::ARGB, 160, 30, true);
        juce::Graphics g (item);
        // The flags in order are separator, active, highlighted, ticked and sub-menu. The item is
        // thus an enabled, ordinary one, and the two loop values are all that changes between
        // pictures.
        look.drawPopupMenuItem (g, { 0, 0, 150, 24 }, false, true, highlighted, ticked, false, "Headphones", {},
                                nullptr, nullptr);
        parts.push_back (item);
    }
    return parts;
}
} // namespace

TEST_F (LookStates, EveryStateOfEveryPushButtonDrawsABodyAndACaptionInBothThemes)
{
    const auto tree = makeTree();

    for (const int theme : { UIThemes::light, UIThemes::dark })
    {
        // The results are dropped on purpose. A theme is pushed into looks that exist, so all are
        // created before applyTheme, and the loop below gets the same objects back from make().
        for (const auto& named : pushButtonLooks (tree))
            named.make();
        applyTheme (theme);

        for (const auto& named : pushButtonLooks (tree))
        {
            auto& look = named.make();
            for (const auto& [stateName, state] : everyState)
            {
                SCOPED_TRACE (std::string (named.name) + ", " + stateName + ", theme " + std::to_string (theme));
                // A new button for each state, so nothing set for one state carries over into the
                // next.
                juce::TextButton button ("WWW");

                // The colour argument is left as the default, which is transparent, so a body that
                // shows must come from the look's own colours.
                const auto body = drawPart (button, state,
                                            [&] (juce::Graphics& g, bool over, bool down)
                                            { look.drawButtonBackground (g, button, {}, over, down); });
                EXPECT_GT (countPixels (body, [] (juce::Colour c) { return c.getAlpha() > 0x20; }), 0)
                    << "no fill or outline";

                const auto caption = drawPart (button, state,
                                               [&] (juce::Graphics& g, bool over, bool down)
                                               { look.drawButtonText (g, button, over, down); });
                // Stricter than for the body: three pixels above 0x40, a quarter of full opacity,
                // so that a trace of colour is not taken for lettering.
                EXPECT_GE (countPixels (caption, [] (juce::Colour c) { return c.getAlpha() > 0x40; }), 3)
                    << "no caption";
            }
        }

        // Without this the dark round would reuse looks that had been through light, and the next
        // test would inherit them.
        LookAndFeelSingletons::destroyAll();
    }
}

TEST_F (LookStates, AThemeSwitchReachesEveryThemedLookThatExists)
{
    const auto tree = makeTree();

    for (const auto& themed : themedLooks (tree))
    {
        SCOPED_TRACE (themed.name);

        // The look as a program that only ever knew one theme has it.
        std::map<int, juce::Image> settled;
        for (const int theme : { UIThemes::light, UIThemes::dark })
        {
            // Recreated for each theme, so neither reference picture can contain a colour left
            // over from the other theme.
            LookAndFeelSingletons::destroyAll();
            auto& look = themed.make();
            applyTheme (theme);
            settled[theme] = fingerprint (look);
        }

        // Switching back and forth leaves it in the same state, so every colour the theme owns was set.
        LookAndFeelSingletons::destroyAll();
        auto& look = themed.make();
        // Light is reached from dark twice, and dark from light once. A colour that the dark theme
        // sets and the light theme forgets to reset shows at the second step, where the picture no
        // longer matches settled[light].
        for (const int theme : { UIThemes::dark, UIThemes::light, UIThemes::dark, UIThemes::light })
        {
            applyTheme (theme);
            EXPECT_TRUE (samePixels (fingerprint (look), settled[theme])) << "theme " << theme;
        }

        // The left side is true when the two pictures differ, so this compares a fact with the
        // table's claim and fails on a mismatch either way.
        EXPECT_EQ (! samePixels (settled[UIThemes::light], settled[UIThemes::dark]), themed.differsBetweenThemes);
    }
}

TEST_F (LookStates, EveryThemedLookMadeAtOnceFollowsASwitch)
{
    // With all of them alive together, one switch reaches each of them.
    const auto tree = makeTree();
    // The list can outlive destroyAll because it holds makers, not looks.
    const auto looks = themedLooks (tree);

    std::vector<juce::Image> light;
    for (const auto& themed : looks)
    {
        // Each reference picture is taken with that look as the first one made after a clean
        // start, to be compared with the crowded case below.
        LookAndFeelSingletons::destroyAll();
        auto& look = themed.make();
        applyTheme (UIThemes::light);
        light.push_back (fingerprint (look));
    }

    LookAndFeelSingletons::destroyAll();
    for (const auto& themed : looks)
        themed.make();
    // Dark comes first so that light has to be restored: a look reached by the first switch and
    // missed by the second would stay dark and differ from its reference.
    applyTheme (UIThemes::dark);
    applyTheme (UIThemes::light);

    // The references were stored in the order of looks, so the index pairs them. make() hands back
    // the look that has just been switched, since nothing was destroyed in between.
    for (size_t i = 0; i < looks.size(); ++i)
        EXPECT_TRUE (samePixels (fingerprint (looks[i].make()), light[i])) << looks[i].name;
}

TEST_F (LookStates, EveryStateOfEverySwitchModeTitleBarLinkAndTabDrawsInBothThemes)
{
    const auto tree = makeTree();

    for (const int theme : { UIThemes::light, UIThemes::dark })
    {
        // Created before the theme is applied, for the same reason as the push buttons: the switch
        // reaches looks that exist.
        for (const auto& part : otherButtonLooks (tree))
            part.make();
        applyTheme (theme);

        for (const auto& part : otherButtonLooks (tree))
        {
            auto& look = part.make();
            for (const auto& [stateName, state] : everyState)
            {
                SCOPED_TRACE (std::string (part.name) + ", " + stateName + ", theme " + std::to_string (theme));
                juce::TextButton button ("WWW");

                const auto drawn = drawPart (button, state,
                                             [&] (juce::Graphics& g, bool over, bool down)
                                             {
                                                 // One part per look is asked for, the one its table
                                                 // entry names. The other part is not examined, so a
                                                 // look that leaves it empty still passes.
                                                 if (part.caption)
                                                     look.drawButtonText (g, button, over, down);
                                                 else
                                                     look.drawButtonBackground (g, button, {}, over, down);
                                             });
                EXPECT_GE (visiblePixels (drawn), 3) << "nothing drawn";
            }
        }

        LookAndFeelSingletons::destroyAll();
    }
}

TEST_F (LookStates, SlidersDrawEveryStateInBothThemesAndFollowASwitch)
{
    for (const auto& slider : sliderLooks())
    {
        SCOPED_TRACE (slider.name);

        // As a view made in one theme draws it, enabled and disabled.
        std::map<int, std::vector<juce::Image>> settled;
        for (const int theme : { UIThemes::light, UIThemes::dark })
        {
            const auto look = slider.make (makeTree (theme));
            for (const bool enabled : { true, false })
            {
                // Index 0 is the enabled picture and 1 the disabled one; the comparisons below
                // rely on that order.
                settled[theme].push_back (paintSlider (*look, enabled));
                EXPECT_GT (visiblePixels (settled[theme].back()), 0) << "theme " << theme << ", enabled " << enabled;
            }
        }

        // A view that follows switches draws as one made in the theme.
        auto tree = makeTree (UIThemes::light);
        // One look lives through all three switches, while each reference came from a look made in
        // its theme. A colour that the constructor sets and the theme operation leaves out shows
        // up as a difference.
        const auto look = slider.make (tree);
        for (const int theme : { UIThemes::dark, UIThemes::light, UIThemes::dark })
        {
            // The property has to change before follow runs, because the operation reads the theme
            // from the tree.
            tree.setProperty (StateKeys::UITheme, theme, nullptr);
            slider.follow (*look, tree);
            EXPECT_TRUE (samePixels (paintSlider (*look, true), settled[theme][0])) << "theme " << theme;
            EXPECT_TRUE (samePixels (paintSlider (*look, false), settled[theme][1])) << "theme " << theme;
        }
    }
}

TEST_F (LookStates, ComboBoxesDrawEveryPartInBothThemesAndFollowASwitch)
{
    // Has no theme in it and is not changed during the test: the combo looks are told the theme
    // through their own applyTheme member, not through the tree or the helper above.
    const auto tree = makeTree();

    for (const auto& [name, make] : comboLooks())
    {
        SCOPED_TRACE (name);

        std::map<int, std::vector<juce::Image>> settled;
        for (const int theme : { UIThemes::light, UIThemes::dark })
        {
            // A new look for each theme, so each reference has had a single applyTheme call.
            const auto look = make (tree);
            look->applyTheme (theme);
            settled[theme] = comboParts (*look);
            for (size_t i = 0; i < settled[theme].size(); ++i)
                EXPECT_GT (visiblePixels (settled[theme][i]), 0) << "theme " << theme << ", part " << i;
        }

        const auto look = make (tree);
        // Ends on dark, so dark is checked both on a look fresh from its constructor and on one
        // coming back from light.
        for (const int theme : { UIThemes::dark, UIThemes::light, UIThemes::dark })
        {
            look->applyTheme (theme);
            const auto parts = comboParts (*look);
            // comboParts returns the same number of pictures for any look, so i is valid in the
            // stored set as well.
            for (size_t i = 0; i < parts.size(); ++i)
                EXPECT_TRUE (samePixels (parts[i], settled[theme][i])) << "theme " << theme << ", part " << i;
        }
    }
}

} // namespace ambiro
