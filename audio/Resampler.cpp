/*
 * Converts sample buffers between rates with soxr. The multi-channel resample() checks its
 * arguments, copies when the rates match and otherwise hands groups of channels to convertGroup(),
 * which works in double and stores floats. The single-buffer overload wraps it with the length
 * from getResampledLength(). Refused arguments and failed conversions both give an empty result.
 */
#include "audio/Resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace ambiro
{
namespace
{
// Signals are converted in groups that share one filter design.
constexpr size_t maxChannelsPerPass = 64;

// Fills only results[first] to results[first + count - 1], so results must already have one entry
// per input.
bool convertGroup (const std::vector<const float*>& inputs, size_t first, size_t count, int numIn, double sourceRate,
                   double destRate, int numOut, std::vector<std::vector<float>>& results)
{
    std::vector<std::vector<double>> in (count), out (count);
    std::vector<const double*> inPointers (count);
    std::vector<double*> outPointers (count);

    for (size_t c = 0; c < count; ++c)
    {
        in[c].assign (inputs[first + c], inputs[first + c] + numIn);
        out[c].assign ((size_t) numOut, 0.0);
        inPointers[c] = in[c].data();
        outPointers[c] = out[c].data();
    }

    // Double-precision, very high quality: a response is converted once
    // per load, so accuracy is worth more than speed here.
    const auto ioSpec = soxr_io_spec (SOXR_FLOAT64_S, SOXR_FLOAT64_S);
    const auto qualitySpec = soxr_quality_spec (SOXR_VHQ, 0);
    size_t done = 0;

    // soxr returns null on success and an error text otherwise; done receives the samples produced
    // per channel.
    if (soxr_oneshot (sourceRate, destRate, (unsigned) count, inPointers.data(), (size_t) numIn, nullptr,
                      outPointers.data(), (size_t) numOut, &done, &ioSpec, &qualitySpec, nullptr)
        != nullptr)
        return false;

    for (size_t c = 0; c < count; ++c)
    {
        // A requested length beyond what the signal yields stays zero.
        std::fill (out[c].begin() + (std::ptrdiff_t) std::min (done, out[c].size()), out[c].end(), 0.0);
        results[first + c].assign (out[c].begin(), out[c].end());
    }

    return true;
}
} // namespace

// Rounds down: 441 samples from 44100 to 48000 Hz give 480, and 100 samples from 48000 to 44100 Hz
// give 91 (91.875).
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
    // Written as a negated comparison, the rate checks also refuse NaN.
    if (numInputSamples <= 0 || numOutputSamples <= 0 || ! (sourceRate > 0.0) || ! (destRate > 0.0)
        || std::any_of (inputs.begin(), inputs.end(), [] (const float* p) { return p == nullptr; }))
        return {};

    std::vector<std::vector<float>> results (inputs.size());

    // No filter runs here: a longer input is cut to the requested length and a shorter one is
    // followed by zeros.
    if (sourceRate == destRate)
    {
        for (size_t c = 0; c < inputs.size(); ++c)
        {
            results[c].assign ((size_t) numOutputSamples, 0.0f);
            std::copy_n (inputs[c], std::min (numInputSamples, numOutputSamples), results[c].begin());
        }

        return results;
    }

    for (size_t first = 0; first < inputs.size(); first += maxChannelsPerPass)
    {
        // The last group takes the remainder: 130 channels go as 64, 64 and 2.
        const auto count = std::min (maxChannelsPerPass, inputs.size() - first);

        // One failed group discards the groups already converted, so callers never get a partly
        // filled set.
        if (! convertGroup (inputs, first, count, numInputSamples, sourceRate, destRate, numOutputSamples, results))
            return {};
    }

    return results;
}

// An empty input has length 0, which the other overload refuses, so the result is empty too.
std::vector<float> Resampler::resample (const std::vector<float>& input, double sourceRate, double destRate)
{
    const auto numIn = (int) input.size();
    auto results
        = resample ({ input.data() }, numIn, sourceRate, destRate, getResampledLength (numIn, sourceRate, destRate));
    return results.empty() ? std::vector<float> {} : std::move (results.front());
}

} // namespace ambiro
