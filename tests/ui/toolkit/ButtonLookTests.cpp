/*
 * Paints buttons off screen with the toolkit's looks, then judges the looks by the pixels that
 * come out: fills, rings, ink bounds and alpha. A test takes a look from its getter, sets public
 * fields on it such as colours, theme, opacity or picture source, and paints again for the states
 * it checks. Several tests drive this from a table of states with the pixel or alpha expected for
 * them. Because the fields stay changed on the look, the order of statements within a test
 * matters: reference pictures and default values are read before a field is overwritten.
 */
#include "core/StateKeys.h"
#include "core/Typefaces.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/HazeOverlayComponent.h"
#include "ui/toolkit/HelpSubmitImageButtonLNF.h"
#include "ui/toolkit/IconButtonLNF.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/ModeButtonLNF.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/RadioButtonLNF.h"
#include "ui/toolkit/SocialMediaButtonLNF.h"

namespace ambiro
{
using namespace test;

namespace
{
using ButtonLooks = LooksTest;

// Builds the state from which language-dependent looks choose their typeface. The checks below
// expect a Latin face for 1, the default, and treat 2 as Japanese.
juce::ValueTree makeTree (int language = 1)
{
    juce::ValueTree tree (StateKeys::root);
    tree.setProperty (StateKeys::UILanguage, language, nullptr);
    return tree;
}

/** The ink's strongest pixel, as an opaque colour, and its alpha. */
std::pair<juce::Colour, int> inkOf (const juce::Image& image)
{
    const auto ink = strongestPixel (image);
    // Colour and alpha are split so that faded ink can still be matched against an opaque colour.
    // The cast selects Colour's 0 to 255 overload; the float overload takes 0 to 1.
    return { ink.withAlpha ((juce::uint8) 0xff), ink.getAlpha() };
}

} // namespace

// Fill and outline are probed separately because they follow different rules: hovering and
// pressing change the fill alone, while being chosen changes both and then overrides pressing.
TEST_F (ButtonLooks, RadioKeepsItsOutlineUnlessChosenAndPressingAChosenOneKeepsItsFill)
{
    auto& look = *getQuenorRadioButtonLNF (makeTree());
    // The values all differ, so a pixel that matches one field cannot be mistaken for another.
    // They must be set before the table below, which copies the colours out of the look.
    look.setColours ({ 0xff102030, 0xff203040, 0xff304050, 0xff405060, 0xff506070, //
                       0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00,             //
                       0xffa01010, 0xff10a010, 0xff1010a0, 0xffa0a010, 0xff10a0a0 });
    look.selectedOutline = juce::Colour (0xffc0c0c0);

    struct Case
    {
        const char* name;
        // The middle flag is the press: { true, false, true } is chosen and hovered, { true, true,
        // true } is the same with the button held down.
        ButtonState state;
        juce::Colour fill, outline;
    };

    const Case cases[] {
        { "normal", normalState, look.fillNormal, look.outlineNormal },
        { "hovered", overState, look.fillOver, look.outlineNormal },
        { "pressed", downState, look.fillDown, look.outlineNormal },
        { "chosen", onState, look.fillOn, look.selectedOutline },
        { "chosen and pressed", { true, true, true }, look.fillOn, look.selectedOutline },
        { "disabled keeps the normal outline", disabledState, look.fillDisabled, look.outlineNormal },
    };

    for (const auto& c : cases)
    {
        // The caption is empty so that no text can cover the fill probe at (60, 20). The outline
        // probe sits on the top row at mid-width, away from the corners.
        const auto image = paintTextButton (look, {}, 120, 30, c.state);
        EXPECT_COLOUR_NEAR (image.getPixelAt (60, 20), c.fill.getARGB()) << c.name;
        EXPECT_COLOUR_NEAR (image.getPixelAt (60, 0), c.outline.getARGB()) << c.name;
    }

    // The radio strokes at 2 px whatever the thickness field says.
    look.outlineThickness = 8.0f;
    // Row 3 lies inside a 2 px outline but would be covered by one of 8 px, so finding the fill
    // there shows that the field has no effect.
    const auto image = paintTextButton (look, {}, 120, 30, normalState);
    EXPECT_COLOUR_NEAR (image.getPixelAt (60, 3), look.fillNormal.getARGB());

    // Its caption keeps the Latin face in Japanese.
    juce::TextButton button;
    EXPECT_EQ (look.getTextButtonFont (button, 30).getTypefacePtr(), getTypeface (TypefaceSlot::gothamMedium));
}

// Painting and the hover caption are two separate paths. Painting leaves the caption alone even
// when hoverLabel is set; only after followButtonState() do changes of the button's state show and
// hide it.
TEST_F (ButtonLooks, HeadsetPictureFrameAndHoverCaption)
{
    auto& look = *getQuenorHeadsetImageButtonLNF (makeTree());
    look.frameFill = juce::Colour (0xff000000);
    look.frameOutline = juce::Colour (0xffff0000);

    juce::Image picture (juce::Image::ARGB, 20, 10, true);
    picture.clear (picture.getBounds(), juce::Colours::white);

    juce::Component view;
    juce::ImageButton button;
    juce::Label caption;
    view.addAndMakeVisible (button);
    // Added without being made visible, so the caption starts hidden and the later checks can tell
    // when something shows it.
    view.addChildComponent (caption);
    // The flags keep the button's own size, rescale the picture to it and ignore the picture's
    // proportions, so 20 x 10 is drawn at 100 x 50. The empty overlay colours add no tint.
    button.setImages (false, true, false, picture, 1.0f, {}, picture, 1.0f, {}, picture, 1.0f, {});
    button.setLookAndFeel (&look);
    button.setSize (100, 50);

    // Drawing stretches the picture over the button and changes no component.
    look.hoverLabel = &caption;
    auto image = paintComponent (button);
    EXPECT_COLOUR_NEAR (image.getPixelAt (50, 25), 0xffffffff);
    EXPECT_FALSE (caption.isVisible());

    image = paintComponent (button);
    // The state changes to hovered before the button is followed, so neither this change nor the
    // paint after it may reveal the caption.
    setButtonState (button, overState);
    paintComponent (button);
    EXPECT_FALSE (caption.isVisible());

    // The caption follows the button's state once the view asks for it.
    setButtonState (button, normalState);
    look.followButtonState (button);
    EXPECT_FALSE (caption.isVisible());
    setButtonState (button, overState);
    EXPECT_TRUE (caption.isVisible());
    setButtonState (button, downState);
    EXPECT_TRUE (caption.isVisible());
    setButtonState (button, normalState);
    EXPECT_FALSE (caption.isVisible());

    // Without a caption nothing happens; a disabled button dims its picture.
    look.hoverLabel = nullptr;
    // The button is still being followed, so this change of state reaches the look while it has no
    // caption to show.
    setButtonState (button, overState);
    button.setEnabled (false);
    image = paintComponent (button);
    // The picture is white and the frame fill behind it black, so dimming shows as less red: under
    // 0x80 is less than half of the full 255.
    EXPECT_LT (image.getPixelAt (50, 25).getRed(), 0x80);
    // Detaches the look while the button still exists, as JUCE expects a look not to be destroyed
    // while a component uses it. The EXPECT checks don't return on failure, so this line is
    // reached either way.
    button.setLookAndFeel (nullptr);
}

// Colour and alpha are checked apart because the states use them differently: hovering and
// pressing darken the accent, while disabling keeps its colour and lowers only the alpha.
TEST_F (ButtonLooks, LinksShadeByStateAndFitTheirText)
{
    const auto tree = makeTree();
    auto& primary = *getQuenorPrimaryLinkButtonLNF (tree);

    struct Case
    {
        const char* name;
        ButtonState state;
        // The quotients are cut to whole numbers. For green, 0xf8 is 248: 248 / 1.1 gives 225, or
        // 0xe1, and 248 / 1.2 gives 206, or 0xce.
        juce::uint32 rgb;
        // A range rather than one value, since thin antialiased letters may have no fully covered
        // pixel. The disabled range ends at 0x80, just above its nominal 0x7f.
        int minAlpha, maxAlpha;
    };

    // Accent 0x50f8f1: pressed x 1/1.2, hovered x 1/1.1, disabled at alpha 0x7f.
    const Case cases[] {
        { "normal", normalState, 0xff50f8f1, 0xc0, 0xff },
        { "hovered", overState, 0xff48e1db, 0xc0, 0xff },
        { "pressed", downState, 0xff42cec8, 0xc0, 0xff },
        { "disabled", disabledState, 0xff50f8f1, 0x50, 0x80 },
    };

    for (const auto& c : cases)
    {
        const auto [colour, alpha] = inkOf (paintTextButton (primary, "Resend the PIN", 160, 24, c.state));
        EXPECT_COLOUR_NEAR (colour, c.rgb) << c.name;
        EXPECT_GE (alpha, c.minAlpha) << c.name;
        EXPECT_LE (alpha, c.maxAlpha) << c.name;
    }

    // No background; no text on a button without width.
    EXPECT_EQ (paintTextButton (primary, "Resend", 160, 24, normalState).getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_EQ (countOpaquePixels (paintTextButton (primary, "Resend", 0, 24, normalState)), 0);

    // Sized to fit, the text fills the button with no margin; the face follows the language.
    juce::TextButton button ("Resend the PIN");
    const int width = primary.getTextButtonWidthToFitText (button, 24);
    // The width is rounded up so that a fraction of a pixel is not lost: a text 90.2 px wide needs
    // a button of 91.
    EXPECT_EQ (width, (int) std::ceil (primary.getTextButtonFont (button, 24).getStringWidthFloat ("Resend the PIN")));
    EXPECT_EQ (primary.getTextButtonFont (button, 24).getTypefacePtr(), getTypeface (TypefaceSlot::gothamRegular));
    juce::ValueTree japanese = makeTree (2);
    EXPECT_EQ (getQuenorLinkButton11ptFontLNF (japanese)->getTextButtonFont (button, 24).getTypefacePtr(),
               getTypeface (TypefaceSlot::titilliumRegular));

    // All of them are asked at the same button height of 24, so the differing results show that
    // the font height belongs to the look and not to the button.
    const std::pair<juce::LookAndFeel*, float> heights[] { { &primary, 14.0f },
                                                           { getQuenorSecondaryLinkButtonLNF (tree), 14.0f },
                                                           { getQuenorTertiaryLinkButtonLNF (tree), 12.0f },
                                                           { getQuenorTertiaryLinkButtonWithBackgroundLNF (tree),
                                                             12.0f },
                                                           { getQuenorLinkButton11ptFontLNF (tree), 11.0f } };
    for (const auto& [look, height] : heights)
        EXPECT_FLOAT_EQ (look->getTextButtonFont (button, 24).getHeight(), height);

    // The link with a background fills its own rectangle, wherever it sits in its parent.
    juce::Component parent;
    juce::TextButton placed;
    parent.addAndMakeVisible (placed);
    placed.setTopLeftPosition (40, 10);
    // The button is 80 x 20, so the probe at (40, 10) is its centre. A fill drawn at the button's
    // position in its parent would only begin there, with its rounded corner on the probed pixel.
    const auto pill = paintButton (placed, *getQuenorTertiaryLinkButtonWithBackgroundLNF (tree), 80, 20, normalState);
    EXPECT_COLOUR_NEAR (pill.getPixelAt (40, 10), 0xff000000);
    EXPECT_EQ (pill.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
}

// A tab look shows its selected page through the disabled state, so here disabled means the accent
// colour and not faded text.
TEST_F (ButtonLooks, TabsDrawTheirTextTopLeftAndThePageShownInTheSelectedColour)
{
    // Built for language 2 on purpose: the 11 pt link look changes its face for that language,
    // whereas the tabs must stay with gothamRegular.
    auto& look = *getQuenorTabNavButtonLNF (makeTree (2));
    juce::TextButton button;
    EXPECT_EQ (look.getTextButtonFont (button, 24).getTypefacePtr(), getTypeface (TypefaceSlot::gothamRegular));
    EXPECT_FLOAT_EQ (QuenorTabNavButtonLNF::getTabFont().getHeight(), 18.0f);

    const auto image = paintTextButton (look, "General", 200, 24, normalState);
    // The threshold leaves out faint antialiased edges. With the ink ending before x 100 in a 200
    // px button, centred text would have to start beyond x 50, so a start below 3 proves left
    // alignment.
    const auto ink = boundsOfPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0x40; });
    EXPECT_LT (ink.getX(), 3);
    EXPECT_LT (ink.getY(), 8);
    EXPECT_LT (ink.getRight(), 100);
    EXPECT_COLOUR_NEAR (inkOf (image).first, 0xffffffff);

    EXPECT_COLOUR_NEAR (inkOf (paintTextButton (look, "General", 200, 24, disabledState)).first, 0xff50f8f1);
    EXPECT_COLOUR_NEAR (inkOf (paintTextButton (look, "General", 200, 24, downState)).first, 0xffd4d4d4);
}

// The logo look owns no picture; it calls logoSource when it draws. A missing source and a source
// returning null must both leave the button empty.
TEST_F (ButtonLooks, PictureButtonsDimByStateAndDrawTheSkinsPictureOnlyWhileItExists)
{
    auto& logo = *getQuenorLogoButtonLNF();

    // No source, or a source that has nothing: nothing drawn.
    EXPECT_EQ (countOpaquePixels (paintTextButton (logo, {}, 100, 40, normalState)), 0);
    logo.logoSource = [] { return nullptr; };
    EXPECT_EQ (countOpaquePixels (paintTextButton (logo, {}, 100, 40, normalState)), 0);

    auto picture = makeFilledDrawable (juce::Colours::white);
    // Captures the local pointer by reference, so the reset further down is seen by the next draw.
    // The source is valid only while that local is in scope.
    logo.logoSource = [&picture] { return picture.get(); };

    struct Case
    {
        ButtonState state;
        // The steps are 80 % and 60 % of full alpha: 255 x 0.8 = 204 and 255 x 0.6 = 153.
        int alpha;
        juce::Rectangle<int> ink;
    };

    // Fitted into 100 x 40 the square is 40 x 40 at x 30; pressed, inset by a quarter pixel.
    for (const auto& c : { Case { normalState, 255, { 30, 0, 40, 40 } }, Case { overState, 204, { 30, 0, 40, 40 } },
                           Case { downState, 153, { 30, 0, 40, 40 } } })
    {
        const auto image = paintTextButton (logo, "no caption", 100, 40, c.state);
        EXPECT_NEAR (strongestPixel (image).getAlpha(), c.alpha, 2);
        // The box stays 40 x 40 even when pressed. The quarter-pixel inset leaves a corner pixel
        // 0.75 x 0.75 covered, about 86 of 153, which is still above the threshold of 0x40 (64).
        EXPECT_EQ (boundsOfPixels (image, [] (juce::Colour p) { return p.getAlpha() > 0x40; }), c.ink);
    }

    const auto pressed = paintTextButton (logo, {}, 100, 40, downState);
    // The box above cannot reveal the inset, so the partly covered corner is compared with the
    // fully covered pixel diagonally inside it.
    EXPECT_LT (pressed.getPixelAt (30, 0).getAlpha(), pressed.getPixelAt (31, 1).getAlpha());

    // The picture is asked for at each draw: once the skin drops it, nothing is drawn.
    picture.reset();
    EXPECT_EQ (countOpaquePixels (paintTextButton (logo, {}, 100, 40, normalState)), 0);

    // The Sonar look draws its own mark only for the two known themes.
    auto& sonar = *getQuenorSonarButtonLNF();
    EXPECT_GT (countOpaquePixels (paintTextButton (sonar, {}, 20, 25, normalState)), 50);
    sonar.theme = 2;
    EXPECT_EQ (countOpaquePixels (paintTextButton (sonar, {}, 20, 25, normalState)), 0);
    // Drawing again after theme 2 shows that an unknown theme only leaves the button blank while
    // it is set.
    sonar.theme = 1;
    EXPECT_GT (countOpaquePixels (paintTextButton (sonar, {}, 20, 25, normalState)), 50);
}

// The three looks follow different rules: the small help button has a ring even at rest and dims
// when hovered, the support button dims when pressed, and the large help button keeps its full
// alpha.
TEST_F (ButtonLooks, HelpAndSupportRingsByState)
{
    struct Case
    {
        const char* name;
        juce::LookAndFeel* look;
        ButtonState state;
        int ringAt;    // the row of the ring's top edge probed at x 25, -1 for none
        int iconAlpha; // of the disc, beside the glyph
    };

    auto* help = getQuenorHelpButtonLNF();
    auto* small = getQuenorHelpButtonSmallLNF();
    auto* support = getQuenorSupportButtonLNF();

    const Case cases[] {
        { "help", help, normalState, -1, 255 },
        { "help hovered", help, overState, 1, 255 },
        { "help pressed", help, downState, 2, 255 },
        { "small help", small, normalState, 1, 255 },
        { "small help hovered", small, overState, 1, 204 },
        { "small help pressed", small, downState, 2, 255 },
        { "support", support, normalState, -1, 255 },
        { "support hovered", support, overState, 1, 255 },
        { "support pressed", support, downState, 2, 153 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = paintTextButton (*c.look, {}, 50, 50, c.state);
        EXPECT_NEAR (image.getPixelAt (6, 25).getAlpha(), c.iconAlpha, 3);

        // Where no ring is expected, row 2 must show the bare disc. For a ring, the green limit of
        // 0x70 lies between the disc's 0x3b and the accent's 0xf8, so a partly covered antialiased
        // pixel still counts.
        const auto probe = image.getPixelAt (25, c.ringAt < 0 ? 2 : c.ringAt);
        if (c.ringAt < 0)
            EXPECT_COLOUR_NEAR (probe, 0xff3b3b3b); // the light theme's disc
        else
            EXPECT_GT (probe.getGreen(), 0x70) << probe.toDisplayString (true); // accent over the grey disc
    }

    // The theme exchanges the disc (grey in the light theme, black in the dark); other values keep it.
    help->applyTheme (1);
    EXPECT_COLOUR_NEAR (paintTextButton (*help, {}, 50, 50, normalState).getPixelAt (6, 25), 0xff000000);
    // Tried while theme 1 is active, so that keeping the disc can be told from falling back to
    // theme 0, which would turn it grey again.
    help->applyTheme (5);
    EXPECT_COLOUR_NEAR (paintTextButton (*help, {}, 50, 50, normalState).getPixelAt (6, 25), 0xff000000);
    help->applyTheme (0);
    EXPECT_COLOUR_NEAR (paintTextButton (*help, {}, 50, 50, normalState).getPixelAt (6, 25), 0xff3b3b3b);
}

// The ring's colour separates the chosen picture from the others, but normal and hovered share one
// ring; those two are told apart by counting accent pixels in the glyph.
TEST_F (ButtonLooks, RoundModeButtonsPickTheirPictureByStateAndTheme)
{
    auto& look = *getQuenorModeAmbiroButtonRoundLNF();

    // The ring, 2 px at the disc's edge, tells the picture: probed at the top centre of a 60 x 60 button.
    struct Case
    {
        const char* name;
        ButtonState state;
        int row;
        juce::uint32 ring;
        // Left unchecked for the shrunken picture, whose edge need not cover the probed pixel
        // completely.
        int alpha; // -1: not checked
    };

    const Case theme0[] {
        { "normal", normalState, 0, 0xff269b96, 255 },
        { "hovered", overState, 0, 0xff269b96, 255 },
        { "chosen", onState, 0, 0xff50f8f1, 255 },
        { "chosen and hovered", { true, false, true }, 0, 0xff50f8f1, 255 },
        { "pressed: still hovered", downState, 0, 0xff269b96, 255 },
        { "pressed while chosen: the normal picture, a pixel smaller", { true, true, true }, 1, 0xff269b96, -1 },
        { "disabled: the normal picture at a quarter", disabledState, 0, 0xff269b96, 64 },
    };

    for (const auto& c : theme0)
    {
        const auto image = paintTextButton (look, {}, 60, 60, c.state);
        const auto ring = image.getPixelAt (30, c.row);
        // The alpha is replaced before comparing, so the disabled ring, drawn at 255 / 4 or about
        // 64, still has to match the normal ring's colour.
        EXPECT_COLOUR_NEAR (ring.withAlpha ((juce::uint8) 0xff), c.ring) << c.name;
        if (c.alpha >= 0)
        {
            EXPECT_NEAR (ring.getAlpha(), c.alpha, 4) << c.name;
        }
    }

    // The other half of the shrinking check: the ring was found on row 1, and row 0 must now be
    // almost empty.
    EXPECT_LT (paintTextButton (look, {}, 60, 60, { true, true, true }).getPixelAt (30, 0).getAlpha(), 0x40);

    // Hovered, the glyph turns to the accent.
    const auto accentPixels = [&look] (ButtonState state)
    {
        // Cuts out the middle 36 x 36 pixels, which leaves the ring out of the count.
        return countPixels (paintTextButton (look, {}, 60, 60, state).getClippedImage ({ 12, 12, 36, 36 }),
                            [] (juce::Colour c) { return near (c, juce::Colour (0xff50f8f1), 16); });
    };
    EXPECT_EQ (accentPixels (normalState), 0);
    EXPECT_GT (accentPixels (overState), 20);

    // The dark theme: a teal disc when chosen, a grey ring when disabled.
    look.applyTheme (1);
    EXPECT_COLOUR_NEAR (paintTextButton (look, {}, 60, 60, onState).getPixelAt (8, 30), 0xff005266);
    EXPECT_COLOUR_NEAR (paintTextButton (look, {}, 60, 60, disabledState).getPixelAt (30, 0).withAlpha (1.0f),
                        0xff666666);
    // Comparing the pointer shows that applying the current theme again, or an unknown one, does
    // not exchange the picture.
    const auto* chosen = look.onIcon;
    look.applyTheme (1);
    look.applyTheme (9);
    EXPECT_EQ (look.onIcon, chosen);

    // The three modes draw three different glyphs.
    const auto glyphOf = [] (juce::LookAndFeel& l) {
        return paintTextButton (l, {}, 60, 60, overState).getClippedImage ({ 12, 12, 36, 36 });
    };
    const auto a = glyphOf (*getQuenorModeCloseCombatButtonRoundLNF());
    const auto b = glyphOf (look);
    const auto c = glyphOf (*getQuenorModeAwakenButtonRoundLNF());
    // Counts the positions at which two pictures differ. It loops over the first one's size, so
    // both must be equally large; here they are the same 36 x 36 cut, 1296 pixels.
    const auto differ = [] (const juce::Image& x, const juce::Image& y)
    {
        int diff = 0;
        for (int j = 0; j < x.getHeight(); ++j)
            for (int i = 0; i < x.getWidth(); ++i)
                diff += x.getPixelAt (i, j) != y.getPixelAt (i, j) ? 1 : 0;
        return diff;
    };
    EXPECT_GT (differ (a, b), 50);
    EXPECT_GT (differ (b, c), 50);
    EXPECT_GT (differ (a, c), 50);
}

// Opacity has to fade the finished picture as a whole, and the button's state must not matter, so
// the same two alphas are expected in the four states.
TEST_F (ButtonLooks, SonarRingsDrawWholeAtTheWindowsOpacityInEveryState)
{
    for (auto* look : std::initializer_list<ModeButtonRingLNF*> {
             getModeCloseCombatButtonRingLNF(), getModeAmbiroButtonRingLNF(), getModeAwakenButtonRingLNF() })
    {
        // Also secures the reference: the full strength measured next is only meaningful at
        // opacity 1.
        EXPECT_FLOAT_EQ (look->opacity, 1.0f);
        const auto opaque = paintTextButton (*look, "no caption", 110, 110, normalState);
        const int full = strongestPixel (opaque).getAlpha();
        EXPECT_GT (full, 200); // the white glyph over the black disc

        // The disc at 60 % black, its outer ring too, a gap between them.
        EXPECT_COLOUR_NEAR (opaque.getPixelAt (20, 55), 0x99000000);
        EXPECT_COLOUR_NEAR (opaque.getPixelAt (4, 55), 0x99000000);
        // The three probes run inwards along the middle row: outer ring at x 4, empty gap at x 12,
        // disc at x 20.
        EXPECT_EQ (opaque.getPixelAt (12, 55).getAlpha(), 0);

        look->opacity = 0.3f;
        for (const auto state : { normalState, overState, downState, onState })
        {
            const auto image = paintTextButton (*look, {}, 110, 110, state);
            // Fading the parts one by one would fail here. An opaque glyph at 0.3 over a disc at
            // 0.6 x 0.3 = 0.18 would add up to about 0.43, or 109 of 255, instead of 0.3, or about
            // 77.
            EXPECT_NEAR (strongestPixel (image).getAlpha(), full * 0.3f, 3);
            EXPECT_NEAR (image.getPixelAt (20, 55).getAlpha(), 0x99 * 0.3f, 3);
        }
    }
}

// Both families share the same dimming steps and differ in their use of the theme, so the theme is
// changed on the Quenor look alone while the driver look must go on drawing.
TEST_F (ButtonLooks, SocialMarksDimByStateAndKeepTheirProportions)
{
    // The driver skin's family draws whatever the theme; the Quenor family only for 0 and 1.
    auto& driver = *getTwitterButtonLNF();
    auto& quenor = *getQuenorTwitterButtonLNF();
    EXPECT_EQ (quenor.theme, 0);

    struct Case
    {
        ButtonState state;
        int alpha;
    };

    for (auto* look : std::initializer_list<juce::LookAndFeel*> { &driver, &quenor })
        for (const auto& c : { Case { normalState, 255 }, Case { overState, 204 }, Case { downState, 153 } })
            EXPECT_NEAR (strongestPixel (paintTextButton (*look, {}, 40, 40, c.state)).getAlpha(), c.alpha, 2);

    // A wide button shows the mark centred in its own proportions.
    const auto wide = paintTextButton (quenor, {}, 120, 40, normalState);
    const auto ink = boundsOfPixels (wide, [] (juce::Colour c) { return c.getAlpha() > 0x40; });
    const auto bounds = quenor.icon->getDrawableBounds();
    // Compares proportions instead of sizes, because the ink is measured in whole pixels. The
    // expected ratio comes from the mark's own bounds, so the check holds for a mark of another
    // shape.
    EXPECT_NEAR ((float) ink.getWidth() / (float) ink.getHeight(), bounds.getWidth() / bounds.getHeight(), 0.1f);
    EXPECT_NEAR (ink.getCentreX(), 60, 2);
    EXPECT_COLOUR_NEAR (strongestPixel (wide), 0xffffffff);

    quenor.theme = 2;
    EXPECT_EQ (countOpaquePixels (paintTextButton (quenor, {}, 40, 40, normalState)), 0);
    EXPECT_GT (countOpaquePixels (paintTextButton (driver, {}, 40, 40, normalState)), 100);

    // Every network has its own mark, in both families.
    const std::initializer_list<juce::LookAndFeel*> all { getDiscordButtonLNF(),         getTwitterButtonLNF(),
                                                          getInstagramButtonLNF(),       getFacebookButtonLNF(),
                                                          getTwitchButtonLNF(),          getQuenorDiscordButtonLNF(),
                                                          getQuenorInstagramButtonLNF(), getQuenorFacebookButtonLNF(),
                                                          getQuenorTwitchButtonLNF() };
    // The Quenor Twitter look is left out because its theme was just set to 2, where it draws
    // nothing; its mark was already checked above.
    for (auto* look : all)
        EXPECT_GT (countOpaquePixels (paintTextButton (*look, {}, 40, 40, normalState)), 100);
}

// The frame is probed on the left edge at row 40. Being toggled on takes precedence over hovering,
// so that case keeps the white frame of the normal state.
TEST_F (ButtonLooks, HelpSubmitPictureFrameByState)
{
    auto& look = *getHelpSubmitImageButtonLNF();

    struct Case
    {
        const char* name;
        ButtonState state;
        // The point moves with the frame: x 0 normally, x 1 when the pressed picture has shrunk.
        juce::Point<int> frame;
        juce::uint32 colour;
    };

    const Case cases[] {
        { "normal", normalState, { 0, 40 }, 0xffffffff },
        { "hovered", overState, { 0, 40 }, 0xffb6b6b6 },
        { "toggled on and hovered", { true, false, true }, { 0, 40 }, 0xffffffff },
        { "pressed: shrunk by a pixel", downState, { 1, 40 }, 0xff9f9f9f },
    };

    for (const auto& c : cases)
    {
        const auto image = paintTextButton (look, "no caption", 161, 104, c.state);
        EXPECT_COLOUR_NEAR (image.getPixelAt (c.frame.x, c.frame.y), c.colour) << c.name;
        EXPECT_EQ (image.getPixelAt (80, 52).getAlpha(), 255) << c.name; // the picture fills the box
    }

    // Column 0 must be empty when pressed, which proves that the frame moved inwards and did not
    // merely change colour.
    EXPECT_EQ (paintTextButton (look, {}, 161, 104, downState).getPixelAt (0, 40).getAlpha(), 0);
    // Pressed is the demanding state for an empty button, as the one-pixel shrink has no size to
    // take from.
    EXPECT_EQ (countOpaquePixels (paintTextButton (look, {}, 0, 0, downState)), 0);
}

// The haze takes clicks itself and passes none to child components, so what lies beneath it does
// not receive them.
TEST_F (ButtonLooks, HazeVeilsItsAreaAndSwallowsItsClicks)
{
    HazeOverlayComponent haze ("haze");
    EXPECT_EQ (haze.getName(), "haze");
    EXPECT_FLOAT_EQ (haze.opacity, 0.6f);

    // Both start as the opposite of the expected answer, so a value left unwritten would fail the
    // checks.
    bool self = false, children = true;
    haze.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);

    haze.setSize (620, 617);
    const auto image = paintComponent (haze);
    // The default opacity of 0.6 gives black at 0.6 x 255 = 153, or 0x99. Counting the whole area
    // shows that no edge or corner is left unveiled.
    EXPECT_EQ (countPixels (image, [] (juce::Colour c) { return near (c, juce::Colour (0x99000000)); }), 620 * 617);

    haze.setSize (0, 0);
    paintComponent (haze); // nothing to draw, nothing fails
}

} // namespace ambiro
