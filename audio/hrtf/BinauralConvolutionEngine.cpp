#include "audio/hrtf/BinauralConvolutionEngine.h"

#include <algorithm>
#include <cstring>

namespace ambiro
{

int BinauralConvolutionEngine::FilterSet::getNumPartitions (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, maxSlots) ? slots[(size_t) slot].numPartitions : 0;
}

BinauralConvolutionEngine::BinauralConvolutionEngine() = default;
BinauralConvolutionEngine::~BinauralConvolutionEngine() = default;

void BinauralConvolutionEngine::prepare (int newBlockSize, int maxFilterLength)
{
    jassert (juce::isPowerOfTwo (newBlockSize));
    blockSize = juce::nextPowerOfTwo (std::max (16, newBlockSize));
    fftSize = 2 * blockSize;
    numBins = blockSize + 1;
    maxPartitions = std::max (1, (std::max (1, maxFilterLength) + blockSize - 1) / blockSize);
    fft = std::make_unique<juce::dsp::FFT> (juce::roundToInt (std::log2 ((double) fftSize)));

    for (int s = 0; s < maxSlots; ++s)
    {
        previousInput[(size_t) s].assign ((size_t) blockSize, 0.0f);
        historyReal[(size_t) s].assign ((size_t) (maxPartitions * numBins), 0.0f);
        historyImag[(size_t) s].assign ((size_t) (maxPartitions * numBins), 0.0f);
        silentBlocks[(size_t) s] = maxPartitions;
    }

    historyHead = 0;
    fftBuffer.assign ((size_t) (2 * fftSize), 0.0f);
    sumReal.assign ((size_t) numBins, 0.0f);
    sumImag.assign ((size_t) numBins, 0.0f);
    fadeBuffer.assign ((size_t) blockSize, 0.0f);

    // Filters made for another block size no longer fit.
    current = nullptr;
    exchange.holdPrevious (nullptr);

    if (const auto* latest = exchange.peekLatest(); latest != nullptr && latest->blockSize != blockSize)
        exchange.publish (nullptr);
}

std::unique_ptr<BinauralConvolutionEngine::FilterSet>
    BinauralConvolutionEngine::makeFilterSet (const std::vector<HRTFFilterPair>& pairs) const
{
    if (blockSize == 0)
        return {};

    auto set = std::make_unique<FilterSet>();
    set->blockSize = blockSize;

    juce::dsp::FFT transform (juce::roundToInt (std::log2 ((double) fftSize)));
    std::vector<float> work ((size_t) (2 * fftSize));

    for (size_t s = 0; s < std::min (pairs.size(), (size_t) maxSlots); ++s)
    {
        const auto& pair = pairs[s];
        auto& slot = set->slots[s];

        if (pair.getNumChannels() < 2 || pair.getNumSamples() == 0)
            continue;

        const auto length = std::min (pair.getNumSamples(), maxPartitions * blockSize);
        slot.numPartitions = (length + blockSize - 1) / blockSize;

        for (int ear = 0; ear < 2; ++ear)
        {
            auto& real = slot.real[(size_t) ear];
            auto& imag = slot.imag[(size_t) ear];
            real.resize ((size_t) (slot.numPartitions * numBins));
            imag.resize ((size_t) (slot.numPartitions * numBins));

            for (int p = 0; p < slot.numPartitions; ++p)
            {
                std::fill (work.begin(), work.end(), 0.0f);
                const auto start = p * blockSize;
                const auto count = std::min (blockSize, length - start);
                std::memcpy (work.data(), pair.getReadPointer (ear, start), sizeof (float) * (size_t) count);
                transform.performRealOnlyForwardTransform (work.data(), true);

                for (int k = 0; k < numBins; ++k)
                {
                    real[(size_t) (p * numBins + k)] = work[(size_t) (2 * k)];
                    imag[(size_t) (p * numBins + k)] = work[(size_t) (2 * k + 1)];
                }
            }
        }
    }

    return set;
}

void BinauralConvolutionEngine::setFilters (std::unique_ptr<FilterSet> filters)
{
    jassert (filters == nullptr || filters->blockSize == blockSize);
    exchange.publish (std::move (filters));
}

