/*
 * Draws a combo box as bare text with a triangle, and its pop-up menu, from a set of colours held
 * in the look itself. A constructor picks the role and side, and applyTheme copies that role's row
 * of colours into the members that the drawing calls read. Each paint of a box measures its text
 * into textArea first, and the triangle and the text are then placed from that area. Since the
 * area belongs to the look and not to a box, it holds only for the box being painted.
 */
#include "ui/toolkit/ComboBoxLNF.h"

#include "ui/toolkit/LookDrawing.h"
#include "ui/toolkit/QuenorColourScheme.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"

#include <cmath>

namespace ambiro
{
namespace
{
// Combo texts keep the Latin design's faces in every language.
constexpr int fixedLanguage = 1;
} // namespace

QuenorComboBoxLNF::QuenorComboBoxLNF (const juce::ValueTree& t) : tree (t)
{
    // Every colour starts transparent; the class or its view sets them.
    for (auto* colour : { &menuOutlineColour, &menuBackgroundColour, &arrowColour, &arrowHoverColour, &textColour,
                          &tickedItemTextColour, &highlightedItemTextColour, &itemTextColour, &tickedItemColour,
                          &highlightedItemColour })
        *colour = QuenorPalette::transparentBlack;
}

void QuenorComboBoxLNF::setColourSet (ComboRole role, int theme)
{
    // A theme with no row leaves the previous colours whole, so a look never ends up with a mix of
    // two sets.
    const auto* row = findComboColours (role, theme);
    if (row == nullptr)
        return;

    menuOutlineColour = row->menuOutline;
    menuBackgroundColour = row->menuBackground;
    arrowColour = row->arrow;
    arrowHoverColour = row->arrowHover;
    textColour = row->text;
    // The three item text colours start alike here; they stay separate members, so a view can
    // change one of them after the theme is applied, until the next theme overwrites it.
    tickedItemTextColour = highlightedItemTextColour = itemTextColour = row->itemText;
    tickedItemColour = row->tickedItem;
    highlightedItemColour = row->highlightedItem;
}

void QuenorComboBoxLNF::applyTheme (int theme)
{
    setColourSet (role, theme);
}

juce::Font QuenorComboBoxLNF::getComboBoxFont (juce::ComboBox&)
{
    return getQuenorRegularFont (fontSize, fixedLanguage);
}

juce::Font QuenorComboBoxLNF::getPopupMenuFont()
{
    return getQuenorRegularFont (fontSize, fixedLanguage);
}

void QuenorComboBoxLNF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label keeps its place: the box draws the chosen text itself.
    placeText (box, label.getText());
}

// Measures the text to set textArea. With neither side flag only the top and height change, so the
// width stays as it was, zero at first, and the empty area keeps drawComboBox from drawing text.
void QuenorComboBoxLNF::placeText (const juce::ComboBox& box, const juce::String& text)
{
    const auto font = getQuenorRegularFont (fontSize, fixedLanguage);
    const auto boxWidth = (float) box.getWidth();
    const auto arrowSide = (float) box.getHeight() / 2.5f;

    textArea.setY (1);
    textArea.setHeight ((int) font.getHeight());

    if (! textLeftAligned && ! textRightAligned)
        return;

    const auto textWidth = std::ceil (font.getStringWidthFloat (text));

    if (textLeftAligned)
    {
        textArea.setX (13);
        // Keeps room for the triangle beside the text. In a box 200 by 30 the triangle is 12 wide
        // and the limit is 200 - 15 - 12 - 9 = 164: a text of 80 gets 85, one of 300 gets 169 and
        // ends in an ellipsis.
        textArea.setWidth ((int) (juce::jmin (boxWidth - 15.0f - arrowSide - 9.0f, textWidth) + 5.0f));
    }
    else
    {
        // The text starts as far right as it fits, but never so far left that the triangle has no
        // room: in a box 200 by 30 a text of 80 starts at 120, and one of 300 at 27.
        textArea.setX ((int) juce::jmax (boxWidth - textWidth, arrowSide + 15.0f));
        textArea.setWidth ((int) (boxWidth - 15.0f - arrowSide));
    }
}

void QuenorComboBoxLNF::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    if (box.getWidth() <= 0 || box.getHeight() <= 0)
        return;

    // Measured again at each paint, because the text can change without a new layout and another
    // box with the same look may have left its own area here.
    placeText (box, box.getText());

    auto arrow = arrowColour;
    auto colour = textColour;

    // Disabled is tested first, so a disabled box shows no hover colours under the mouse.
    if (! box.isEnabled())
    {
        arrow = QuenorPalette::pressedVariant (arrowColour);
        colour = QuenorPalette::pressedVariant (textColour);
    }
    else if (isHovered (box))
    {
        arrow = arrowHoverColour;
        colour = textColour.darker (0.1f);
    }

    if (textLeftAligned || textRightAligned)
    {
        const auto b = (float) box.getHeight() / 2.5f;
        const auto top = (float) textArea.getY() + 5.0f;
        // The triangle follows the text, not the box's edge. With a box height of 30 and a
        // left-aligned area 85 wide, the area ends at 98 and the triangle spans 100 to 112, its
        // tip at 106. On the right-aligned side it starts 15 before the text.
        const auto u = textLeftAligned ? (float) textArea.getWidth() + 15.0f : (float) textArea.getX() - 15.0f;

        arrowPath.addTriangle (u, top, u + b, top, u + b / 2.0f, top + b - 3.0f);
        g.setColour (arrow);
        g.fillPath (arrowPath);
        g.setColour (arrowHoverColour);
        g.strokePath (arrowPath,
                      juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        // The path is a member, so without this each paint would add one more triangle to those of
        // earlier paints.
        arrowPath.clear();
    }

    if (! textArea.isEmpty())
    {
        g.setFont (getQuenorRegularFont (fontSize, fixedLanguage));
        g.setColour (colour);
        g.drawText (box.getText(), textArea.toFloat(), juce::Justification::left, true);
    }
}

