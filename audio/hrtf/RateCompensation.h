#pragma once

namespace ambiro
{

/** 44100 / rate for the standard rates above 44100 Hz (1 for any other rate):
    a response designed at 44100 Hz and resampled to a higher rate sums to
    that much more, and this gain brings it back.
*/
inline float getRateCompensationGain (int rate) noexcept
{
    switch (rate)
    {
        case 48000:
            return 0.91875f;
        case 88200:
            return 0.5f;
        case 96000:
            return 0.459375f;
        case 176400:
            return 0.25f;
        case 192000:
            return 0.2296875f;
        case 352800:
            return 0.125f;
        case 384000:
            return 0.11484375f;
        case 705600:
            return 0.0625f;
        case 768000:
            return 0.057421874f;
        default:
            return 1.0f;
    }
}

} // namespace ambiro
