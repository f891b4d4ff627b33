/*
 * Paints combo boxes, their menus and sliders into images and checks the looks by the pixels that
 * come out, next to the colours and layout values the looks expose. The fixtures put a look on a
 * real component and take it off again, so a look has to outlive its fixture. Tests often make
 * some parts transparent or give them glaring colours, so that a pixel can come from one source
 * only. Expected positions are worked out from the component's size and the measured text width,
 * with small tolerances for smoothed edges.
 */
#include "core/StateKeys.h"
#include "core/Typefaces.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/ComboBoxLNF.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/SliderLNF.h"

#include <cmath>

namespace ambiro
{
using namespace test;

namespace
{
using ComboSliderLooks = LooksTest;

/** A combo look whose hovered state the test decides (there is no mouse without a display). */
struct HoverableComboLNF : QuenorComboBoxLNF
{
    using QuenorComboBoxLNF::QuenorComboBoxLNF;
    bool isHovered (const juce::ComboBox&) const override { return hovered; }
    bool hovered = false;
};

// The order here has to match comboSet() entry by entry, as the two lists are compared by
// position. A colour added to one needs its partner at the same place in the other.
std::vector<juce::uint32> coloursOf (const QuenorComboBoxLNF& look)
{
    std::vector<juce::uint32> argb;
    for (const auto& c : { look.menuOutlineColour, look.menuBackgroundColour, look.arrowColour, look.arrowHoverColour,
                           look.textColour, look.tickedItemTextColour, look.highlightedItemTextColour,
                           look.itemTextColour, look.tickedItemColour, look.highlightedItemColour })
        argb.push_back (c.getARGB());
    return argb;
}

// The text colour is the only one of the ten that differs between themes and variants, so it is
// the parameter and the rest are fixed.
std::vector<juce::uint32> comboSet (juce::uint32 text)
{
    return { 0x9950f8f1, 0xff1a1a1a, 0xff50f8f1, 0xff39b1ac, text,
             0xffffffff, 0xffffffff, 0xffffffff, 0x6650f8f1, 0x9950f8f1 };
}

// The box keeps only a pointer to the look, so the look must be declared before the fixture. The
// destructor detaches it, since a look may not be destroyed while a component still uses it.
struct ComboFixture
{
    explicit ComboFixture (juce::LookAndFeel& look, const juce::String& text, int width = 200, int height = 30)
    {
        box.addItem (text, 1);
        box.addItem ("Other", 2);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setLookAndFeel (&look);
        box.setSize (width, height);
    }

    ~ComboFixture() { box.setLookAndFeel (nullptr); }

    juce::ComboBox box;
};

juce::Image paintMenuItem (QuenorComboBoxLNF& look, juce::Rectangle<int> area, bool highlighted, bool ticked,
                           const juce::String& text, bool separator = false)
{
    // The image reaches 10 pixels past the item, so drawing that strays outside can be seen. It
    // also keeps the image valid for an empty item, which gives 10 x 10 pixels.
    juce::Image image (juce::Image::ARGB, area.getRight() + 10, area.getBottom() + 10, true);
    juce::Graphics g (image);
    look.drawPopupMenuItem (g, area, separator, true, highlighted, ticked, false, text, {}, nullptr, nullptr);
    return image;
}

struct SliderFixture
{
    SliderFixture (juce::LookAndFeel& look, int width, int height, double value)
        : slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
    {
        // The range has to come before the value: a new slider runs from 0 to 10 and would hold a
        // value of 50 at 10. With 0 to 100 the value reads as a percentage of the thumb's travel.
        slider.setRange (0.0, 100.0);
        slider.setValue (value, juce::dontSendNotification);
        slider.setLookAndFeel (&look);
        slider.setSize (width, height);
    }

    ~SliderFixture() { slider.setLookAndFeel (nullptr); }

    juce::Image paint() { return paintComponent (slider); }

