#pragma once

#include "ui/toolkit/QuenorFonts.h"

namespace ambiro
{

/** A type style of the skin's: face, height and colour. */
struct TypeStyle
{
    QuenorFace face = QuenorFace::regular;
    float height = 14.0f;
    juce::Colour colour;
};

/** The skin's label styles, named as their looks are (face, height, colour when not white). */
enum class TextStyle
{
    reg9,
    reg14,
    reg14grey,
    reg14blue,
    reg16,
    reg20,
    med16,
    med26,
    bold18,
    bold28,
    tagLine, // the welcome page's tag line: the display face at 42 in the accent
};

/** The style's row of the type-style table. Constant table: any thread. */
const TypeStyle& getTypeStyle (TextStyle style);

} // namespace ambiro
