/*
 * Paints labels, editor outlines, scroll bars and a popup menu into transparent images through the
 * toolkit's text looks, then checks fonts, colours and the bounds of the inked pixels. The
 * painting helpers call a look and hand back an image, which the tests read pixel by pixel, so no
 * window is opened. Looks that depend on the language are made with a state tree, and a test
 * changes UILanguage in that tree to see the look follow. The last test applies the styling
 * functions to real editors and reads the resulting properties back.
 */
#include "core/StateKeys.h"
#include "core/Typefaces.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/TextLNF.h"

namespace ambiro
{
using namespace test;

namespace
{
using TE = juce::TextEditor;
using TextLooks = LooksTest;

// The look is attached only while the label is painted. Clearing it afterwards leaves the label
// without a pointer to a look it does not own.
juce::Image paintLabel (juce::Label& label, juce::LookAndFeel& look)
{
    label.setLookAndFeel (&look);
    auto image = paintComponent (label);
    label.setLookAndFeel (nullptr);
    return image;
}

// Calls the look's outline method directly instead of painting the editor, so background, text and
// caret add no pixels and anything found in the image is outline. The editor needs a size of at
// least 1 x 1, because a juce::Image cannot be empty.
juce::Image paintOutline (QuenorTextEditorLNF& look, TE& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    look.drawTextEditorOutline (g, editor.getWidth(), editor.getHeight(), editor);
    return image;
}

// The same 10 x 200 area is passed for both directions. A horizontal thumb from 30 to 80 therefore
// runs past the width of 10, and the 200 x 200 image leaves room for it. The mouse-down flag is
// false throughout, so only hovering can be varied.
juce::Image paintScrollbar (juce::LookAndFeel& look, bool vertical, int thumbStart, int thumbSize, bool over = false)
{
    juce::ScrollBar bar (vertical);
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);
    look.drawScrollbar (g, bar, 0, 0, 10, 200, vertical, thumbStart, thumbSize, over, false);
    return image;
}
} // namespace