    juce::Slider slider;
};

// A void theme leaves the property out altogether, which lets tests tell a missing theme from an
// unknown number.
juce::ValueTree treeWithTheme (const juce::var& theme)
{
    juce::ValueTree tree (StateKeys::root);
    if (! theme.isVoid())
        tree.setProperty (StateKeys::UITheme, theme, nullptr);
    return tree;
}
} // namespace

TEST_F (ComboSliderLooks, ComboColourSetsAndAlignment)
{
    const auto tree = treeWithTheme (1);

    QuenorComboBoxLNF base (tree);
    // The base look starts with ten fully transparent colours and gets its set only from
    // applyTheme().
    EXPECT_EQ (coloursOf (base), std::vector<juce::uint32> (10, 0u));
    EXPECT_FLOAT_EQ (base.fontSize, 12.0f);
    EXPECT_FALSE (base.textLeftAligned || base.textRightAligned);
    base.applyTheme (1);
    EXPECT_EQ (coloursOf (base), comboSet (0xffffffff));
    base.applyTheme (0);
    EXPECT_EQ (coloursOf (base), comboSet (0xffafafaf));
    // Theme 2 gives the same colours as theme 0; only theme 1 turns the text white.
    base.applyTheme (2);
    EXPECT_EQ (coloursOf (base), comboSet (0xffafafaf));

    QuenorComboBoxLeftLNF left (tree);
    QuenorComboBoxRightLNF right (tree);
    // Unlike the base, the aligned looks have their colours straight after construction. The text
    // is 0xffafafaf even though this tree carries theme 1.
    EXPECT_EQ (coloursOf (left), comboSet (0xffafafaf));
    EXPECT_TRUE (left.textLeftAligned && ! left.textRightAligned);
    EXPECT_TRUE (right.textRightAligned && ! right.textLeftAligned);

    QuenorComboBoxLeftSettingsLNF settings (tree);
    QuenorComboBoxCameraSelectorLNF camera (tree);
    EXPECT_TRUE (settings.textLeftAligned && camera.textLeftAligned);
    // These two variants keep one text colour in both themes, so switching must not bring back the
    // grey of the base look.
    for (const int theme : { 0, 1 })
    {
        settings.applyTheme (theme);
        camera.applyTheme (theme);
        EXPECT_EQ (coloursOf (settings), comboSet (0xffffffff));
        EXPECT_EQ (coloursOf (camera), comboSet (0xff50f8f1));
    }

    juce::ComboBox box;
    EXPECT_EQ (left.getComboBoxFont (box).getTypefacePtr(), getTypeface (TypefaceSlot::gothamRegular));
    left.fontSize = 15.0f;
    // The font is built from fontSize when asked for, so a size changed after construction still
    // takes effect.
    EXPECT_FLOAT_EQ (left.getPopupMenuFont().getHeight(), 15.0f);
}

TEST_F (ComboSliderLooks, LeftAlignedComboPlacesItsTextAndArrow)
{
    QuenorComboBoxLeftLNF look (treeWithTheme (0));
    ComboFixture combo (look, "Headphones");

    const auto font = getQuenorRegularFont (12.0f, 1);
    const int textWidth = (int) std::ceil (font.getStringWidthFloat ("Headphones"));

    // 200 x 30: x 13, width min(200 - 15 - 12 - 9, text width) + 5; the arrow starts 15 px after that width.
    const auto image = paintComponent (combo.box);
    EXPECT_EQ (look.textArea, juce::Rectangle<int> (13, 1, juce::jmin (164, textWidth) + 5, (int) font.getHeight()));

    // The arrow's start is derived from the look's own text width, so the test follows whatever
    // width the font measures on this machine.
    const int u = look.textArea.getWidth() + 15;
    const auto arrow = boundsOfColour (image, QuenorPalette::accent, 40);
    EXPECT_NEAR (arrow.getX(), u, 1);
    EXPECT_NEAR (arrow.getRight(), u + 12, 1);
    EXPECT_NEAR (arrow.getY(), 6, 1);
    EXPECT_NEAR (arrow.getBottom(), 15, 1);
    EXPECT_TRUE (look.arrowPath.isEmpty()); // built and cleared within the paint

    // The crop ends where the arrow begins, so the strongest pixel belongs to the text. Its alpha
    // is forced to full because thin strokes may not cover a whole pixel, and only the colour is
    // of interest.
    const auto text = image.getClippedImage ({ 13, 0, u - 13, 30 });
    EXPECT_COLOUR_NEAR (strongestPixel (text).withAlpha ((juce::uint8) 0xff), 0xffafafaf);

    // The worked numbers: a 40-px text gives (13, 1, 45, h) and an arrow from 60 to 72, top 6, apex 15.
    EXPECT_EQ (juce::jmin (164, 40) + 5 + 15, 60);

    // No box is drawn: nothing outside the text and the arrow.
    EXPECT_EQ (image.getPixelAt (150, 15).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
}

TEST_F (ComboSliderLooks, RightAlignedComboAndComboWithoutAlignment)
{
    QuenorComboBoxRightLNF right (treeWithTheme (0));
    ComboFixture combo (right, "Mic");
    juce::Label label ({}, "Mic");
    // Small, odd bounds that no layout would arrive at, so any move of the label would be noticed.
    label.setBounds (5, 5, 10, 10);
    right.positionComboBoxText (combo.box, label);

    const auto textWidth = std::ceil (getQuenorRegularFont (12.0f, 1).getStringWidthFloat ("Mic"));
    // A text 20 pixels wide would start at 200 - 20 = 180. One wider than 173 is held at 12 + 15 =
    // 27, which keeps the arrow's space on the left free. The width is 173 whatever the text.
    EXPECT_EQ (right.textArea.getX(), (int) juce::jmax (200.0f - textWidth, 12.0f + 15.0f));
    EXPECT_EQ (right.textArea.getWidth(), (int) (200.0f - 15.0f - 12.0f));
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 5, 10, 10)); // the label is not moved