void BinauralConvolutionEngine::transformInputs (const float* const* slotInputs, int numSamples) noexcept
{
    historyHead = (historyHead + 1) % maxPartitions;
    const auto offset = (size_t) (historyHead * numBins);

    for (size_t s = 0; s < (size_t) maxSlots; ++s)
    {
        const auto* input = slotInputs != nullptr ? slotInputs[s] : nullptr;
        auto* real = historyReal[s].data() + offset;
        auto* imag = historyImag[s].data() + offset;
        auto& previous = previousInput[s];

        if (input == nullptr)
        {
            // A silent slot only needs its history to age out.
            if (silentBlocks[s] < maxPartitions + 1)
            {
                ++silentBlocks[s];
                std::fill (real, real + numBins, 0.0f);
                std::fill (imag, imag + numBins, 0.0f);

                // The last block of input still overlaps into the next transform.
                if (silentBlocks[s] == 1)
                {
                    std::memcpy (fftBuffer.data(), previous.data(), sizeof (float) * (size_t) blockSize);
                    std::fill (fftBuffer.begin() + blockSize, fftBuffer.end(), 0.0f);
                    fft->performRealOnlyForwardTransform (fftBuffer.data(), true);

                    for (int k = 0; k < numBins; ++k)
                    {
                        real[k] = fftBuffer[(size_t) (2 * k)];
                        imag[k] = fftBuffer[(size_t) (2 * k + 1)];
                    }

                    std::fill (previous.begin(), previous.end(), 0.0f);
                }
            }

            continue;
        }

        silentBlocks[s] = 0;
        std::memcpy (fftBuffer.data(), previous.data(), sizeof (float) * (size_t) blockSize);
        std::memcpy (fftBuffer.data() + blockSize, input, sizeof (float) * (size_t) numSamples);
        std::fill (fftBuffer.begin() + blockSize + numSamples, fftBuffer.end(), 0.0f);
        std::memcpy (previous.data(), fftBuffer.data() + blockSize, sizeof (float) * (size_t) blockSize);

        fft->performRealOnlyForwardTransform (fftBuffer.data(), true);

        for (int k = 0; k < numBins; ++k)
        {
            real[k] = fftBuffer[(size_t) (2 * k)];
            imag[k] = fftBuffer[(size_t) (2 * k + 1)];
        }
    }
}

void BinauralConvolutionEngine::accumulate (const FilterSet& filters, int ear) noexcept
{
    std::fill (sumReal.begin(), sumReal.end(), 0.0f);
    std::fill (sumImag.begin(), sumImag.end(), 0.0f);
    auto* __restrict outReal = sumReal.data();
    auto* __restrict outImag = sumImag.data();

    for (size_t s = 0; s < (size_t) maxSlots; ++s)
    {
        const auto& slot = filters.slots[s];
        const auto numPartitions = std::min (slot.numPartitions, maxPartitions);

        // After a slot fell silent its newest spectra are zero: skip them.
        for (int p = std::max (0, silentBlocks[s] - 1); p < numPartitions; ++p)
        {
            const auto historyIndex = (historyHead - p + maxPartitions) % maxPartitions;
            const auto* __restrict xr = historyReal[s].data() + historyIndex * numBins;
            const auto* __restrict xi = historyImag[s].data() + historyIndex * numBins;
            const auto* __restrict hr = slot.real[(size_t) ear].data() + p * numBins;
            const auto* __restrict hi = slot.imag[(size_t) ear].data() + p * numBins;

            for (int k = 0; k < numBins; ++k)
            {
                outReal[k] += xr[k] * hr[k] - xi[k] * hi[k];
                outImag[k] += xr[k] * hi[k] + xi[k] * hr[k];
            }
        }
    }
}

void BinauralConvolutionEngine::inverseTransform (float* destination, int numSamples) noexcept
{
    for (int k = 0; k < numBins; ++k)
    {
        fftBuffer[(size_t) (2 * k)] = sumReal[(size_t) k];
        fftBuffer[(size_t) (2 * k + 1)] = sumImag[(size_t) k];
    }

    std::fill (fftBuffer.begin() + 2 * numBins, fftBuffer.end(), 0.0f);
    fft->performRealOnlyInverseTransform (fftBuffer.data());

    // Overlap-save: the second half holds the block's complete output.
    std::memcpy (destination, fftBuffer.data() + blockSize, sizeof (float) * (size_t) numSamples);
}

void BinauralConvolutionEngine::process (const float* const* slotInputs, int numSamples, float* left,
                                         float* right) noexcept
{
    numSamples = std::min (numSamples, blockSize);

    if (numSamples <= 0)
        return;

    exchange.holdPrevious (current);
    auto* next = exchange.acquire();
    auto* fadeFrom = next != current ? current : nullptr;
    current = next;

    transformInputs (slotInputs, numSamples);

    if (current == nullptr)
    {
        std::fill (left, left + numSamples, 0.0f);
        std::fill (right, right + numSamples, 0.0f);
        return;
    }

    float* outputs[2] = { left, right };

    for (int ear = 0; ear < 2; ++ear)
    {
        accumulate (*current, ear);
        inverseTransform (outputs[ear], numSamples);

        // New filters fade in over one block, so that a change never clicks.
        if (fadeFrom != nullptr)
        {
            accumulate (*fadeFrom, ear);
            inverseTransform (fadeBuffer.data(), numSamples);
            const auto step = 1.0f / (float) numSamples;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto gain = (float) i * step;
                outputs[ear][i] = outputs[ear][i] * gain + fadeBuffer[(size_t) i] * (1.0f - gain);
            }
        }
    }
}

} // namespace ambiro
