/*
 * Paints horizontal sliders as flat strips of track, a rounded thumb and a value text taken from a
 * label. JUCE calls drawLinearSlider with the track area already narrowed by the thumb radius, so
 * the looks add short end pieces outside that area. The distance and lambda looks reuse the
 * settings look's track, thumb and value helpers and add ticks and captions. Colours are fields of
 * the looks, written by the theme operations at the end, which read UITheme from the tree they are
 * given and not from currentUITheme.
 */
#include "ui/toolkit/SliderLNF.h"

#include "core/StateKeys.h"
#include "ui/toolkit/LookDrawing.h"
#include "ui/toolkit/QuenorColourScheme.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorTheme.h"

#include <cmath>

namespace ambiro
{
namespace
{
// Slider texts keep the Latin design's faces in every language.
constexpr int fixedLanguage = 1;

/** The role's row for the tree's UITheme (light when absent); null for other values. */
const SliderColours* rowFor (SliderRole role, const juce::ValueTree& tree)
{
    return findSliderColours (role, tree.getProperty (StateKeys::UITheme, UIThemes::light));
}

juce::String textOf (const juce::Component::SafePointer<juce::Label>& label)
{
    // A label that was never set or has been deleted reads as empty, and drawTextIn then draws
    // nothing.
    return label != nullptr ? label->getText() : juce::String();
}

int widthOf (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

/** Text in the box, in the font and colour, with or without an ellipsis; nothing for an empty box or text. */
void drawTextIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, const juce::Font& font,
                 juce::Colour colour, juce::Justification justification, bool ellipsis)
{
    if (text.isEmpty() || box.isEmpty())
        return;

    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, box, justification, ellipsis);
}

void fillRect (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // The filled part of a track has no width while the slider is at its minimum, so an empty area
    // is normal here.
    if (area.isEmpty())
        return;

    g.setColour (colour);
    g.fillRect (area);
}

/** The captions under the slider's ends (and, for the sensitivity slider, its middle). */
struct EndLabels
{
    int width, height, lw, gap, rest, rw, mw, lh;

    // Shares out the width in thirds after setting aside 60 px. For 300 x 40, g is 80, lw 80, gap
    // 20, rest 200, rw 80, mw 80 and lh 22. Below a width of 63, g is zero or less, so the boxes
    // are empty and no caption is drawn. The jmin calls keep each part within what the earlier
    // ones leave.
    EndLabels (int w, int h) : width (w), height (h)
    {
        const int g = (w - 60) / 3;
        lw = juce::jmin (w, g);
        gap = juce::jmin (w - lw, 20);
        rest = w - lw - gap;
        rw = juce::jmin (rest, g);
        mw = juce::jmin (rest - rw, g);
        lh = juce::jmin (h, 22);
    }

    juce::Rectangle<float> left() const
    {
        return LookDrawing::nonNegative (3.0f, (float) (height - lh), (float) lw, (float) lh);
    }

    juce::Rectangle<float> right() const
    {
        return LookDrawing::nonNegative ((float) (width - rw), (float) (height - lh), (float) rw, (float) lh);
    }

    juce::Rectangle<float> middle() const
    {
        // For 300 x 40 the box starts at x 87, y 22 and is 76 x 18. A size below 5 becomes 0
        // instead of shrinking by 4.
        return LookDrawing::nonNegative ((float) (lw + gap - 13), (float) (height - lh + 4),
                                         (float) (mw < 5 ? 0 : mw - 4), (float) (lh < 5 ? 0 : lh - 4));
    }
};
} // namespace

//==============================================================================
// The colours start transparent (a juce::Colour's default) until the theme's row sets them.
QuenorLevelSliderLNF::QuenorLevelSliderLNF (const juce::ValueTree& t) : tree (t)
{
    applyQuenorLevelSliderThemeColours (*this, tree);
}

int QuenorLevelSliderLNF::getSliderThumbRadius (juce::Slider&)
{
    // JUCE's default layout takes this off both ends of the track area, so without a text box x is
    // 17 and width is the slider's width less 34. The end pieces in drawLinearSlider count on
    // that.
    return 17;
}