TEST_F (TextLooks, LabelLooksPickFaceSizeAndColourAndFollowTheLanguage)
{
    // The looks in the table are made with this tree. A ValueTree is a handle to shared data, so
    // the changes made in the loop below reach looks that already exist.
    juce::ValueTree tree (StateKeys::root);
    juce::Label label;

    struct Case
    {
        const char* name;
        juce::LookAndFeel* look;
        TypefaceSlot latin, japanese;
        float height;
        juce::uint32 colour;
    };

    // Four Latin faces map to two Japanese ones: regular, medium and tag line share
    // titilliumRegular, and bold takes titilliumSemiBold. Heights and colours stay the same in
    // both languages.
    const Case cases[] {
        { "regular 9", getQuenorTextLNFReg9 (tree), TypefaceSlot::gothamRegular, TypefaceSlot::titilliumRegular, 9,
          0xffffffff },
        { "regular 14", getQuenorTextLNFReg14 (tree), TypefaceSlot::gothamRegular, TypefaceSlot::titilliumRegular, 14,
          0xffffffff },
        { "regular 14 grey", getQuenorTextLNFReg14grey (tree), TypefaceSlot::gothamRegular,
          TypefaceSlot::titilliumRegular, 14, 0xffafafaf },
        { "regular 14 accent", getQuenorTextLNFReg14blue (tree), TypefaceSlot::gothamRegular,
          TypefaceSlot::titilliumRegular, 14, 0xff50f8f1 },
        { "regular 16", getQuenorTextLNFReg16 (tree), TypefaceSlot::gothamRegular, TypefaceSlot::titilliumRegular, 16,
          0xffffffff },
        { "regular 20", getQuenorTextLNFReg20 (tree), TypefaceSlot::gothamRegular, TypefaceSlot::titilliumRegular, 20,
          0xffffffff },
        { "medium 16", getQuenorTextLNFMed16 (tree), TypefaceSlot::gothamMedium, TypefaceSlot::titilliumRegular, 16,
          0xffffffff },
        { "medium 26", getQuenorTextLNFMed26 (tree), TypefaceSlot::gothamMedium, TypefaceSlot::titilliumRegular, 26,
          0xffffffff },
        { "bold 18", getQuenorTextLNFBold18 (tree), TypefaceSlot::gothamBold, TypefaceSlot::titilliumSemiBold, 18,
          0xffffffff },
        { "bold 28", getQuenorTextLNFBold28 (tree), TypefaceSlot::gothamBold, TypefaceSlot::titilliumSemiBold, 28,
          0xffffffff },
        { "tag line", getQuenorTextLNFTagLine (tree), TypefaceSlot::fjallaOne, TypefaceSlot::titilliumRegular, 42,
          0xff50f8f1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // UILanguage absent, then Japanese, then another value: read at each call.
        for (const auto& [language, slot] :
             { std::pair { juce::var(), c.latin }, std::pair { juce::var (2), c.japanese },
               std::pair { juce::var (3), c.latin } })
        {
            // A void var stands for the absent property. It has to be removed, since a property
            // set to void would still exist in the tree.
            if (language.isVoid())
                tree.removeProperty (StateKeys::UILanguage, nullptr);
            else
                tree.setProperty (StateKeys::UILanguage, language, nullptr);

            const auto font = c.look->getLabelFont (label);
            // Compared by pointer, so the font must hold the very typeface object that getTypeface
            // returns, not merely one with the same name.
            EXPECT_EQ (font.getTypefacePtr(), getTypeface (slot));
            EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        }

        // The text shows in the look's colour whatever the view gave the label,
        // and the label keeps its own colour: drawing changes no component.
        juce::Label coloured ({}, "Headphones");
        // Red occurs in none of the cases, so a label drawn in its own colour fails the comparison
        // below.
        coloured.setColour (juce::Label::textColourId, juce::Colours::red);
        // A height of 50 leaves room for the tallest case, the tag line at 42.
        coloured.setSize (200, 50);
        const auto image = paintLabel (coloured, *c.look);
        const auto ink = strongestPixel (image);
        // Thin strokes, as at height 9, may cover no pixel completely. The strongest pixel need
        // only be mostly opaque, and its alpha is then set to full so that just the colour is
        // compared.
        EXPECT_GT (ink.getAlpha(), 0xc0);
        EXPECT_COLOUR_NEAR (ink.withAlpha ((juce::uint8) 0xff), c.colour);
        EXPECT_EQ (coloured.findColour (juce::Label::textColourId), juce::Colours::red);
    }
}

TEST_F (TextLooks, EditorOutlineFollowsTheEditorsColoursAndState)
{
    auto& look = *getQuenorTextEditorLNF (juce::ValueTree (StateKeys::root));
    TE editor;
    editor.setSize (100, 30);
    editor.setColour (TE::outlineColourId, juce::Colour (0xff112233));
    // Differs from the plain outline colour, so using the focused colour for an editor without
    // focus would show.
    editor.setColour (TE::focusedOutlineColourId, juce::Colour (0xff445566));

    // Unfocused: the plain outline, 2 px on a rounded rectangle inset by half a pixel.
    auto image = paintOutline (look, editor);
    // A 2 px line centred on y = 0.5 reaches from -0.5 to 1.5, so row 0 is fully covered and shows
    // the exact colour.
    EXPECT_COLOUR_NEAR (image.getPixelAt (50, 0), 0xff112233);
    EXPECT_EQ (image.getPixelAt (50, 15).getAlpha(), 0);

    // Disabled, or in a disabled parent: no outline (inside an alert window: see the window tests).
    editor.setEnabled (false);
    EXPECT_EQ (countOpaquePixels (paintOutline (look, editor)), 0);
    editor.setEnabled (true);

    juce::Component parent;
    // The editor's own flag is enabled again by now. Component::isEnabled also asks the parents,
    // so the disabled state comes from the parent alone.
    parent.addChildComponent (editor);
    parent.setEnabled (false);
    EXPECT_EQ (countOpaquePixels (paintOutline (look, editor)), 0);
    parent.removeChildComponent (&editor);

    // An empty editor draws nothing and does not fail.
    TE empty;
    // An image cannot have zero size, so the empty and negative sizes are passed as arguments
    // while the target is a single pixel at the origin, where a stray mark would land.
    juce::Image tiny (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (tiny);
    look.drawTextEditorOutline (g, 0, 0, empty);
    look.drawTextEditorOutline (g, -5, -5, empty);
    EXPECT_EQ (countOpaquePixels (tiny), 0);
}

TEST_F (TextLooks, EditorScrollBarAndMenu)
{
    auto& look = *getQuenorTextEditorLNF (juce::ValueTree (StateKeys::root));

    // The thumb only, inset by a pixel, accent; lighter while hovered.
    auto image = paintScrollbar (look, true, 20, 40);
    // The thumb covers x 0 to 10 and y 20 to 60. One pixel off each side leaves x 1 to 9 and y 21
    // to 59, which is 8 x 38. The alpha threshold leaves out faint edge pixels.
    EXPECT_EQ (boundsOfPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0x80; }),
               juce::Rectangle<int> (1, 21, 8, 38));
    EXPECT_COLOUR_NEAR (image.getPixelAt (5, 40), 0xff50f8f1);
    // Each channel moves a fifth of the way to white: red goes from 0x50 = 80 to 80 + 175 / 5 =
    // 115 = 0x73.
    EXPECT_COLOUR_NEAR (paintScrollbar (look, true, 20, 40, true).getPixelAt (5, 40), 0xff73f9f3);

    // A thumb two pixels long fills nothing.
    EXPECT_EQ (countOpaquePixels (paintScrollbar (look, true, 20, 2)), 0);
    // With a pixel off each end, a thumb from 20 to 22 shrinks to 21 to 21 and has no length left,
    // in this direction as in the vertical one.
    EXPECT_EQ (countOpaquePixels (paintScrollbar (look, false, 20, 2)), 0);

    // The right-click menu: grey1A, 2-px accent border, accent highlight, white text.
    juce::Image menu (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (menu);
        look.drawPopupMenuBackground (g, 100, 60);
    }
    EXPECT_COLOUR_NEAR (menu.getPixelAt (50, 30), 0xff1a1a1a);
    // Row 1 is the inner row of the border, so a border only one pixel thick would show the grey
    // background here.
    EXPECT_COLOUR_NEAR (menu.getPixelAt (50, 1), 0xff50f8f1);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), QuenorPalette::accent);
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId), QuenorPalette::white);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 22.0f);

    // Theme 7 leaves the colours and enters them again unchanged; 0 and 1 restore them.
    look.menuTextColour = juce::Colours::red;
    look.applyTheme (7);
    EXPECT_EQ (look.menuTextColour, juce::Colours::red);
    // The member was changed directly, without touching the look's colour table. Finding red under
    // the colour ID proves that applyTheme copied the member into the table.
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId), juce::Colours::red);
    look.applyTheme (0);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), QuenorPalette::white);
}

