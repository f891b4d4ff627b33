/*
 * Checks the colours, state precedence, geometry and fonts of the push-button looks by painting
 * buttons into images and probing pixels, and by reading the looks' public colour fields. Small
 * helpers turn a look's fourteen colours into one comparable list, fill a look with
 * distinguishable colours and count caption pixels. Most tests run a table of cases through one
 * loop. The theme test also drives the global theme value, which has to be set before the theme is
 * applied.
 */
#include "core/StateKeys.h"
#include "core/Typefaces.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/PushButtonLNF.h"

#include <functional>

namespace ambiro
{
using namespace test;

namespace
{
using Colours14 = std::vector<juce::uint32>;

// Flattens the colours into one list, so a single comparison covers all fourteen. The order is
// five fills, four texts, five outlines, the same grouping giveDistinctColours() passes to
// setColours(). There is no hover text colour, hence four texts and not five.
Colours14 fieldsOf (const QuenorBaseButtonLNF& look)
{
    Colours14 argb;
    for (const auto& c : { look.fillNormal, look.fillOver, look.fillDown, look.fillOn, look.fillDisabled,
                           look.textNormal, look.textDown, look.textOn, look.textDisabled, look.outlineNormal,
                           look.outlineOver, look.outlineDown, look.outlineOn, look.outlineDisabled })
        argb.push_back (c.getARGB());
    return argb;
}

std::string hex (const Colours14& argb)
{
    juce::String text;
    // Widening the unsigned value to 64 bits keeps it positive, so 0xff102030 prints as ff102030
    // with no sign extension.
    for (auto c : argb)
        text << juce::String::toHexString ((juce::int64) c) << " ";
    return text.toStdString();
}

using ThemeOperation = std::function<void (QuenorBaseButtonLNF&, int)>;

/** The theme operation of a look's row. */
ThemeOperation themeOf (PushButtonStyle row)
{
    // The row is captured by value because the returned function is called long after this
    // parameter is gone.
    return [row] (QuenorBaseButtonLNF& look, int theme) { applyQuenorPushButtonThemeColours (look, row, theme); };
}

// One row of the theme test: a label for failure messages, a way to fetch the look and the
// operation that recolours it. The label also decides the outline thickness expected at the end of
// the loop, so renaming a row can change what is checked.
struct ThemeCase
{
    const char* name;
    // Returns a reference, so the changes the test makes land on the look itself and not on a
    // copy.
    std::function<QuenorBaseButtonLNF&()> make;
    ThemeOperation apply; // empty: the look has no theme operation
};

/** Fourteen different opaque colours, so that a probe tells which field was drawn. */
void giveDistinctColours (QuenorBaseButtonLNF& look)
{
    // The texts are pure primaries and yellow, far from the fills and outlines on at least one
    // channel, so the caption count with its tolerance of 12 cannot take a fill or outline for
    // text.
    look.setColours ({ 0xff102030, 0xff203040, 0xff304050, 0xff405060, 0xff506070, // fills
                       0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00,             // texts
                       0xffa01010, 0xff10a010, 0xff1010a0, 0xffa0a010, 0xff10a0a0 });
}

/** Pixels near the colour inside the caption box of a 120 x 30 button. */
int captionPixels (const juce::Image& image, juce::Colour colour)
{
    // The box covers x 8 to 111 and y 8 to 21, which leaves out the outline rows at the top and
    // bottom of the button.
    const auto caption = image.getClippedImage ({ 8, 8, 104, 14 });
    return countPixels (caption, [colour] (juce::Colour c) { return near (c, colour, 12); });
}

juce::ValueTree makeTree (int language = 1)
{
    juce::ValueTree tree (StateKeys::root);
    tree.setProperty (StateKeys::UILanguage, language, nullptr);
    return tree;
}

using PushButtonLooks = LooksTest;
} // namespace

TEST_F (PushButtonLooks, LooksStartLightAndOtherThemeValuesChangeNothing)
{
    const juce::ValueTree tree = makeTree();

    // The lambdas hold the tree by reference and run only inside the loop below, while the tree is
    // still alive. Both tertiary looks use the secondary row's operation, and an empty pair of
    // braces gives an empty function, which the loop tests for.
    const ThemeCase cases[] {
        { "primary", [&]() -> QuenorBaseButtonLNF& { return *getQuenorPrimaryButtonLNF (tree); },
          themeOf (PushButtonStyle::primary) },
        { "set-up primary", [&]() -> QuenorBaseButtonLNF& { return *getQuenorPrimaryButtonFTUILNF (tree); },
          themeOf (PushButtonStyle::setupPrimary) },
        { "settings primary", [&]() -> QuenorBaseButtonLNF& { return *getQuenorPrimaryButtonSettingsLNF (tree); }, {} },
        { "secondary", [&]() -> QuenorBaseButtonLNF& { return *getQuenorSecondaryButtonLNF (tree); },
          themeOf (PushButtonStyle::secondary) },
        { "tertiary", [&]() -> QuenorBaseButtonLNF& { return *getQuenorTertiaryButtonLNF (tree); },
          themeOf (PushButtonStyle::secondary) },
        { "large tertiary", [&]() -> QuenorBaseButtonLNF& { return *getQuenorTertiaryLargeFontButtonLNF (tree); },
          themeOf (PushButtonStyle::secondary) },
        { "amber secondary",
          [&]() -> QuenorBaseButtonLNF& { return LookAndFeelSingletons::get<QuenorSecondaryButtonYellowLNF> (tree); },
          themeOf (PushButtonStyle::amberSecondary) },
        { "back", [&]() -> QuenorBaseButtonLNF& { return *getQuenorBackButtonLNF (tree); },
          themeOf (PushButtonStyle::back) },
        { "web store", [&]() -> QuenorBaseButtonLNF& { return *getQuenorWebStoreButtonLNF (tree); },
          themeOf (PushButtonStyle::webStore) },
        { "set-up web store", [&]() -> QuenorBaseButtonLNF& { return *getQuenorFTUIWebStoreButtonLNF (tree); },
          themeOf (PushButtonStyle::setupWebStore) },
        { "in-app message", [&]() -> QuenorBaseButtonLNF& { return *getQuenorInAppMessageButtonLNF (tree); }, {} },
        { "text entry", [&]() -> QuenorBaseButtonLNF& { return *getQuenorTextEntryButtonLNF (tree); }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& look = c.make();
        // Has to be read before any theme is applied, since it is the reference for the light
        // colours.
        const auto initial = fieldsOf (look);

        if (! c.apply)
        {
            // No theme operation: a switch to either theme leaves the colours it was made with.
            for (const int theme : { 1, 0 })
            {
                // The value is set first because applyQuenorTheme() takes no argument. The loop
                // ends on 0, so the following cases run with the light value in the global.
                currentUITheme = theme;
                applyQuenorTheme();
                EXPECT_EQ (fieldsOf (look), initial) << "theme " << theme << ": " << hex (fieldsOf (look));
            }
            continue;
        }

        // A look starts in the light theme's colours, and the two themes round-trip.
        c.apply (look, 1);
        const auto dark = fieldsOf (look);
        // Going to 1 first means the light colours have to be written back here, not merely left
        // alone.
        c.apply (look, 0);
        EXPECT_EQ (fieldsOf (look), initial) << hex (fieldsOf (look));
        c.apply (look, 1);
        EXPECT_EQ (fieldsOf (look), dark) << hex (fieldsOf (look));

        // Any other value leaves every colour as it is.
        look.setColours (Colours14 (14, 0xffff00ffu));
        // A marker unlike the 2.0 the web-store rows expect, so a thickness that was written can
        // be told from one left untouched.
        look.outlineThickness = 5.0f;
        c.apply (look, 2);
        EXPECT_EQ (fieldsOf (look), Colours14 (14, 0xffff00ffu));

        // The web-store operations set the thickness whatever the value.
        const bool setsThickness = std::string (c.name).find ("web store") != std::string::npos;
        EXPECT_FLOAT_EQ (look.outlineThickness, setsThickness ? 2.0f : 5.0f);
    }

    // The text entry case leaves the loop early, before the 5.0 marker is set, so this still sees
    // the look's own thickness.
    EXPECT_FLOAT_EQ (getQuenorTextEntryButtonLNF (tree)->outlineThickness, 1.0f);
}

TEST_F (PushButtonLooks, StatePrecedenceOfFillOutlineAndCaption)
{
    QuenorBaseButtonLNF look { juce::ValueTree() };
    giveDistinctColours (look);

    struct Case
    {
        const char* name;
        ButtonState state;
        juce::Colour fill, outline, text;
    };

    // For fill and outline the order is disabled, down, on, over, normal. The caption puts on
    // before down and ignores hover, which is why the case that is both on and pressed mixes the
    // down fill with the on text. The state's flags are over, down, toggled and enabled, the last
    // one true when omitted.
    const Case cases[] {
        { "normal", normalState, look.fillNormal, look.outlineNormal, look.textNormal },
        { "hovered: the caption stays normal", overState, look.fillOver, look.outlineOver, look.textNormal },
        { "pressed", downState, look.fillDown, look.outlineDown, look.textDown },
        { "toggled on", onState, look.fillOn, look.outlineOn, look.textOn },
        { "toggled on and hovered", { true, false, true }, look.fillOn, look.outlineOn, look.textOn },
        { "toggled on and pressed: down fill, on caption",
          { true, true, true },
          look.fillDown,
          look.outlineDown,
          look.textOn },
        { "disabled", disabledState, look.fillDisabled, look.outlineDisabled, look.textDisabled },
        { "disabled, toggled on and pressed",
          { true, true, true, false },
          look.fillDisabled,
          look.outlineDisabled,
          look.textDisabled },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = paintTextButton (look, "WWW", 120, 30, c.state);

        EXPECT_COLOUR_NEAR (image.getPixelAt (60, 25), c.fill.getARGB());   // inside the pill, below the caption
        EXPECT_COLOUR_NEAR (image.getPixelAt (60, 0), c.outline.getARGB()); // on the stroke, outside the fill
        // Antialiased glyph edges blend with the fill and may miss the tolerance, so a few solid
        // pixels are enough.
        EXPECT_GE (captionPixels (image, c.text), 3);
    }

    // A disabled parent disables the button.
    juce::Component parent;
    juce::TextButton button ("WWW");
    parent.addAndMakeVisible (button);
    parent.setEnabled (false);
    // The button itself is painted in the normal state, so the disabled colours can only come from
    // its parent.
    const auto image = paintButton (button, look, 120, 30, normalState);
    EXPECT_COLOUR_NEAR (image.getPixelAt (60, 25), look.fillDisabled.getARGB());
    EXPECT_GE (captionPixels (image, look.textDisabled), 3);
}

TEST_F (PushButtonLooks, PillAndCaptionGeometry)
{
    // Only the caption is visible: fills and outlines transparent.
    QuenorSecondaryButtonLNF look { juce::ValueTree() };
    // With white as the only visible colour, an opaque pixel has to be caption ink.
    look.setColours ({ 0, 0, 0, 0, 0, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0, 0, 0, 0, 0 });

    // 100 x 30 with a 13-px face: indents 9 above and below, 8 on each side, so the box is (8, 9, 84, 12).
    const auto caption = paintTextButton (look, "Spatial Audio Settings", 100, 30, normalState);
    const auto ink = boundsOfPixels (caption, [] (juce::Colour c) { return c.getAlpha() > 0x20; });
    // The caption box grown by one pixel on each side, which leaves room for antialiasing at the
    // glyph edges.
    EXPECT_TRUE (juce::Rectangle<int> (7, 8, 86, 14).contains (ink)) << ink.toString();
    // Guards against a caption that fits the box only because it was squeezed or cut to a small
    // part of the 84 px width.
    EXPECT_GT (ink.getWidth(), 60);

    // A button narrower than its two side indents draws no caption; one 2 px high or less no pill.
    EXPECT_EQ (countOpaquePixels (paintTextButton (look, "Back", 4, 30, normalState)), 0);

    // Opaque fills and outlines with an empty caption: whatever shows up in these images is the
    // pill.
    QuenorBaseButtonLNF solid { juce::ValueTree() };
    giveDistinctColours (solid);
    for (const int height : { 0, 1, 2 })
        EXPECT_EQ (countOpaquePixels (paintTextButton (solid, {}, 100, height, normalState)), 0) << height;

    // The pill's corners are rounded with half its height.
    const auto pill = paintTextButton (solid, {}, 100, 30, normalState);
    // With a radius of 15 the corner's centre is (15, 15). The centre of this pixel, (1.5, 1.5),
    // is about 19 px away and so lies outside the curve.
    EXPECT_EQ (pill.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (pill.getPixelAt (50, 15).getAlpha(), 255);
}

TEST_F (PushButtonLooks, CaptionsKeepTheLatinFacesInEveryLanguage)
{
    // Language 2 instead of the default 1; the faces and heights in the table have to hold all the
    // same.
    const auto japanese = makeTree (2);
    juce::TextButton button;

    struct Case
    {
        const char* name;
        juce::LookAndFeel* look;
        TypefaceSlot slot;
        float height;
    };

    const Case cases[] {
        { "primary", getQuenorPrimaryButtonLNF (japanese), TypefaceSlot::gothamBold, 14.0f },
        { "set-up primary", getQuenorPrimaryButtonFTUILNF (japanese), TypefaceSlot::gothamMedium, 16.0f },
        { "settings primary", getQuenorPrimaryButtonSettingsLNF (japanese), TypefaceSlot::gothamMedium, 13.0f },
        { "secondary", getQuenorSecondaryButtonLNF (japanese), TypefaceSlot::gothamMedium, 13.0f },
        { "tertiary", getQuenorTertiaryButtonLNF (japanese), TypefaceSlot::gothamMedium, 12.0f },
        { "large tertiary", getQuenorTertiaryLargeFontButtonLNF (japanese), TypefaceSlot::gothamBold, 14.0f },
        { "back", getQuenorBackButtonLNF (japanese), TypefaceSlot::gothamMedium, 13.0f },
        { "web store", getQuenorWebStoreButtonLNF (japanese), TypefaceSlot::gothamBold, 13.0f },
        { "in-app message", getQuenorInAppMessageButtonLNF (japanese), TypefaceSlot::gothamRegular, 9.0f },
        { "set-up web store", getQuenorFTUIWebStoreButtonLNF (japanese), TypefaceSlot::gothamBold, 13.0f },
        { "personalise", getQuenorPersonalizeButtonLNF (japanese), TypefaceSlot::gothamMedium, 12.0f },
        { "text entry", getQuenorTextEntryButtonLNF (japanese), TypefaceSlot::gothamRegular, 13.0f },
    };

    for (const auto& c : cases)
    {
        const auto font = c.look->getTextButtonFont (button, 40); // the height argument is ignored
        // Compares the typeface object and not its name, so the look has to use the very face the
        // slot hands out.
        EXPECT_EQ (font.getTypefacePtr(), getTypeface (c.slot)) << c.name;
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << c.name;
    }
}

TEST_F (PushButtonLooks, PersonaliseHueMovesWithTheDaysOnTheGenericProfile)
{
    auto& look = *getQuenorPersonalizeButtonLNF (makeTree());
    EXPECT_EQ (look.theme, 0);

    // Reads the look through a reference, so each call returns the fills as they are at that
    // moment.
    const auto fills = [&look]
    {
        return Colours14 { look.fillNormal.getARGB(), look.fillOver.getARGB(), look.fillDown.getARGB(),
                           look.fillOn.getARGB(), look.fillDisabled.getARGB() };
    };

    // The hover and pressed fills are darker forms of the normal one: 196 / 1.1 gives 178 (0xb2)
    // and 196 / 1.2 gives 163 (0xa3). The on and disabled fills are a fixed grey.
    EXPECT_EQ (fills(), (Colours14 { 0xffc4c400, 0xffb2b200, 0xffa3a300, 0xff636363, 0xff636363 }));
    for (const auto& text : { look.textNormal, look.textDown, look.textOn, look.textDisabled })
        EXPECT_EQ (text, juce::Colours::white);
    for (const auto& outline :
         { look.outlineNormal, look.outlineOver, look.outlineDown, look.outlineOn, look.outlineDisabled })
        EXPECT_EQ (outline.getARGB(), 0u);

    // Without a shift the framework's colour round trip keeps the yellow.
    const auto base = juce::Colour (0xffc4c400);
    EXPECT_EQ (juce::Colour (base.getHue(), base.getSaturation(), base.getBrightness(), base.getAlpha()), base);

    struct Case
    {
        int days;
        float shift;
    };

    // The shift is -0.2 * days / 7 and stops growing at seven days: 3 days give -0.6 / 7, about
    // -0.086, while 7 and 30 both give -0.2.
    for (const auto& c : { Case { 0, 0.0f }, Case { 3, -0.6f / 7.0f }, Case { 7, -0.2f }, Case { 30, -0.2f } })
    {
        look.applyGenericHrtfDays (c.days);
        EXPECT_NEAR (look.hueShift, c.shift, 1e-6) << c.days;

        // Built from the unshifted yellow each time. As the same look goes through all the cases,
        // a shift added on top of the previous one would fail here. For 0 days the exact
        // comparison relies on the round trip checked above.
        const auto expected
            = juce::Colour (base.getHue() + c.shift, base.getSaturation(), base.getBrightness(), base.getAlpha());
        EXPECT_EQ (look.fillNormal, expected) << c.days;
        EXPECT_EQ (look.fillOver, expected.darker (0.1f)) << c.days;
        EXPECT_EQ (look.fillOn.getARGB(), 0xff636363u);
    }

    // Seven days and more turn the yellow a fifth of a turn, towards orange-red.
    EXPECT_GT (look.fillNormal.getRed(), look.fillNormal.getGreen());

    // Another theme value is stored and changes nothing, also when the days change again.
    const auto before = fills();
    look.applyTheme (2);
    EXPECT_EQ (look.theme, 2);
    // The look still shows the fills for 30 days, and under theme value 2 a new day count must not
    // recolour it.
    look.applyGenericHrtfDays (0);
    EXPECT_EQ (fills(), before);
    // A known theme value recolours the look again. The normal fill is then the unshifted yellow,
    // in keeping with the 0 days given meanwhile and not with the earlier 30.
    look.applyTheme (1);
    EXPECT_EQ (fills()[0], 0xffc4c400u);
}

} // namespace ambiro
