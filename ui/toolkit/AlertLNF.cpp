/*
 * Draws alert windows, tooltips, "!" badges and a few small buttons by overriding the framework's
 * look-and-feel hooks. A theme number goes through findAlertColours to a row of colours, which is
 * copied into public members; the draw methods read those members, or the framework's colour table
 * once enterScheme has refilled it. Box geometry is derived afresh from the component's size at
 * each draw, so nothing has to be told about a resize. The alert look hands its button backgrounds
 * to the push-button looks and shares its text and frame drawing with the shortcut editor's
 * variant. The functions at the end return shared instances that callers must not delete.
 */
#include "ui/toolkit/AlertLNF.h"

#include "core/StateKeys.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorColourScheme.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"

namespace ambiro
{
namespace
{
// Alerts keep the Latin design's faces in every language (they draw Japanese too).
constexpr int fixedLanguage = 1;

using Scheme = juce::LookAndFeel_V4::ColourScheme;

/** A tooltip's text in the bold face at 13 (one that also draws Japanese), centred, lines balanced within 400 px. */
juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour)
{
    // getTooltipBounds and drawTooltip both come through here, so the box is sized from the same
    // line breaks that are drawn. The colour does not affect the size, which is why the measuring
    // call can pass any.
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centred);
    attributed.append (text, getQuenorBoldFont (13.0f, fixedLanguage), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, 400.0f);
    return layout;
}

// Runs in the constructor's initialiser list, so it may not depend on any member of the look.
Scheme makeAlertScheme()
{
    auto scheme = juce::LookAndFeel_V4::getDarkColourScheme();
    scheme.setUIColour (Scheme::defaultFill, QuenorPalette::white);
    return scheme;
}
} // namespace

//==============================================================================
QuenorAlertWindowLNF::QuenorAlertWindowLNF()
    : textColour (QuenorPalette::white), frameColour (QuenorPalette::accent), scheme (makeAlertScheme())
{
    // The base constructor has filled the colour table from its own scheme; this replaces those
    // entries with ours.
    enterScheme();
}

QuenorAlertWindowLNF::~QuenorAlertWindowLNF() = default;

// The order matters: setColourScheme refills the whole colour table, the alert text entry
// included, so the text colour has to be set after it or it would be lost.
void QuenorAlertWindowLNF::enterScheme()
{
    setColourScheme (scheme);
    setColour (juce::AlertWindow::textColourId, textColour);
}

void QuenorAlertWindowLNF::applyTheme (int theme)
{
    // An unknown theme has no row, and returning here leaves scheme, members and colour table as
    // they were.
    const auto* row = findAlertColours (theme);
    if (row == nullptr)
        return;

    // A light switch sets the scheme's fill, a dark one its text; each keeps the other entry as it was.
    if (theme == 1)
        scheme.setUIColour (Scheme::defaultText, row->text);
    else
        scheme.setUIColour (Scheme::defaultFill, row->fill);

    // drawTextAndFrame reads frameColour directly, but the text colour and the edited scheme take
    // effect only through enterScheme, because the framework works from its own copy of the
    // scheme. Assign all of them before that call.
    textColour = row->text;
    frameColour = row->frame;
    enterScheme();
}

void QuenorAlertWindowLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The name needs only to contain the marker, so a longer name that includes it also gets the
    // primary pill.
    if (button.getName().contains (StateDefaults::primaryButtonName))
    {
        // The family's drawing never reads the tree: an empty one serves if nothing made the look yet.
        getQuenorPrimaryButtonLNF (juce::ValueTree())
            ->drawButtonBackground (g, button, colour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        // Without this return the tertiary pill would be painted over the primary one.
        return;
    }

    // Made at the first secondary button and then kept, so later draws reuse the same look. This
    // object owns it, unlike the shared primary look above.
    if (secondaryButtons == nullptr)
        secondaryButtons = std::make_unique<QuenorTertiaryButtonLNF> (juce::ValueTree());

    secondaryButtons->drawButtonBackground (g, button, colour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

juce::Font QuenorAlertWindowLNF::getTextButtonFont (juce::TextButton&, int)
{
    // The button height is ignored. LinkAlertWindow asks for this font to measure its link, and
    // drawButtonText draws with the same face and size, so change them together.
    return getQuenorBoldFont (12.0f, fixedLanguage);
}

void QuenorAlertWindowLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Disabled captions keep 63/255, about a quarter, of full opacity. The cast selects the 8-bit
    // overload of withAlpha; a plain int would be ambiguous between that and the 0 to 1 float one.
    const auto colour = button.isEnabled() ? QuenorPalette::white : QuenorPalette::white.withAlpha ((juce::uint8) 0x3f);
    LookDrawing::drawButtonCaption (g, button, getQuenorBoldFont (12.0f, fixedLanguage), colour, 4);
}

void QuenorAlertWindowLNF::drawTextAndFrame (juce::Graphics& g, const juce::AlertWindow& alert,
                                             juce::TextLayout& textLayout) const
{
    const auto w = (float) alert.getWidth();
    const auto h = (float) alert.getHeight();

    {
        // The saved state ends with this block and restores the clip. The frame lies just outside
        // the clip, so it would vanish if it were stroked before the restore.
        const juce::Graphics::ScopedSaveState saved (g);
        const auto clip = LookDrawing::nonNegative (3.0f, 3.0f, w - 6.0f, h - 6.0f).toNearestInt();
        g.reduceClipRegion (clip);

        // Leaves room at the top and for the buttons below: a window 200 px high gives 194 - 52 =
        // 142 px of text area, from y = 30 to y = 172. A layout taller than that is cut by the
        // clip, not by this rectangle.
        const auto text = LookDrawing::nonNegative (3.0f, 30.0f, w - 6.0f, juce::jmax (h - 6.0f, 0.0f) - 52.0f);

        // A window too small to hold text still gets its frame.
        if (! clip.isEmpty() && ! text.isEmpty())
            textLayout.draw (g, text);
    }

    // A hairline centred on the half pixel, so that it lies crisply on the third pixel row and column.
    LookDrawing::strokeRounded (g, LookDrawing::nonNegative (2.5f, 2.5f, w - 5.0f, h - 5.0f), 0.0f, frameColour, 1.0f);
}

// The text area offered by the framework is ignored; drawTextAndFrame derives its own from the
// window's size. Fill, picture, then text and frame must keep this order, since each step paints
// over the one before.
void QuenorAlertWindowLNF::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                         juce::TextLayout& textLayout)
{
    if (alert.getWidth() <= 0 || alert.getHeight() <= 0)
        return;

    // An alert window is opaque: every pixel is painted, also where the picture is missing or ends.
    g.setColour (QuenorPalette::grey1A);
    g.fillRect (alert.getLocalBounds());

    // The skin may have swapped or freed its picture since the last draw: ask again.
    if (const auto* background = LookDrawing::fetch (backgroundSource))
        background->draw (g, 1.0f);

    drawTextAndFrame (g, alert, textLayout);
}

int QuenorAlertWindowLNF::getAlertWindowButtonHeight()
{
    return 32;
}

juce::Font QuenorAlertWindowLNF::getAlertWindowTitleFont()
{
    return getQuenorBoldFont (20.0f, fixedLanguage);
}

juce::Font QuenorAlertWindowLNF::getAlertWindowMessageFont()
{
    return getQuenorRegularFont (14.0f, fixedLanguage);
}

juce::Font QuenorAlertWindowLNF::getAlertWindowFont()
{
    return getQuenorRegularFont (14.0f, fixedLanguage);
}

// Places the tip on the side of the pointer that faces the middle of the parent area, then moves
// it inside that area if it still sticks out.
juce::Rectangle<int> QuenorAlertWindowLNF::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                             juce::Rectangle<int> parentArea)
{
    // The framework's placement, with the size of the text as drawTooltip lays it out.
    const auto layout = layoutTooltip (tipText, juce::Colours::black);
    // The text is centred, so the extra 14 px become about 7 on each side and the 6 px about 3
    // above and below. Fractions are dropped: a layout 100.6 px wide gives 114.
    const auto w = (int) (layout.getWidth() + 14.0f);
    const auto h = (int) (layout.getHeight() + 6.0f);

    // With a parent spanning x = 0 to 1000 and a tip 114 px wide, a pointer at 800 puts the left
    // edge at 800 - 126 = 674, so the tip ends 12 px before the pointer; a pointer at 200 puts it
    // at 224.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void QuenorAlertWindowLNF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;

    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    // Background, outline and text colours come from the colour table, so they follow whatever
    // enterScheme last put there.
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (area);
    // Half a pixel inwards, the 1 px line covers exactly the outermost pixel row and column
    // instead of being cut in half by the edge.
    LookDrawing::strokeRounded (g, area.reduced (0.5f), 0.0f, findColour (juce::TooltipWindow::outlineColourId), 1.0f);

    // Tooltips are localised: measured and drawn in a face that also has the Japanese glyphs.
    const auto layout = layoutTooltip (text, findColour (juce::TooltipWindow::textColourId));
    // The layout's centred justification places it within the area, which spreads the padding
    // added by getTooltipBounds evenly around the text.
    layout.draw (g, area);
}

