#pragma once

#include <vector>

namespace ambiro
{

/** One-shot, linear-phase sample-rate conversion of whole short signals
    (impulse responses), for work done at load time, never on the audio thread.
*/
struct Resampler
{
    /** The length of a signal at the new rate: numInputSamples times
        destRate / sourceRate, rounded down.
    */
    static int getResampledLength (int numInputSamples, double sourceRate, double destRate) noexcept;

    /** Converts signals of numInputSamples each from sourceRate to destRate
        and returns exactly numOutputSamples values per signal, aligned with
        the input (the filter's delay is compensated). Values are not
        rescaled. Invalid rates or lengths give an empty result.
    */
    static std::vector<std::vector<float>> resample (const std::vector<const float*>& inputs, int numInputSamples,
                                                     double sourceRate, double destRate, int numOutputSamples);

    /** One signal to getResampledLength() samples. */
    static std::vector<float> resample (const std::vector<float>& input, double sourceRate, double destRate);
};

} // namespace ambiro
