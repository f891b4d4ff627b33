#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace ambiro
{

/** The values of the state key UITheme (mirrored per user in ui_theme). An
    absent key reads as light; any other value is passed on unchanged, and the
    theme operations leave their colours as they are for it.
*/
namespace UIThemes
{
inline constexpr int light = 0;
inline constexpr int dark = 1;
} // namespace UIThemes

/** The theme the looks draw in: dark until something sets it. Written on the
    message thread (by applyQuenorThemeFromState and the general settings
    page), read by the looks, the skin views and their styling routines.
*/
inline std::atomic<int> currentUITheme { UIThemes::dark };

/** Applies currentUITheme to the looks that follow the theme (each through its
    own theme operation, in a fixed order) and to the skin's drawables. Looks
    not made yet are skipped: a look made later starts in its own initial
    colours. Message thread only.
*/
void applyQuenorTheme();

/** Copies UITheme (light when absent) into currentUITheme and applies it.
    The skin calls it once its views are built, so the saved theme is in force
    from start-up on. Message thread only.
*/
void applyQuenorThemeFromState (const juce::ValueTree& tree);

} // namespace ambiro
