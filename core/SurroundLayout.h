#pragma once

namespace ambiro
{

/** How many of the virtual device's eight channels carry content (left,
    right, centre, LFE, then two surround pairs): the value `SurroundType`
    holds. The numbers are stored in the state file, so they never change.
*/
enum SurroundLayout : int
{
    /** No layout known yet: the engine's cache before a valid value came. */
    unknownLayout = 0,
    stereoLayout = 2,
    /** Named in the log only: the engine neither renders nor plays it. */
    quadLayout = 4,
    surround51Layout = 6,
    surround71Layout = 8,
};

/** True for the layouts the engine renders: stereo, 5.1 and 7.1. */
constexpr bool isRenderedLayout (int layout) noexcept
{
    return layout == stereoLayout || layout == surround51Layout || layout == surround71Layout;
}

} // namespace ambiro