void QuenorLevelSliderLNF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (width <= 0 || height <= 0)
        return;

    const bool enabled = slider.isEnabled();
    const auto top = (float) y + 15.0f;

    // The right end piece is placed from width alone, which fits x = 17. For a 200 px slider,
    // width is 166: the main strip covers 17 to 183, the left piece 3 to 17.5 and the right piece
    // 182.7 to 197.2, so they overlap slightly and leave no seam.
    fillRect (g, LookDrawing::nonNegative ((float) x, top, (float) width, trackThickness), trackColour);
    fillRect (g, LookDrawing::nonNegative ((float) x - 14.0f, top, 14.5f, trackThickness), trackColour);
    fillRect (g, LookDrawing::nonNegative ((float) width + 16.7f, top, 14.5f, trackThickness), trackColour);

    const juce::Rectangle<float> thumb (sliderPos - 16.0f, (float) y + 6.0f, 32.0f, 18.0f);
    LookDrawing::fillRounded (g, thumb, 7.0f, enabled ? thumbColour : thumbColour.darker (0.75f));
    LookDrawing::strokeRounded (g, thumb, 10.0f, trackColour, 2.0f);

    const auto font = getQuenorMediumFont (11.0f, fixedLanguage);
    const auto text = textOf (valueLabel);
    const int tw = widthOf (font, text);

    // The justification sets no horizontal flag, so the text starts at the box's left edge and tw
    // / 2 does the centring. With tw 12 the box starts 6.5 px left of sliderPos. Text wider than
    // 25 px is cut with an ellipsis.
    drawTextIn (g, text, { sliderPos + 12.0f - (float) (tw / 2) - 12.5f, (float) y + 2.5f, 25.0f, 25.0f }, font,
                textColour.withAlpha ((juce::uint8) (enabled ? 255 : 63)), juce::Justification (0), true);
}

//==============================================================================
QuenorSettingsLevelSliderLNF::QuenorSettingsLevelSliderLNF (const juce::ValueTree& t) : tree (t)
{
    applyQuenorSettingsSliderThemeColours (*this, tree);
}

int QuenorSettingsLevelSliderLNF::getSliderThumbRadius (juce::Slider&)
{
    // Tied to drawTrack as in the level look: x is 20 here, and the right end piece starts at
    // width + 19.7 to meet the strip.
    return 20;
}

void QuenorSettingsLevelSliderLNF::drawTrack (juce::Graphics& g, int x, int y, int width, float sliderPos,
                                              float filledAlpha) const
{
    const auto top = (float) y + 15.0f;

    // The whole strip is laid first and the filled part goes over it, so with a filledAlpha below
    // 1 the track colour shows through.
    fillRect (g, LookDrawing::nonNegative ((float) x, top, (float) width, trackThickness), trackColour);
    fillRect (g, LookDrawing::nonNegative ((float) width + 19.7f, top, 16.5f, trackThickness), trackColour);
    fillRect (g, LookDrawing::nonNegative ((float) x, top, sliderPos - (float) x, trackThickness),
              filledTrackColour.withMultipliedAlpha (filledAlpha));
    // This end lies before the minimum, so it has the filled colour at any position and is not
    // faded by filledAlpha.
    fillRect (g, LookDrawing::nonNegative ((float) x - 16.0f, top, 16.5f, trackThickness), filledTrackColour);
}

void QuenorSettingsLevelSliderLNF::drawThumb (juce::Graphics& g, float sliderPos, int y, bool enabled) const
{
    const juce::Rectangle<float> thumb (sliderPos - 15.0f, (float) y + 8.5f, 30.0f, 17.0f);
    // The outline is stroked first and an opaque fill then covers its inner half, leaving about 2
    // of its 4 px in view.
    LookDrawing::strokeRounded (g, thumb, 10.0f, thumbOutlineColour, 4.0f);
    LookDrawing::fillRounded (g, thumb, 9.0f, enabled ? thumbColour : thumbColour.darker (0.75f));
}

void QuenorSettingsLevelSliderLNF::drawValueText (juce::Graphics& g, const juce::Font& font, juce::Colour colour,
                                                  float left, float top) const
{
    drawTextIn (g, textOf (valueLabel), { left, top, 30.0f, 17.0f }, font, colour, juce::Justification (0), true);
}

void QuenorSettingsLevelSliderLNF::drawTicks (juce::Graphics& g, const juce::Slider& slider, int x, int width,
                                              float sliderPos, float middleX) const
{
    const auto w = (float) slider.getWidth();
    const auto tickY = (float) juce::jmin (slider.getHeight(), 22) * 0.5f;
    const auto tick = [&] (float tickX) {
        LookDrawing::fillRounded (g, { tickX, tickY, 2.0f, 12.0f }, 2.0f, textColour);
    };

    tick (middleX);

    // An end tick is left out while the thumb sits on that end. With x 20 and width 160, position
    // 20 drops the left tick and 180 the right one.
    if (! juce::approximatelyEqual (sliderPos, (float) x))
        tick (3.0f);

    if (! juce::approximatelyEqual (sliderPos - (float) x, (float) width))
        tick (w - 3.0f);
}