    // With neither flag nothing is drawn at all.
    QuenorComboBoxLNF plain (treeWithTheme (0));
    // The colours are set on purpose: the blank picture below is then due to the missing alignment
    // and not to transparent colours.
    plain.applyTheme (0);
    ComboFixture unaligned (plain, "Headphones");
    EXPECT_EQ (countOpaquePixels (paintComponent (unaligned.box)), 0);
}

TEST_F (ComboSliderLooks, ComboColoursWhileHoveredAndDisabled)
{
    HoverableComboLNF look (treeWithTheme (0));
    look.applyTheme (0);
    look.textLeftAligned = true;
    ComboFixture combo (look, "Headphones");

    // Repaints at each call, so it picks up the state just changed. The arrow spans 12 pixels from
    // u and runs from 6 down to 15, so the point (u + 6, 8) lies on its centre line near the wide
    // top.
    const auto textAndArrow = [&combo, &look]
    {
        const auto image = paintComponent (combo.box);
        const int u = look.textArea.getWidth() + 15;
        return std::pair { strongestPixel (image.getClippedImage ({ 13, 0, u - 13, 30 })),
                           image.getPixelAt (u + 6, 8) };
    };

    auto [text, arrow] = textAndArrow();
    EXPECT_COLOUR_NEAR (text.withAlpha ((juce::uint8) 0xff), 0xffafafaf);
    EXPECT_COLOUR_NEAR (arrow, 0xff50f8f1);

    look.hovered = true;
    std::tie (text, arrow) = textAndArrow();
    // The hovered text is 16 steps darker per channel, 0xaf to 0x9f, and is not among the look's
    // ten colours. The arrow does have a hover colour of its own there.
    EXPECT_COLOUR_NEAR (text.withAlpha ((juce::uint8) 0xff), 0xff9f9f9f);
    EXPECT_COLOUR_NEAR (arrow, 0xff39b1ac);

    // Disabled wins over hovered: both at alpha 0x99.
    combo.box.setEnabled (false);
    // The hover flag is still on here. The arrow nevertheless shows the normal colour at alpha
    // 0x99 and not the hover colour, which proves which state wins.
    std::tie (text, arrow) = textAndArrow();
    EXPECT_LE (text.getAlpha(), 0x9a);
    EXPECT_COLOUR_NEAR (arrow, 0x9950f8f1);
}