TEST_F (TextLooks, ThinScrollBarDrawsOnlyAlongTheThumb)
{
    QuenorScrollBarLNF look (0.0f);
    EXPECT_EQ (look.getDefaultScrollbarWidth(), 5);
    // The argument is added to a base width of 5 and the fraction is dropped: 5 + 4.7 = 9.7 gives
    // 9, not 10.
    EXPECT_EQ (QuenorScrollBarLNF (4.7f).getDefaultScrollbarWidth(), 9);

    const auto vertical = paintScrollbar (look, true, 30, 50);
    // Every pixel with any alpha counts here, so a faint track beside the thumb would widen the
    // bounds. The thumb keeps its full length from 30 to 80, without the end inset of the editor's
    // bar.
    EXPECT_EQ (boundsOfPixels (vertical, [] (juce::Colour c) { return c.getAlpha() > 0; }),
               juce::Rectangle<int> (3, 30, 3, 50));
    EXPECT_COLOUR_NEAR (vertical.getPixelAt (4, 55), 0xff50f8f1);
    // Unlike the editor's scroll bar, this one looks the same while hovered.
    EXPECT_EQ (paintScrollbar (look, true, 30, 50, true).getPixelAt (4, 55), vertical.getPixelAt (4, 55));

    const auto horizontal = paintScrollbar (look, false, 30, 50);
    EXPECT_EQ (boundsOfPixels (horizontal, [] (juce::Colour c) { return c.getAlpha() > 0; }),
               juce::Rectangle<int> (30, 2, 50, 3));
}