void QuenorComboBoxLNF::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    // The framework's drawing, at full alpha.
    const auto font = label.getLookAndFeel().getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    if (area.isEmpty())
        return;

    // This colour comes from the look's own colour table, not from the textColour member, so
    // applyTheme does not change it.
    g.setColour (findColour (juce::ComboBox::textColourId).withAlpha (1.0f));
    g.setFont (font);
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

juce::PopupMenu::Options QuenorComboBoxLNF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    const auto screen = box.getScreenBounds();
    const juce::Rectangle<int> target (screen.getX() + 10, screen.getY(), juce::jmax (0, screen.getWidth() - 20),
                                       screen.getHeight());

    // The order matters: setting the target component also sets the target area to its full
    // bounds, so the inset area has to come last. A box 200 wide at x 100 gives a target from 110
    // to 290 and a menu at least 180 wide.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (box.getWidth() - 20)
        .withMaximumNumColumns (1)
        .withStandardItemHeight (label.getHeight())
        .withTargetScreenArea (target);
}

void QuenorComboBoxLNF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;

    g.fillAll (menuBackgroundColour);

    const auto frame = LookDrawing::nonNegative (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f);

    if (! frame.isEmpty())
    {
        g.setColour (menuOutlineColour);
        g.drawRect (frame, 1.0f);
    }
}

void QuenorComboBoxLNF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool,
                                           bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                           const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        auto line = area.withTrimmedLeft (5).withTrimmedRight (5);
        // Centres the one-pixel line: in a row 9 high, 4 pixels are left above it and 4 below.
        line.removeFromTop (juce::roundToInt ((float) line.getHeight() * 0.5f - 0.5f));
        // The cast picks the overload that takes alpha from 0 to 255; 0x4c is about 30 %.
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
        g.fillRect (line.removeFromTop (1));
        return;
    }

    const auto colour = isTicked ? tickedItemTextColour : isHighlighted ? highlightedItemTextColour : itemTextColour;
    const juce::Rectangle<int> inner (area.getX() + 2, area.getY(), juce::jmax (0, area.getWidth() - 4),
                                      juce::jmax (0, area.getHeight()));

    if (isHighlighted && ! inner.isEmpty())
    {
        g.setColour (highlightedItemColour);
        g.fillRect (inner);
    }

    // A row both ticked and highlighted gets both fills, the ticked one on top, and its text takes
    // the ticked colour as well.
    if (isTicked && ! inner.isEmpty())
    {
        g.setColour (tickedItemColour);
        g.fillRect (inner);
    }

    auto font = getQuenorRegularFont (fontSize, fixedLanguage);
    // Low rows shrink the font to fit: a row 13 high allows a font height of 10.
    const auto maxHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxHeight)
        font.setHeight (maxHeight);

    const int textWidth = inner.getWidth() < 11 ? 0 : inner.getWidth() - 10;

    if (textWidth <= 0 || area.getHeight() <= 0)
        return;

    g.setFont (font);
    g.setColour (colour);
    // One line only; the scale of 0 asks the framework for its default limit on squeezing text,
    // not for unlimited squeezing.
    g.drawFittedText (text, area.getX() + 7, area.getY(), textWidth, area.getHeight(), juce::Justification::centredLeft,
                      1, 0.0f);
}

//==============================================================================
QuenorComboBoxLeftLNF::QuenorComboBoxLeftLNF (const juce::ValueTree& t) : QuenorComboBoxLNF (t)
{
    applyTheme (0);
    textLeftAligned = true;
}

QuenorComboBoxRightLNF::QuenorComboBoxRightLNF (const juce::ValueTree& t) : QuenorComboBoxLNF (t)
{
    applyTheme (0);
    textRightAligned = true;
}

QuenorComboBoxLeftSettingsLNF::QuenorComboBoxLeftSettingsLNF (const juce::ValueTree& t) : QuenorComboBoxLNF (t)
{
    // The role has to be set before applyTheme, which reads it; the other way round the box would
    // start in the home colours.
    role = ComboRole::settings;
    applyTheme (0);
    textLeftAligned = true;
}

QuenorComboBoxCameraSelectorLNF::QuenorComboBoxCameraSelectorLNF (const juce::ValueTree& t) : QuenorComboBoxLNF (t)
{
    role = ComboRole::camera;
    applyTheme (0);
    textLeftAligned = true;
}

} // namespace ambiro