TEST_F (ComboSliderLooks, PopUpMenuOfTheCombo)
{
    QuenorComboBoxLNF look (treeWithTheme (0));
    look.applyTheme (0);
    // The theme gives all three item texts the same white. Distinct colours are needed to see
    // which of them the look picks.
    look.tickedItemTextColour = juce::Colour (0xffff0000);
    look.highlightedItemTextColour = juce::Colour (0xff00ff00);
    look.itemTextColour = juce::Colour (0xff0000ff);

    // Background and a 1-px frame one pixel in.
    juce::Image menu (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (menu);
        look.drawPopupMenuBackground (g, 100, 60);
    }
    EXPECT_COLOUR_NEAR (menu.getPixelAt (0, 30), 0xff1a1a1a);
    // Worked out for red: alpha 0x99 is 0.6, so 0.6 x 80 + 0.4 x 26 = 58.4, which is 0x3a.
    EXPECT_COLOUR_NEAR (menu.getPixelAt (1, 30), 0xff3a9f9b); // 0x9950f8f1 over 0xff1a1a1a
    EXPECT_COLOUR_NEAR (menu.getPixelAt (50, 30), 0xff1a1a1a);

    // Highlighted and ticked: both fills, the ticked one last, and the ticked text colour.
    const juce::Rectangle<int> item (0, 0, 150, 24);
    struct Case
    {
        const char* name;
        bool highlighted, ticked;
        int fillAlpha;
        juce::uint32 text;
    };

    // With both fills, 0.4 of the background shows through the first and 0.6 of that through the
    // second. This leaves 0.24, so the alpha is 0.76 x 255 = 194.
    for (const auto& c :
         { Case { "plain", false, false, 0, 0xff0000ff }, Case { "highlighted", true, false, 0x99, 0xff00ff00 },
           Case { "ticked", false, true, 0x66, 0xffff0000 }, Case { "both", true, true, 194, 0xffff0000 } })
    {
        const auto image = paintMenuItem (look, item, c.highlighted, c.ticked, "Headset");
        EXPECT_NEAR (image.getPixelAt (3, 2).getAlpha(), c.fillAlpha, 2) << c.name;
        EXPECT_EQ (image.getPixelAt (1, 2).getAlpha(), 0) << c.name; // inset by 2 on each side
        const auto caption = image.getClippedImage ({ 7, 0, 100, 24 });
        // The alpha limit alone would not do: both fills together reach 194, just over 0xc0 (192).
        // The colour comparison is what singles out the caption's strokes.
        EXPECT_GE (
            countPixels (caption, [&c] (juce::Colour p)
                         { return p.getAlpha() > 0xc0 && near (p.withAlpha (1.0f), juce::Colour (c.text), 60); }),
            3)
            << c.name;
    }

    // A low item shrinks the face to fit (15 / 1.3 instead of 12); a tall one keeps it.
    const auto inkWidth = [&look] (int height)
    {
        look.highlightedItemColour = juce::Colours::transparentBlack;
        const auto image = paintMenuItem (look, { 0, 0, 400, height }, false, false, "MMMMMMMMMMMMMMMMMMMM");
        return boundsOfPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0x40; }).getWidth();
    };
    // The face is limited to the item's height divided by 1.3. At 15 pixels that is 11.54, below
    // the 12 of the look, while at 30 it would be 23 and the 12 stays. The ink widths must
    // therefore stand at about 0.96.
    EXPECT_NEAR ((float) inkWidth (15) / (float) inkWidth (30), (15.0f / 1.3f) / 12.0f, 0.03f);

    // A separator: a faint line half-way down, 5 px in from each side.
    look.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    const auto separator = paintMenuItem (look, { 0, 0, 100, 10 }, false, false, {}, true);
    const int lineY = juce::roundToInt (10.0f * 0.5f - 0.5f);
    EXPECT_EQ (boundsOfPixels (separator, [] (juce::Colour c) { return c.getAlpha() > 0; }),
               juce::Rectangle<int> (5, lineY, 90, 1));
    // White at alpha 0x4c (76) is about 0.3 of full strength.
    EXPECT_NEAR (separator.getPixelAt (50, lineY).getAlpha(), 0x4c, 1);

    // Narrow or empty items draw no text and do not fail.
    EXPECT_EQ (countOpaquePixels (paintMenuItem (look, { 0, 0, 14, 20 }, false, false, "Headset")), 0);
    // There is nothing to compare for an empty area; the check is that the call returns.
    paintMenuItem (look, { 0, 0, 0, 0 }, true, true, "Headset");
}

