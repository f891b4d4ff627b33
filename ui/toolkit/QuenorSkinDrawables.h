#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The skin's drawables, by slot. The first seven have a light (theme 0) and a
    dark (theme 1) variant; the others have one form.
*/
enum class QuenorSkinDrawable
{
    skinViewBackground,   // 620 x 617
    skinHomeBackground,   // 620 x 617
    skinStoreBackground,  // light 1440 x 1024, dark 620 x 617
    skinFooterBackground, // 620 x 110
    skinFooterBadge,      // 286 x 90
    skinSidePanel,        // 205 x 617
    skinHomeSidePanel,    // 200 x 617
    skinLogo,             // 334 x 38
    skinSettingsGlyph,    // 12 x 13
    skinUpdateBackground, // 620 x 617
    skinHeadTrackingOnImage,
    skinHeadTrackingOffImage,
};

inline constexpr int numQuenorSkinDrawables = 12;
inline constexpr int numThemedQuenorSkinDrawables = 7;

/** The slot's current drawable, or null while the drawables are not built.
    Views draw it and never keep it past the skin's life. Message thread only.
*/
juce::Drawable* getQuenorSkinDrawable (QuenorSkinDrawable slot);

/** Parses every image into its slot, replacing (and deleting) what a slot
    held. Afterwards the light variants are current and the dark ones wait.
*/
void buildQuenorSkinDrawables();

/** Makes the themed images of theme 0 or 1 current; other values, or the
    theme already current, change nothing.
*/
void selectQuenorSkinDrawablesForTheme (int theme);

/** Deletes every image and empties every slot. */
void freeQuenorSkinDrawables();

} // namespace ambiro
