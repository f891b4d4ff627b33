#include "audio/engine/DriftResampler.h"

#include <cmath>
#include <cstring>

namespace ambiro
{

namespace
{
// Cut-off (half-amplitude) as a share of the sample rate, and the Kaiser
// window's shape: flat to about 0.41 of the rate, images near Nyquist
// attenuated; enough for ratios that differ from one by parts per thousand.
constexpr double cutoff = 0.46;
constexpr double kaiserBeta = 8.0;

// Lanes of the partial sums: independent, so the compiler can vectorise the
// dot products without reordering a floating-point sum.
constexpr int lanes = 8;
static_assert (DriftResampler::numTaps % lanes == 0);

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;

    for (int k = 1; k < 64; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;

        if (term < sum * 1.0e-16)
            break;
    }

    return sum;
}

double kernel (double t)
{
    constexpr auto half = (double) DriftResampler::halfLength;

    if (std::abs (t) >= half)
        return 0.0;

    const auto x = juce::MathConstants<double>::twoPi * cutoff * t;
    const auto sinc = std::abs (t) < 1.0e-12 ? 1.0 : std::sin (x) / x;
    const auto r = t / half;
    const auto window = besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / besselI0 (kaiserBeta);
    return sinc * window;
}

float dot (const float* a, const float* b) noexcept
{
    float partial[lanes] {};

    for (int j = 0; j < DriftResampler::numTaps; j += lanes)
        for (int l = 0; l < lanes; ++l)
            partial[l] += a[j + l] * b[j + l];

    float sum = 0.0f;

    for (auto p : partial)
        sum += p;

    return sum;
}
} // namespace

DriftResampler::DriftResampler (int channels, int maxInput)
    : numChannels (juce::jmax (1, channels))
    , maxInputFrames (juce::jmax (1, maxInput))
    , maxOutputFrames ((int) std::ceil ((maxInputFrames + numTaps) / (1.0 - maxDeviation)) + 2)
    , coefficients ((size_t) (numPhases + 1) * numTaps)
    , deltas ((size_t) numPhases * numTaps)
    , tapsForSample ((size_t) numTaps)
    , history (numChannels, maxInputFrames + 2 * numTaps + 4)
{
    // Phase p interpolates at a fraction p / numPhases past an input frame;
    // tap j reads the frame (j - halfLength + 1) away from it. Each phase is
    // normalised so that a steady level passes unchanged at every fraction.
    for (int p = 0; p <= numPhases; ++p)
    {
        const auto fraction = (double) p / numPhases;
        auto* taps = coefficients.data() + (size_t) p * numTaps;
        double sum = 0.0;

        for (int j = 0; j < numTaps; ++j)
            sum += kernel ((double) (j - halfLength + 1) - fraction);

        for (int j = 0; j < numTaps; ++j)
            taps[j] = (float) (kernel ((double) (j - halfLength + 1) - fraction) / sum);
    }

    for (int p = 0; p < numPhases; ++p)
        for (int j = 0; j < numTaps; ++j)
            deltas[(size_t) (p * numTaps + j)]
                = coefficients[(size_t) ((p + 1) * numTaps + j)] - coefficients[(size_t) (p * numTaps + j)];

    reset();
}

void DriftResampler::reset() noexcept
{
    // The first output lands on the first input frame: the frames before it
    // that the filter reads are silence.
    history.clear();
    heldFrames = halfLength - 1;
    position = (double) (halfLength - 1);
}

int DriftResampler::process (const juce::AudioBuffer<float>& input, int numFrames, double inputStep,
                             juce::AudioBuffer<float>& dest) noexcept
{
    const auto channels = juce::jmin (numChannels, input.getNumChannels(), dest.getNumChannels());
    numFrames = juce::jlimit (
        0, juce::jmin (maxInputFrames, input.getNumSamples(), history.getNumSamples() - heldFrames), numFrames);

    for (int ch = 0; ch < channels; ++ch)
        std::memcpy (history.getWritePointer (ch, heldFrames), input.getReadPointer (ch),
                     sizeof (float) * (size_t) numFrames);

    for (int ch = channels; ch < numChannels; ++ch)
        std::memset (history.getWritePointer (ch, heldFrames), 0, sizeof (float) * (size_t) numFrames);

    heldFrames += numFrames;

    const auto step = juce::jlimit (1.0 - maxDeviation, 1.0 + maxDeviation, inputStep);
    const auto room = juce::jmin (maxOutputFrames, dest.getNumSamples());
    auto* taps = tapsForSample.data();
    int produced = 0;

    for (; produced < room; ++produced)
    {
        const auto index = (int) position;

        if (index + halfLength >= heldFrames)
            break;

        const auto phase = (position - index) * numPhases;
        const auto p = juce::jmin ((int) phase, numPhases - 1);
        const auto weight = (float) (phase - p);
        const auto* base = coefficients.data() + (size_t) p * numTaps;
        const auto* delta = deltas.data() + (size_t) p * numTaps;

        for (int j = 0; j < numTaps; ++j)
            taps[j] = base[j] + weight * delta[j];

        const auto first = index - halfLength + 1;

        for (int ch = 0; ch < channels; ++ch)
            dest.getWritePointer (ch)[produced] = dot (history.getReadPointer (ch, first), taps);

        position += step;
    }

    // Keep only what the next output reads.
    const auto consumed = juce::jlimit (0, heldFrames, (int) position - halfLength + 1);

    if (consumed > 0)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = history.getWritePointer (ch);
            std::memmove (samples, samples + consumed, sizeof (float) * (size_t) (heldFrames - consumed));
        }

        heldFrames -= consumed;
        position -= consumed;
    }

    return produced;
}

} // namespace ambiro