TEST_F (ComboSliderLooks, ComboMenuOpensUnderTheBoxInsetByTenPixels)
{
    QuenorComboBoxLeftLNF look (treeWithTheme (0));
    juce::Component parent;
    parent.setBounds (0, 0, 400, 300);
    ComboFixture combo (look, "Headphones");
    parent.addAndMakeVisible (combo.box);
    combo.box.setTopLeftPosition (30, 40);

    juce::Label label;
    label.setSize (50, 18);
    const auto options = look.getOptionsForComboBoxPopupMenu (combo.box, label);
    EXPECT_EQ (options.getTargetComponent(), &combo.box);
    // The box stands at x 30 and is 200 wide. An inset of 10 on each side gives x 40 and width
    // 180, while its top and height are taken over unchanged.
    EXPECT_EQ (options.getTargetScreenArea(), juce::Rectangle<int> (40, 40, 180, 30));
    EXPECT_EQ (options.getMinimumWidth(), 180);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    // The item height follows the label, 18 pixels here, and not the box's 30.
    EXPECT_EQ (options.getStandardItemHeight(), 18);
    EXPECT_EQ (options.getItemThatMustBeVisible(), 1);

    // A box narrower than 20 px gets an empty target width, not a negative one.
    combo.box.setSize (12, 30);
    // Without the lower limit the width would be 12 - 20 = -8.
    EXPECT_EQ (look.getOptionsForComboBoxPopupMenu (combo.box, label).getTargetScreenArea().getWidth(), 0);
}

