#include "ui/toolkit/QuenorTypeStyles.h"

#include "ui/toolkit/QuenorPalette.h"

#include <array>

namespace ambiro
{
namespace
{
using namespace QuenorPalette;

// One row a style, in TextStyle order.
const std::array<TypeStyle, 11> typeStyles {
    TypeStyle { QuenorFace::regular, 9.0f, white },   // reg9
    TypeStyle { QuenorFace::regular, 14.0f, white },  // reg14
    TypeStyle { QuenorFace::regular, 14.0f, greyAF }, // reg14grey
    TypeStyle { QuenorFace::regular, 14.0f, accent }, // reg14blue
    TypeStyle { QuenorFace::regular, 16.0f, white },  // reg16
    TypeStyle { QuenorFace::regular, 20.0f, white },  // reg20
    TypeStyle { QuenorFace::medium, 16.0f, white },   // med16
    TypeStyle { QuenorFace::medium, 26.0f, white },   // med26
    TypeStyle { QuenorFace::bold, 18.0f, white },     // bold18
    TypeStyle { QuenorFace::bold, 28.0f, white },     // bold28
    TypeStyle { QuenorFace::tagLine, 42.0f, accent }, // tagLine
};
} // namespace

const TypeStyle& getTypeStyle (TextStyle style)
{
    return typeStyles.at ((size_t) style);
}

} // namespace ambiro
