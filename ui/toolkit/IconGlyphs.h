#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ambiro
{

/** The small icons of the skin's looks come from one icon face, embedded in
    the program, so that they share one drawing style: the help question
    mark, the support envelope, the settings gear, the five social networks'
    marks, the three listening modes' glyphs and the Sonar mark.
*/
enum class IconGlyph
{
    question,
    envelope,
    gear,
    discord,
    twitter,
    instagram,
    facebook,
    twitch,
    closeCombatMode, // cross-hairs
    ambiroMode,      // headphones
    awakenMode,      // an eye
    sonar,           // concentric rings around a centre
};

/** The glyph's outline with the face's own proportions (about 100 units
    high). Empty only if the embedded face lacks the glyph. Any thread.
*/
juce::Path getIconGlyph (IconGlyph);

/** A drawable of the glyph filled in one colour; its drawable bounds are the glyph's own. */
std::unique_ptr<juce::Drawable> createGlyphDrawable (IconGlyph, juce::Colour);

/** A round badge icon on a square design of the given side: a disc (with an
    optional ring stroked inside its edge) and the glyph centred on it, fitted
    into a square of glyphSide. Its drawable bounds are the whole square, so
    that every icon of a set is placed alike.
*/
struct RoundIconStyle
{
    float side = 50.0f;
    juce::Colour disc;
    juce::Colour ring = juce::Colours::transparentBlack;
    float ringThickness = 0.0f;
    juce::Colour glyph;
    float glyphSide = 24.0f;
};

std::unique_ptr<juce::Drawable> createRoundIcon (IconGlyph, const RoundIconStyle&);

/** Wraps a drawable into a composite drawn at the given opacity, keeping its bounds. */
std::unique_ptr<juce::Drawable> withOpacity (std::unique_ptr<juce::Drawable>, float opacity);

} // namespace ambiro
