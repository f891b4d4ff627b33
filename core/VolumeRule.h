#pragma once

namespace ambiro
{

/** How the virtual device's volume reaches what the engine captures.

    The sound server applies the sink's volume scalar as a cubic curve, so the
    monitor we capture carries the game's sound times the scalar cubed. The
    slider writes the scalar; `SliderGainInverse` (saved with the state) is
    its reciprocal, 0 when the volume is 0, and the engine's meter multiplies
    by the inverse cubed to show what the game plays.

    Pure functions: any thread may call them, the audio thread included.
*/
namespace VolumeRule
{
/** The amplitude the sink's volume scalar applies to what games play. */
constexpr float monitorAmplitude (float scalar) noexcept { return scalar * scalar * scalar; }

/** The value saved as `SliderGainInverse` for a volume scalar: 1 / scalar, or 0 when muted. */
constexpr double sliderGainInverse (double scalar) noexcept { return scalar != 0.0 ? 1.0 / scalar : 0.0; }

/** The gain that undoes the sink's volume, from the saved inverse. */
constexpr float undoMonitorAmplitude (float inverse) noexcept { return inverse * inverse * inverse; }
} // namespace VolumeRule

} // namespace ambiro