TEST_F (ComboSliderLooks, LevelSliderTrackThumbAndValue)
{
    QuenorLevelSliderLNF look (treeWithTheme ({}));
    EXPECT_EQ (look.thumbColour.getARGB(), 0xff005266u);
    EXPECT_EQ (look.trackColour.getARGB(), 0xff50f8f1u);
    EXPECT_EQ (look.textColour.getARGB(), 0xffffffffu);

    juce::Slider probe;
    EXPECT_EQ (look.getSliderThumbRadius (probe), 17);

    // Without a value label the thumb carries no text, and nothing fails.
    SliderFixture slider (look, 300, 40, 50.0);
    auto image = slider.paint();
    // The thumb's centre travels between one radius from each end: 300 - 2 x 17 = 266 pixels, so
    // the value 50 puts it at 17 + 133 = 150.
    const float pos = 17.0f + 0.5f * 266.0f;
    EXPECT_COLOUR_NEAR (image.getPixelAt ((int) pos, 15), 0xff005266); // the thumb
    EXPECT_COLOUR_NEAR (image.getPixelAt (60, 16), 0xff50f8f1);        // the track
    EXPECT_COLOUR_NEAR (image.getPixelAt (5, 16), 0xff50f8f1);         // its cap on the left
    EXPECT_COLOUR_NEAR (image.getPixelAt (290, 16), 0xff50f8f1);       // and on the right
    EXPECT_EQ (image.getPixelAt (60, 25).getAlpha(), 0);

    // Disabled: the thumb darker by 1/1.75, the value text at alpha 63.
    juce::Label value ({}, "88");
    look.valueLabel = &value;
    // With thumb and track invisible, the strongest pixel can only come from the value text.
    look.thumbColour = look.trackColour = juce::Colours::transparentBlack;
    image = slider.paint();
    EXPECT_GT (strongestPixel (image).getAlpha(), 0xc0);

    slider.slider.setEnabled (false);
    image = slider.paint();
    EXPECT_NEAR (strongestPixel (image).getAlpha(), 63, 3);

    applyQuenorLevelSliderThemeColours (look, treeWithTheme (1));
    // Without the label no digits cover the middle of the thumb, where the next colour is read.
    look.valueLabel = nullptr;
    image = slider.paint();
    // The slider is still disabled, so the thumb's 0xff005266 is divided by 1.75: 82 becomes 46
    // (0x2e) and 102 becomes 58 (0x3a).
    EXPECT_COLOUR_NEAR (image.getPixelAt ((int) pos, 15), 0xff002e3a);

    // UITheme 2 leaves every colour as it is.
    look.thumbColour = juce::Colours::red;
    applyQuenorLevelSliderThemeColours (look, treeWithTheme (2));
    EXPECT_EQ (look.thumbColour, juce::Colours::red);
}

TEST_F (ComboSliderLooks, SettingsSliderFillsUpToTheThumb)
{
    QuenorSettingsLevelSliderLNF look (treeWithTheme (0));
    juce::Slider probe;
    EXPECT_EQ (look.getSliderThumbRadius (probe), 20);

    SliderFixture slider (look, 300, 40, 25.0);
    const auto image = slider.paint();
    const float pos = 20.0f + 0.25f * 260.0f; // 85

    EXPECT_COLOUR_NEAR (image.getPixelAt (50, 16), 0xff50f8f1);             // filled, left of the thumb
    EXPECT_COLOUR_NEAR (image.getPixelAt (200, 16), 0xff222222);            // the rest of the track
    EXPECT_COLOUR_NEAR (image.getPixelAt (8, 16), 0xff50f8f1);              // the left cap
    EXPECT_COLOUR_NEAR (image.getPixelAt (290, 16), 0xff222222);            // the right cap
    // At 69 the probe is 16 pixels left of the centre, within the radius of 20 but already past
    // the fill.
    EXPECT_COLOUR_NEAR (image.getPixelAt ((int) pos - 16, 17), 0xff50f8f1); // the thumb's outline, outside its fill
    EXPECT_COLOUR_NEAR (image.getPixelAt ((int) pos, 12), 0xff005266);      // its inside

    // Red stands for untouched: it must survive an unknown theme such as 7, whereas a tree without
    // any theme still gets the regular colours.
    for (auto& colour : { &look.thumbColour, &look.trackColour })
        *colour = juce::Colours::red;
    applyQuenorSettingsSliderThemeColours (look, treeWithTheme (7));
    EXPECT_EQ (look.trackColour, juce::Colours::red);
    applyQuenorSettingsSliderThemeColours (look, treeWithTheme ({}));
    EXPECT_EQ (look.trackColour.getARGB(), 0xff222222u);
}