TEST_F (TextLooks, StylingOperationsDressEditors)
{
    juce::ValueTree tree (StateKeys::root);
    // Japanese is set for the whole test, so a Latin face below can only come from a style that
    // ignores the language.
    tree.setProperty (StateKeys::UILanguage, 2, nullptr);

    // The search field keeps the Latin face whatever the language.
    TE search;
    // Set beforehand so that the check for an editable field proves the styling function cleared
    // it.
    search.setReadOnly (true);
    styleQuenorSearchEditor (search, 40, tree);
    EXPECT_EQ (search.getFont().getTypefacePtr(), getTypeface (TypefaceSlot::gothamRegular));
    EXPECT_FLOAT_EQ (search.getFont().getHeight(), 16.0f);
    EXPECT_FALSE (search.isReadOnly());
    EXPECT_EQ (search.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (search.findColour (TE::backgroundColourId), QuenorPalette::grey22);
    EXPECT_EQ (search.findColour (juce::CaretComponent::caretColourId), QuenorPalette::white);

    // The border is 3 x (value / the height of the editor's text), in whole steps, whatever
    // the editor's own size (an editor of no size still has a line's height of text).
    for (const auto& [width, height, value] : { std::tuple { 0, 0, 40 }, std::tuple { 200, 40, 40 },
                                                std::tuple { 200, 40, 7 }, std::tuple { 200, 40, 100 } })
    {
        search.setSize (width, height);
        const int textHeight = search.getTextHeight(); // as the operation finds it
        // Stops the test before the height is used as a divisor.
        ASSERT_GT (textHeight, 0);
        styleQuenorSearchEditor (search, value, tree);
        // The integer division comes first, so the border grows in steps of 3. If the text height
        // were 16, a value of 40 would give 3 * 2 = 6, a value of 7 would give 0 and 100 would
        // give 3 * 6 = 18.
        EXPECT_EQ (search.getBorder(), juce::BorderSize<int> (3 * (value / textHeight))) << width << " " << value;
    }

    // Editors made invisible except for their text.
    TE entry, accent, white;
    styleQuenorCentredEntryEditor (entry, tree);
    styleQuenorCentredAccentEditor (accent, tree);
    styleQuenorCentredWhiteEditor (white);
    for (auto* editor : { &entry, &accent, &white })
    {
        for (const auto id :
             { TE::backgroundColourId, TE::outlineColourId, TE::focusedOutlineColourId, TE::shadowColourId })
            EXPECT_EQ (editor->findColour (id), QuenorPalette::transparentWhite);
        EXPECT_EQ (editor->getJustificationType(), juce::Justification (juce::Justification::centred));
    }
    // The entry style hides the selection highlight as well; this is not asked of the other two.
    EXPECT_EQ (entry.findColour (TE::highlightColourId), QuenorPalette::transparentWhite);
    EXPECT_EQ (accent.findColour (TE::textColourId), QuenorPalette::accent);
    EXPECT_EQ (white.findColour (TE::textColourId), QuenorPalette::white);

    // Information text: read-only, word-wrapped, transparent to the mouse, its text in the Japanese face.
    TE info;
    info.setText ("Existing text");
    styleQuenorInfoEditor16 (info, tree);
    EXPECT_TRUE (info.isReadOnly());
    EXPECT_TRUE (info.isMultiLine());
    // Both start as true, so false can only have been written by the call below.
    bool clicks = true, childClicks = true;
    info.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_EQ (info.getFont().getTypefacePtr(), getTypeface (TypefaceSlot::titilliumRegular));

    // The multi-line styles recolour the text already there; the others only what is typed next.
    TE multi, headline;
    multi.setText ("Old");
    styleQuenorMultilineEditor14 (multi, tree);
    EXPECT_EQ (multi.findColour (juce::CaretComponent::caretColourId), QuenorPalette::accent);
    EXPECT_EQ (multi.findColour (TE::textColourId), QuenorPalette::white);
    EXPECT_EQ (multi.getJustificationType(), juce::Justification (juce::Justification::left));
    styleQuenorHeadlineEditorBold16 (headline, tree);
    EXPECT_EQ (headline.findColour (TE::textColourId), QuenorPalette::accent);
    // Bold in Japanese means the semi-bold face, as in the label looks.
    EXPECT_EQ (headline.getFont().getTypefacePtr(), getTypeface (TypefaceSlot::titilliumSemiBold));

    TE outlined;
    // Both outline colours become the accent, so gaining or losing focus does not change the
    // frame.
    applyQuenorTextEditorOutlineColours (outlined, tree);
    EXPECT_EQ (outlined.findColour (TE::outlineColourId), QuenorPalette::accent);
    EXPECT_EQ (outlined.findColour (TE::focusedOutlineColourId), QuenorPalette::accent);
}

} // namespace ambiro
