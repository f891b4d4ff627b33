#pragma once

namespace ambiro
{

/** The engine's two rates: the headphone device runs at the device rate, and
    rendering, equaliser, limiters and headphone correction run at the base
    rate, 48000 Hz for the 48 kHz family and 44100 Hz otherwise.
*/
namespace EngineRates
{
inline constexpr int baseBlockSize = 512;

inline int truncatedRate (double rate) noexcept
{
    return rate > 0.0 ? (int) rate : 0;
}

inline double chooseBaseRate (double deviceRate) noexcept
{
    const auto r = truncatedRate (deviceRate);
    return r > 0 && r % 48000 == 0 ? 48000.0 : 44100.0;
}

/** How many base-rate periods fit in the device rate: 2 for 96000 and 88200,
        1 for 48000 and 44100, 0 below the base rate's family.
    */
inline int rateMultiple (double deviceRate) noexcept
{
    const auto r = truncatedRate (deviceRate);
    return r > 0 && r % 48000 == 0 ? r / 48000 : r / 44100;
}

/** The device buffer for a rate: the processing block scaled by the rate's
        multiple of its family, or the processing block for other rates.
    */
inline int getScaledBufferSize (double deviceRate, int blockSize = baseBlockSize) noexcept
{
    const auto r = truncatedRate (deviceRate);

    if (r > 0 && r % 48000 == 0)
        return blockSize * (r / 48000);

    if (r > 0 && r % 44100 == 0)
        return blockSize * (r / 44100);

    return blockSize;
}

/** Any difference at all between the two rates is resampled. */
inline bool needsResampling (double deviceRate) noexcept
{
    return truncatedRate (deviceRate) > 0 && truncatedRate (deviceRate) != (int) chooseBaseRate (deviceRate);
}
} // namespace EngineRates

} // namespace ambiro