TEST_F (ComboSliderLooks, DistanceAndSensitivitySlidersTicksAndCaptions)
{
    const auto tree = treeWithTheme (1);
    QuenorDistanceSliderLNF distance (tree);
    QuenorLambdaSliderLNF lambda (tree);
    applyQuenorDistanceSliderThemeColours (distance, tree);

    // The casts bring both looks to one pointer type, without which the loop's braced list could
    // not be deduced.
    for (QuenorSettingsLevelSliderLNF* look : { static_cast<QuenorSettingsLevelSliderLNF*> (&distance),
                                                static_cast<QuenorSettingsLevelSliderLNF*> (&lambda) })
    {
        // Only the ticks and captions show: thumb and track transparent.
        look->thumbColour = look->thumbOutlineColour = look->trackColour = look->filledTrackColour
            = juce::Colours::transparentBlack;
    }

    constexpr int width = 300, height = 50;
    // Row 16 is at the height of the track, which is transparent here, so a strong pixel in it is
    // a tick.
    const auto tickAt = [] (const juce::Image& image, int x) { return image.getPixelAt (x, 16).getAlpha() > 0xc0; };

    struct Case
    {
        double value;
        bool left, right;
    };

    // The tick at the end where the thumb stands is left out: the left one at 0, the right one at
    // 100. As the thumb is transparent, its absence shows that the look decides this from the
    // position and does not merely paint over it.
    for (const auto& c : { Case { 0.0, false, true }, Case { 50.0, true, true }, Case { 100.0, true, false } })
    {
        SliderFixture d (distance, width, height, c.value);
        const auto image = d.paint();
        EXPECT_EQ (tickAt (image, 4), c.left) << c.value;
        EXPECT_EQ (tickAt (image, width - 2), c.right) << c.value;
        EXPECT_TRUE (tickAt (image, width / 2)) << c.value;

        SliderFixture l (lambda, width, height, c.value);
        const auto lambdaImage = l.paint();
        EXPECT_EQ (tickAt (lambdaImage, 4), c.left) << c.value;
        // The sensitivity slider has its inner tick at 35 % of the width, x 105 of 300, where the
        // distance slider has its own at the middle, x 150.
        EXPECT_TRUE (tickAt (lambdaImage, (int) (width * 0.35f))) << c.value;
        EXPECT_FALSE (tickAt (lambdaImage, width / 2)) << c.value;
    }

    // The captions stand on the bottom, under the ends (and the sensitivity's middle).
    distance.labelFont = lambda.labelFont = getQuenorRegularFont (14.0f, 1);
    distance.leftText = lambda.leftText = "Near";
    distance.rightText = lambda.rightText = "Far";
    lambda.middleText = "Default";

    SliderFixture d (distance, width, height, 50.0);
    const auto image = d.paint();
    // The crops shift the coordinates: row 0 here is row 30 of the slider, and x 80 in the
    // right-hand crop is x 300, the slider's right edge.
    const auto bottomRow = image.getClippedImage ({ 0, 30, width, 20 });
    const auto left = boundsOfPixels (bottomRow.getClippedImage ({ 0, 0, 80, 20 }),
                                      [] (juce::Colour c) { return c.getAlpha() > 0x40; });
    const auto right = boundsOfPixels (bottomRow.getClippedImage ({ 220, 0, 80, 20 }),
                                       [] (juce::Colour c) { return c.getAlpha() > 0x40; });
    EXPECT_NEAR (left.getX(), 3, 2);
    EXPECT_NEAR (right.getRight(), 80, 2);
    EXPECT_GT (left.getBottom(), 14);

    SliderFixture l (lambda, width, height, 50.0);
    // Cuts out x 80 to 220, between the two areas searched for the end captions above, so the ink
    // counted belongs to the middle caption.
    const auto middle = l.paint().getClippedImage ({ 80, 30, 140, 20 });
    EXPECT_GT (countOpaquePixels (middle), 20);

    // Too narrow for captions: nothing drawn there and nothing fails.
    SliderFixture narrow (lambda, 40, 10, 0.0);
    narrow.paint();
}

} // namespace ambiro
