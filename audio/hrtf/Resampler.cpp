#include "audio/hrtf/Resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace ambiro
{
namespace
{
bool convertOne (const float* input, int numIn, double sourceRate, double destRate, int numOut,
                 std::vector<float>& result)
{
    const std::vector<double> in (input, input + numIn);
    std::vector<double> out ((size_t) numOut, 0.0);

    // Double-precision, very high quality: a response is converted once
    // per load. One signal per call: soxr's multi-channel mode is far
    // slower for a thousand short signals.
    const auto ioSpec = soxr_io_spec (SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const auto qualitySpec = soxr_quality_spec (SOXR_VHQ, 0);
    const auto runtimeSpec = soxr_runtime_spec (1);
    size_t done = 0;

    if (soxr_oneshot (sourceRate, destRate, 1, in.data(), in.size(), nullptr, out.data(), out.size(), &done, &ioSpec,
                      &qualitySpec, &runtimeSpec)
        != nullptr)
        return false;

    // A requested length beyond what the signal yields stays zero.
    std::fill (out.begin() + (std::ptrdiff_t) std::min (done, out.size()), out.end(), 0.0);
    result.assign (out.begin(), out.end());
    return true;
}
} // namespace

int Resampler::getResampledLength (int numInputSamples, double sourceRate, double destRate) noexcept
{
    if (numInputSamples <= 0 || sourceRate <= 0.0 || destRate <= 0.0)
        return 0;

    // A hair of tolerance keeps exact ratios from losing a sample to rounding.
    return (int) std::floor ((double) numInputSamples * destRate / sourceRate + 1.0e-9);
}

std::vector<std::vector<float>> Resampler::resample (const std::vector<const float*>& inputs, int numInputSamples,
                                                     double sourceRate, double destRate, int numOutputSamples)
{
    if (numInputSamples <= 0 || numOutputSamples <= 0 || ! (sourceRate > 0.0) || ! (destRate > 0.0)
        || std::any_of (inputs.begin(), inputs.end(), [] (const float* p) { return p == nullptr; }))
        return {};

    std::vector<std::vector<float>> results (inputs.size());

    for (size_t c = 0; c < inputs.size(); ++c)
    {
        if (sourceRate == destRate)
        {
            results[c].assign ((size_t) numOutputSamples, 0.0f);
            std::copy_n (inputs[c], std::min (numInputSamples, numOutputSamples), results[c].begin());
        }
        else if (! convertOne (inputs[c], numInputSamples, sourceRate, destRate, numOutputSamples, results[c]))
        {
            return {};
        }
    }

    return results;
}

std::vector<float> Resampler::resample (const std::vector<float>& input, double sourceRate, double destRate)
{
    const auto numIn = (int) input.size();
    auto results
        = resample ({ input.data() }, numIn, sourceRate, destRate, getResampledLength (numIn, sourceRate, destRate));
    return results.empty() ? std::vector<float> {} : std::move (results.front());
}

} // namespace ambiro