//==============================================================================
QuenorKeyMapAlertWindowLNF::QuenorKeyMapAlertWindowLNF() : boxFill (QuenorPalette::black)
{
    // Set in the body because the member belongs to the base, whose constructor has already given
    // it the accent. The empty followTheme then keeps a theme switch from replacing this grey.
    frameColour = QuenorPalette::greyAF;
}

void QuenorKeyMapAlertWindowLNF::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                               juce::TextLayout& textLayout)
{
    if (alert.getWidth() <= 0 || alert.getHeight() <= 0)
        return;

    // The box fills the whole (opaque) window, not only inside the frame's margin.
    g.setColour (boxFill);
    g.fillRect (alert.getLocalBounds());

    // The base's text placement and frame stroke are reused; the different look comes from boxFill
    // and frameColour alone.
    drawTextAndFrame (g, alert, textLayout);
}

//==============================================================================
QuenorAlertIconLNF::QuenorAlertIconLNF (const juce::ValueTree& t)
    : QuenorAlertIconLNF (t, 24.0f, QuenorPalette::transparentBlack)
{
}

// Shared by both badge sizes. The font is made once here, so the draw methods never look it up and
// the height cannot follow the button's size.
QuenorAlertIconLNF::QuenorAlertIconLNF (const juce::ValueTree& t, float fontHeight, juce::Colour badge)
    : font (getQuenorBoldFont (fontHeight, fixedLanguage)), tree (t), badgeColour (badge)
{
}

void QuenorAlertIconLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;

    // Transparent for the small badge until followTheme supplies a colour, so drawing before then
    // leaves no mark.
    g.setColour (badgeColour);
    g.setFont (font);
    g.drawText ("!", button.getLocalBounds(), juce::Justification::centredTop, true);
}

QuenorAlertIconLargeLNF::QuenorAlertIconLargeLNF (const juce::ValueTree& t)
    : QuenorAlertIconLNF (t, 45.0f, QuenorPalette::accent)
{
}

void QuenorAlertIconLargeLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                                    bool)
{
    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;

    // Uses the accent directly and not badgeColour, so a theme switch, though still stored by the
    // inherited followTheme, does not change this badge. Disabled it has 76/255, about 30 %,
    // opacity.
    g.setColour (QuenorPalette::accent.withAlpha ((juce::uint8) (button.isEnabled() ? 255 : 76)));
    g.setFont (font);
    g.drawText ("!", button.getLocalBounds(), juce::Justification::centredTop, false);
}

void QuenorAlertIconLNF::followTheme (int theme)
{
    applyQuenorAlertIconThemeColour (*this, theme);
}

void applyQuenorAlertIconThemeColour (QuenorAlertIconLNF& look, int theme)
{
    // A theme without a row keeps the previous badge colour.
    if (const auto* row = findAlertColours (theme))
        look.badgeColour = row->badge;
}

//==============================================================================
QuenorAlertButtonLNF::QuenorAlertButtonLNF (std::unique_ptr<juce::Drawable> p) : picture (std::move (p)) { }

void QuenorAlertButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                                 bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // The margin comes off both sides: a 48 px button gives the picture a 32 px box, and 30 px
    // while pressed.
    const auto margin = shouldDrawButtonAsDown ? 9.0f : 8.0f;

    LookDrawing::drawWithin (g, picture.get(),
                             LookDrawing::nonNegative (margin, margin, w - 2.0f * margin, h - 2.0f * margin),
                             juce::RectanglePlacement::xMid | juce::RectanglePlacement::yBottom, 1.0f);
}

//==============================================================================
QuenorFloatingCloseButtonLNF::QuenorFloatingCloseButtonLNF (juce::Colour glyphC, juce::Colour fillC, juce::Path g)
    : glyphColour (glyphC), fillColour (fillC), glyph (std::move (g))
{
}

void QuenorFloatingCloseButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                         bool shouldDrawButtonAsHighlighted,
                                                         bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    // Pressed, the disc shrinks by a quarter pixel on every side.
    const auto disc = shouldDrawButtonAsDown ? LookDrawing::nonNegative (0.25f, 0.25f, w - 0.5f, h - 0.5f)
                                             : LookDrawing::nonNegative (0.0f, 0.0f, w, h);

    if (! disc.isEmpty())
    {
        g.setColour (fillColour);
        g.fillEllipse (disc);
    }

    auto colour
        = (! button.isEnabled() || shouldDrawButtonAsDown) ? QuenorPalette::pressedVariant (glyphColour) : glyphColour;

    // Hovered, also while pressed, the glyph brightens at its own alpha.
    if (shouldDrawButtonAsHighlighted)
        colour = glyphColour.brighter (0.3f);

    // The glyph's box is centred on the button at about half its height. For h = 40 the disc is 40
    // high, so the box is 20 px at y = 10; pressed, the disc is 39.5 and the box 20.25 px at y =
    // 9.875, still centred on 20.
    const auto e = disc.getHeight();
    const auto side = juce::jmax (h - e / 2.0f, 0.0f);

    // With no glyph or no height there is nothing to scale, and the button is left as the plain
    // disc.
    if (glyph.isEmpty() || side <= 0.0f)
        return;

    g.setColour (colour);
    g.fillPath (glyph, glyph.getTransformToScaleToFit ((w - h) / 2.0f + e / 4.0f, e / 4.0f, side, side, true,
                                                       juce::Justification::centred));
}

juce::Path createCloseGlyph()
{
    juce::Path cross;
    cross.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.15f);
    cross.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.15f);
    return cross;
}

//==============================================================================
QuenorColorButtonLNF::QuenorColorButtonLNF (juce::Colour swatch)
    : swatchColour (swatch), barColour (QuenorPalette::accent)
{
}

void QuenorColorButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const int h = button.getHeight();
    const auto w = (float) button.getWidth();
    // Whole pixels, so an odd height leaves one uncovered row between the halves: 41 gives a
    // swatch from 0 to 20 and a shadow from 21 to 41.
    const int half = h / 2;

    LookDrawing::fillRounded (g, LookDrawing::nonNegative (0.0f, (float) (h - half), w, (float) half), 1.0f,
                              QuenorPalette::disabledVariant (QuenorPalette::black));

    // Inset 5 px above and below within the shadow: for a height of 40 the shadow runs from 20 to
    // 40 and the bar from 25 to 35. At a height of 20 nothing is left for the bar. It must be
    // drawn after the shadow, which would cover it.
    const auto bar = LookDrawing::nonNegative (0.0f, (float) (h - half + 5), w, (float) (half - 10));

    // The chosen state comes first, so pressing or hovering a chosen colour does not dim its bar.
    // A colour neither chosen, pressed nor hovered has no bar.
    if (button.getToggleState())
        LookDrawing::fillRounded (g, bar, 1.0f, barColour);
    else if (shouldDrawButtonAsDown)
        LookDrawing::fillRounded (g, bar, 1.0f, QuenorPalette::scaledChannels (barColour, 0.8333333f));
    else if (shouldDrawButtonAsHighlighted)
        LookDrawing::fillRounded (g, bar, 1.0f, QuenorPalette::scaledChannels (barColour, 0.9090909f));

    LookDrawing::fillRounded (g, LookDrawing::nonNegative (0.0f, 0.0f, w, (float) half), 1.0f, swatchColour);
}

//==============================================================================
QuenorAlertWindowLNF* getQuenorAlertWindowLNF()
{
    // One instance per type: this look and the shortcut editor's are separate objects, so changing
    // the colours of one leaves the other alone.
    return &LookAndFeelSingletons::get<QuenorAlertWindowLNF>();
}

QuenorKeyMapAlertWindowLNF* getQuenorKeyMapAlertWindowLNF()
{
    return &LookAndFeelSingletons::get<QuenorKeyMapAlertWindowLNF>();
}

QuenorAlertIconLNF* getQuenorAlertIconLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorAlertIconLNF> (tree);
}

QuenorAlertIconLargeLNF* getQuenorAlertIconLargeLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorAlertIconLargeLNF> (tree);
}

} // namespace ambiro
