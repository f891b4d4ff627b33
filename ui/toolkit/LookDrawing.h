#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ambiro
{

/** Drawing steps that several of the skin's looks share. Each one draws
    nothing for an empty or negative area (and never asserts), and none of
    them changes the state of a component. Message thread only.
*/
namespace LookDrawing
{

/** The rectangle with its width and height raised to at least 0. */
juce::Rectangle<float> nonNegative (float x, float y, float width, float height);

/** Fills the rounded rectangle; nothing when it is empty. */
void fillRounded (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius, juce::Colour);

/** Strokes the rounded rectangle's outline; nothing when it is empty or the thickness is not positive. */
void strokeRounded (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius, juce::Colour, float thickness);

/** Draws the drawable placed into the area by the placement, at the
    opacity; nothing for a null drawable, an empty area or an empty drawable.
*/
void drawWithin (juce::Graphics&, const juce::Drawable*, juce::Rectangle<float> area,
                 juce::RectanglePlacement placement, float opacity);

/** The drawable-button placement of the logo, sonar, settings and social
    looks: pressed, inset by a quarter pixel at opacity 0.6; else the whole
    button at 0.8 while hovered and 1.0 otherwise; centred, proportions kept.
*/
void drawStatefulIcon (juce::Graphics&, const juce::Drawable*, const juce::Component& button, bool isHighlighted,
                       bool isDown);

/** A text button's caption fitted between the framework's indents: the top
    and bottom indent is min(yIndentLimit, 30 % of the height, rounded); the
    side indents are min(60 % of the font height, 2 + corner / 4 when joined
    on that side, else 2 + corner / 2) with corner = min(width, height) / 2;
    centred in at most two lines. Nothing when no width is left.
*/
void drawButtonCaption (juce::Graphics&, const juce::TextButton&, const juce::Font&, juce::Colour, int yIndentLimit);

/** A source of a picture that belongs to someone else (the skin's drawables,
    which it swaps when the theme changes). Asked at each draw; may return
    null, and the look then draws nothing of it.
*/
using DrawableSource = std::function<const juce::Drawable*()>;

/** The source's picture, or null when there is no source. */
const juce::Drawable* fetch (const DrawableSource&);

} // namespace LookDrawing

} // namespace ambiro