void QuenorSettingsLevelSliderLNF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                     float sliderPos, float, float, juce::Slider::SliderStyle,
                                                     juce::Slider& slider)
{
    if (width <= 0 || height <= 0)
        return;

    drawTrack (g, x, y, width, sliderPos, 1.0f);
    drawThumb (g, sliderPos, y, slider.isEnabled());

    const auto font = getQuenorMediumFont (11.0f, fixedLanguage);
    drawValueText (g, font, textColour, sliderPos - (float) (widthOf (font, textOf (valueLabel)) / 2),
                   (float) y + 8.0f);
}

//==============================================================================
QuenorDistanceSliderLNF::QuenorDistanceSliderLNF (const juce::ValueTree& t) : QuenorSettingsLevelSliderLNF (t) { }

void QuenorDistanceSliderLNF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (width <= 0 || height <= 0)
        return;

    const bool enabled = slider.isEnabled();
    const auto alpha = enabled ? 1.0f : 0.25f;

    drawTrack (g, x, y, width, sliderPos, alpha);
    drawTicks (g, slider, x, width, sliderPos, (float) slider.getWidth() * 0.5f);

    const EndLabels labels (slider.getWidth(), slider.getHeight());
    drawTextIn (g, leftText, labels.left(), labelFont, textColour, juce::Justification::bottomLeft, false);
    drawTextIn (g, rightText, labels.right(), labelFont, textColour, juce::Justification::bottomRight, false);

    // The thumb goes over the ticks and captions, and the value text follows so that it lies on
    // top of the thumb.
    drawThumb (g, sliderPos, y, enabled);

    const auto font = getQuenorMediumFont (11.0f, fixedLanguage);
    drawValueText (g, font, textColour.withAlpha ((juce::uint8) (enabled ? 255 : 63)),
                   sliderPos - (float) (widthOf (font, textOf (valueLabel)) / 2), (float) y + 8.0f);
}

QuenorLambdaSliderLNF::QuenorLambdaSliderLNF (const juce::ValueTree& t) : QuenorSettingsLevelSliderLNF (t) { }

void QuenorLambdaSliderLNF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (width <= 0 || height <= 0)
        return;

    const bool enabled = slider.isEnabled();
    const auto alpha = enabled ? 1.0f : 0.25f;
    const auto w = (float) slider.getWidth();

    drawTrack (g, x, y, width, sliderPos, alpha);
    // The middle tick stands at 0.35 of the width, not at its centre: 70 for a 200 px slider.
    drawTicks (g, slider, x, width, sliderPos, w * 0.1f + w * 0.5f * 0.5f);

    const EndLabels labels (slider.getWidth(), slider.getHeight());
    drawTextIn (g, leftText, labels.left(), labelFont, textColour, juce::Justification::bottomLeft, false);
    drawTextIn (g, middleText, labels.middle(), labelFont, textColour, juce::Justification::bottomLeft, false);
    drawTextIn (g, rightText, labels.right(), labelFont, textColour, juce::Justification::bottomRight, false);

    drawThumb (g, sliderPos, y, enabled);

    const auto font = getQuenorBoldFont (11.0f, fixedLanguage);
    drawValueText (g, font, textColour.withAlpha ((juce::uint8) (enabled ? 255 : 63)),
                   sliderPos - (float) (widthOf (font, textOf (valueLabel)) / 2), (float) y + 6.5f);
}

//==============================================================================
void applyQuenorLevelSliderThemeColours (QuenorLevelSliderLNF& look, const juce::ValueTree& tree)
{
    // Without a row for the theme, the look keeps the colours it had.
    if (const auto* row = rowFor (SliderRole::level, tree))
    {
        look.thumbColour = row->thumb;
        look.trackColour = row->track;
        look.textColour = row->text;
    }
}

void applyQuenorSettingsSliderThemeColours (QuenorSettingsLevelSliderLNF& look, const juce::ValueTree& tree)
{
    // Also gives the distance and lambda looks their first colours, since their base constructor
    // calls this.
    if (const auto* row = rowFor (SliderRole::settings, tree))
    {
        look.thumbColour = row->thumb;
        look.trackColour = row->track;
        look.thumbOutlineColour = row->thumbOutline;
        look.textColour = row->text;
        look.filledTrackColour = row->filledTrack;
    }
}

void applyQuenorDistanceSliderThemeColours (QuenorSettingsLevelSliderLNF& look, const juce::ValueTree& tree)
{
    // The distance look shares the settings row, so a change to that row's colours reaches both.
    applyQuenorSettingsSliderThemeColours (look, tree);
}

} // namespace ambiro
