#pragma once

#include "audio/hrtf/HrtfSet.h"
#include "audio/hrtf/RealtimeExchange.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace ambiro
{

/** Convolves up to eight input streams (slots) with two-ear filter pairs and
    sums the results per ear, in the frequency domain.

    Uniformly partitioned overlap-save with partitions of one block: each
    slot's block is transformed once, multiplied with both ears' filter
    partitions against the slot's spectral history, the products are summed
    per ear and two inverse transforms make the output. With blocks of the
    prepared size the output has no latency beyond the filters' own.

    Filter sets are built off the audio thread and picked up atomically at
    the next block, which crossfades from the old filters to the new ones.
    process() neither allocates nor waits.
*/
class BinauralConvolutionEngine
{
public:
    static constexpr int maxSlots = 8;

    /** Filters for every slot, transformed and partitioned for one block size. */
    class FilterSet
    {
    public:
        int getBlockSize() const noexcept { return blockSize; }
        int getNumPartitions (int slot) const noexcept;

    private:
        friend class BinauralConvolutionEngine;

        struct Slot
        {
            int numPartitions = 0;
            std::array<std::vector<float>, 2> real, imag; // per ear: partition after partition of numBins values
        };

        int blockSize = 0;
        std::array<Slot, maxSlots> slots;
    };

    BinauralConvolutionEngine();
    ~BinauralConvolutionEngine();

    /** Allocates for blocks of blockSize samples (a power of two) and filters
        of up to maxFilterLength samples; clears the history. Not while
        process() may run.
    */
    void prepare (int blockSize, int maxFilterLength);

    int getBlockSize() const noexcept { return blockSize; }

    /** Transforms one pair per slot (an empty pair leaves that slot silent).
        Longer filters than prepared are cut. Any thread but the audio thread.
    */
    std::unique_ptr<FilterSet> makeFilterSet (const std::vector<HRTFFilterPair>& pairs) const;

    /** Hands a filter set to the audio thread (nullptr silences every slot). */
    void setFilters (std::unique_ptr<FilterSet> filters);

    /** True once a filter set was handed over. */
    bool hasFilters() const noexcept { return exchange.peekLatest() != nullptr; }

    /** Frees filter sets the audio thread has left. Any thread but the audio thread. */
    void collectGarbage() { exchange.collectGarbage(); }

    /** Renders one block: slotInputs[s] is slot s's input (nullptr: silence),
        left and right receive the sums (replaced, not added). numSamples
        should be the prepared block size; shorter blocks are padded with
        silence, which is exact for that block but not across blocks.
    */
    void process (const float* const* slotInputs, int numSamples, float* left, float* right) noexcept;

private:
    void transformInputs (const float* const* slotInputs, int numSamples) noexcept;
    void accumulate (const FilterSet& filters, int ear) noexcept;
    void inverseTransform (float* destination, int numSamples) noexcept;

    int blockSize = 0, fftSize = 0, numBins = 0, maxPartitions = 0;
    std::unique_ptr<juce::dsp::FFT> fft;

    // Per slot: the previous input block and a ring of input spectra (newest at historyHead).
    std::array<std::vector<float>, maxSlots> previousInput;
    std::array<std::vector<float>, maxSlots> historyReal, historyImag;
    std::array<int, maxSlots> silentBlocks {};
    int historyHead = 0;

    std::vector<float> fftBuffer, sumReal, sumImag, fadeBuffer;

    RealtimeExchange<FilterSet> exchange;
    FilterSet* current = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BinauralConvolutionEngine)
};

} // namespace ambiro
