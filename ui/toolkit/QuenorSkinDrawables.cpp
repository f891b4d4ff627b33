/*
 * Keeps one process-wide set of the skin's pictures and changes theme by moving pointers, so a
 * theme change parses nothing again. Building parses both forms of the themed pictures, showing
 * the light ones and stashing the dark ones. Selecting a theme exchanges the shown set with the
 * stashed one, and lookups read only the shown set. Selecting before a build, or after the
 * pictures are freed, finds both stashes empty and does nothing.
 */
#include "ui/toolkit/QuenorSkinDrawables.h"

#include "ui/toolkit/CachedDrawable.h"

#include <BinaryData.h>

#include <array>

namespace ambiro
{
namespace
{
using DrawablePtr = std::unique_ptr<juce::Drawable>;

// Points into the data compiled into the program, so nothing here owns or frees it.
struct EmbeddedImage
{
    const char* data;
    int size;
};

/** Light, then dark, for the seven themed slots in slot order. */
const std::array<std::array<EmbeddedImage, 2>, numThemedQuenorSkinDrawables> themedImages { {
    { { { BinaryData::skin_view_background_light_svg, BinaryData::skin_view_background_light_svgSize },
        { BinaryData::skin_view_background_dark_svg, BinaryData::skin_view_background_dark_svgSize } } },
    { { { BinaryData::skin_home_background_light_svg, BinaryData::skin_home_background_light_svgSize },
        { BinaryData::skin_home_background_dark_svg, BinaryData::skin_home_background_dark_svgSize } } },
    { { { BinaryData::skin_store_background_light_svg, BinaryData::skin_store_background_light_svgSize },
        { BinaryData::skin_store_background_dark_svg, BinaryData::skin_store_background_dark_svgSize } } },
    { { { BinaryData::skin_footer_background_light_svg, BinaryData::skin_footer_background_light_svgSize },
        { BinaryData::skin_footer_background_dark_svg, BinaryData::skin_footer_background_dark_svgSize } } },
    { { { BinaryData::skin_footer_badge_light_svg, BinaryData::skin_footer_badge_light_svgSize },
        { BinaryData::skin_footer_badge_dark_svg, BinaryData::skin_footer_badge_dark_svgSize } } },
    { { { BinaryData::skin_side_panel_light_svg, BinaryData::skin_side_panel_light_svgSize },
        { BinaryData::skin_side_panel_dark_svg, BinaryData::skin_side_panel_dark_svgSize } } },
    { { { BinaryData::skin_home_side_panel_light_svg, BinaryData::skin_home_side_panel_light_svgSize },
        { BinaryData::skin_home_side_panel_dark_svg, BinaryData::skin_home_side_panel_dark_svgSize } } },
} };

/** The one-form slots after the themed ones, in slot order. */
const std::array<EmbeddedImage, numQuenorSkinDrawables - numThemedQuenorSkinDrawables> plainImages { {
    { BinaryData::skin_logo_svg, BinaryData::skin_logo_svgSize },
    { BinaryData::skin_settings_glyph_svg, BinaryData::skin_settings_glyph_svgSize },
    { BinaryData::skin_update_background_svg, BinaryData::skin_update_background_svgSize },
    { BinaryData::skin_head_tracking_on_svg, BinaryData::skin_head_tracking_on_svgSize },
    { BinaryData::skin_head_tracking_off_svg, BinaryData::skin_head_tracking_off_svgSize },
} };

// The themed pictures fill the first places of current, so index i means the same picture there
// and in both stashes. Once built, only the stash of the theme not shown is filled.
struct Slots
{
    std::array<DrawablePtr, numQuenorSkinDrawables> current;
    std::array<DrawablePtr, numThemedQuenorSkinDrawables> lightStash, darkStash;
};

// Created on the first call, so no other static object can reach the slots before they exist.
Slots& getSlots()
{
    static Slots slots;
    return slots;
}

/** The picture, painted through a cache: the gradients of the skin's
    backgrounds take milliseconds to render and are repainted often.
*/
DrawablePtr parse (const EmbeddedImage& image)
{
    auto drawable = juce::Drawable::createFromImageData (image.data, (size_t) image.size);
    jassert (drawable != nullptr); // the embedded art is ours: it always parses
    return drawable != nullptr ? std::make_unique<CachedDrawable> (std::move (drawable)) : nullptr;
}

/** Moves each themed image from one stash to current, current to the other stash. */
void swapThemedImages (std::array<DrawablePtr, numThemedQuenorSkinDrawables>& incoming,
                       std::array<DrawablePtr, numThemedQuenorSkinDrawables>& outgoing)
{
    auto& current = getSlots().current;

    for (size_t i = 0; i < incoming.size(); ++i)
    {
        // This move must come first: filling current[i] earlier would delete the shown picture.
        // Afterwards incoming[i] is null, which marks that stash as empty.
        outgoing[i] = std::move (current[i]);
        current[i] = std::move (incoming[i]);
    }
}
} // namespace

juce::Drawable* getQuenorSkinDrawable (QuenorSkinDrawable slot)
{
    // The pointer is borrowed: it dangles once the pictures are freed or built again, so fetch it
    // anew for each use.
    return getSlots().current[(size_t) slot].get();
}

void buildQuenorSkinDrawables()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& slots = getSlots();

    for (size_t i = 0; i < themedImages.size(); ++i)
    {
        slots.current[i] = parse (themedImages[i][0]);
        slots.darkStash[i] = parse (themedImages[i][1]);
        // Matters on a rebuild while dark is shown: a light stash left full would make a later
        // switch to theme 0 swap although light is already showing.
        slots.lightStash[i].reset();
    }

    for (size_t i = 0; i < plainImages.size(); ++i)
        slots.current[numThemedQuenorSkinDrawables + i] = parse (plainImages[i]);
}

void selectQuenorSkinDrawablesForTheme (int theme)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& slots = getSlots();
    // One slot can answer for a whole stash because swaps move all themed pictures together.
    constexpr auto first = (size_t) QuenorSkinDrawable::skinViewBackground;

    // After a build, theme 1 swaps dark in; a second call with 1 finds darkStash empty and changes
    // nothing, and theme 0 then swaps back. Other values keep the current pictures.
    if (theme == 1 && slots.darkStash[first] != nullptr)
        swapThemedImages (slots.darkStash, slots.lightStash);
    else if (theme == 0 && slots.lightStash[first] != nullptr)
        swapThemedImages (slots.lightStash, slots.darkStash);
}

void freeQuenorSkinDrawables()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& slots = getSlots();

    // Lookups give null from here on, until the pictures are built again.
    for (auto& d : slots.current)
        d.reset();
    for (auto& d : slots.lightStash)
        d.reset();
    for (auto& d : slots.darkStash)
        d.reset();
}

} // namespace ambiro
