#pragma once

#include "audio/hrtf/AlignedFloats.h"
#include "audio/hrtf/HrtfSet.h"
#include "audio/hrtf/RealFft.h"
#include "audio/hrtf/RealtimeExchange.h"
#include "audio/hrtf/SpectrumProducts.h"

#include <array>
#include <memory>
#include <vector>

namespace ambiro
{

/** Convolves up to eight input streams (slots) with two-ear filter pairs and
    sums the results per ear, in the frequency domain.

    Uniformly partitioned overlap-save: each slot's input is transformed once
    per partition, multiplied with both ears' filter partitions against the
    slot's spectral history, the products are summed per ear and two inverse
    transforms make the output. Blocks of any length are accepted without
    added latency: a block that ends inside a partition is transformed with
    the partition's missing part as silence, which is exact for every sample
    already received, and the partition is transformed again as more of it
    arrives. The contribution of older partitions is summed once per
    partition. Blocks of exactly the partition size (the prepared block size
    when it is a power of two) cost one transform per slot and two inverse
    transforms.

    Filter sets are built off the audio thread and picked up atomically at
    the next block, which crossfades from the old filters to the new ones
    over that block; the history is shared, so new filters apply to the
    whole past input at once. process() neither allocates nor waits.
*/
class BinauralConvolutionEngine
{
public:
    static constexpr int maxSlots = 8;
    using FftBackend = RealFft::Backend;

    /** Filters for every slot, transformed and partitioned for one partition size. */
    class FilterSet
    {
    public:
        int getBlockSize() const noexcept { return partitionSize; }

        /** Partitions of the slot's longer ear (trailing silence is not stored). */
        int getNumPartitions (int slot) const noexcept;

    private:
        friend class BinauralConvolutionEngine;

        struct Slot
        {
            std::array<int, 2> numPartitions {};  // per ear
            std::array<AlignedFloats, 2> spectra; // per ear: partition after partition, each spectrumStride floats
        };

        int partitionSize = 0, longestPartitions = 0;
        FftBackend backend = FftBackend::fftw;
        std::array<Slot, maxSlots> slots;
    };

    BinauralConvolutionEngine();
    ~BinauralConvolutionEngine();

    /** The transform to use from the next prepare() on (FFTW unless told). */
    void setFftBackend (FftBackend newBackend) noexcept { requestedBackend = newBackend; }
    FftBackend getFftBackend() const noexcept { return fft != nullptr ? fft->getBackend() : requestedBackend; }

    /** Allocates for blocks of up to blockSize samples (larger ones are
        split), filters of up to maxFilterLength samples and numSlots input
        slots; clears the history. The partition size is blockSize rounded up
        to a power of two. Not while process() may run.
    */
    void prepare (int blockSize, int maxFilterLength, int numSlots = maxSlots);

    /** The block size prepared for (0 before prepare()). */
    int getBlockSize() const noexcept { return blockSize; }
    int getPartitionSize() const noexcept { return partitionSize; }
    int getNumSlots() const noexcept { return numSlots; }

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

    /** Renders numSamples samples (any number): slotInputs[s] is slot s's
        input (nullptr: silence), left and right receive the sums (replaced,
        not added). Audio thread.
    */
    void process (const float* const* slotInputs, int numSamples, float* left, float* right) noexcept;

private:
    /** The sum of the older partitions' products for one filter set, per ear. */
    struct Tail
    {
        std::array<AlignedFloats, 2> sums;
        std::array<bool, 2> hasProducts {}; // false: that ear's sum is zero
        bool valid = false;
    };

    void processPiece (const float* const* slotInputs, int numSamples, float* left, float* right) noexcept;
    void takeInput (const float* const* slotInputs, int offset, int numSamples) noexcept;
    void renderChunk (const FilterSet& filters, Tail& tail, float* left, float* right, int numSamples) noexcept;
    std::array<bool, 2> gatherProducts (const FilterSet& filters, int firstPartition, int endPartition) noexcept;
    void finishPartition() noexcept;
    void growHistory (int newLength) noexcept;
    int historyIndex (int partitionsAgo) const noexcept;
    const float* historySpectrum (int slot, int index) const noexcept;

    FftBackend requestedBackend = FftBackend::fftw;
    std::unique_ptr<RealFft> fft;
    int blockSize = 0, partitionSize = 0, spectrumStride = 0, maxPartitions = 0, numSlots = 0;

    // Per slot: the overlap-save window (the previous partition, then the
    // current one as far as it has arrived, then silence), a ring of spectra
    // (the current window's at historyHead, older partitions behind it), and
    // which ring entries are silent, so that their products are skipped.
    // The ring is allocated for the longest filters prepared for, but only
    // historyLength entries are in use: as many partitions as the longest
    // filters handed over so far, so that short filters keep it in cache.
    std::array<AlignedFloats, maxSlots> windows, history;
    std::array<std::vector<char>, maxSlots> silentEntries;
    std::array<int, maxSlots> quietSamples {}; // input samples since the slot last had input (capped)
    int historyHead = 0, historyLength = 1, position = 0;

    AlignedFloats sumLeft, sumRight, timeBuffer, fadeLeft, fadeRight;
    std::vector<SpectrumProducts::Product> products; // the products of one sum, gathered
    int numProducts = 0;
    Tail currentTail, fadeTail;

    RealtimeExchange<FilterSet> exchange;
    FilterSet* current = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BinauralConvolutionEngine)
};

} // namespace ambiro
