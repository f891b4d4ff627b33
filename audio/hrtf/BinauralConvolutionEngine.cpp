/*
 * Filters several inputs with a pair of responses each and sums them into two outputs, working on
 * spectra of partitions. prepare() fixes the sizes, makeFilterSet() cuts and transforms the
 * responses, and setFilters() publishes the result for process() to pick up. Each piece of a block
 * is split at partition boundaries: takeInput() updates the newest input spectra, renderChunk()
 * multiplies them and the older ones with the filters, and finishPartition() moves on once a
 * partition is full. The chunks share position, the ring of input spectra and the scratch list of
 * products, so these steps depend on their order.
 */
#include "audio/hrtf/BinauralConvolutionEngine.h"

#include "audio/hrtf/SpectrumProducts.h"

#include <algorithm>
#include <cstring>

namespace ambiro
{
namespace
{
// A block size of 5 would round up to 8 and is raised to 16. Above the upper limit a block is
// longer than a partition, and processPiece() then passes through several partitions.
constexpr int minPartitionSize = 16;
constexpr int maxPartitionSize = 1 << 15; // transforms of up to 2^16 points

// Gives the exponent of a power of two: 1024 gives 10. Other values round up.
int orderOf (int powerOfTwo) noexcept
{
    int order = 0;

    while ((1 << order) < powerOfTwo)
        ++order;

    return order;
}

// The ranges must not overlap. The callers here move data by at least its own length.
void copyFloats (float* destination, const float* source, int count) noexcept
{
    std::memcpy (destination, source, sizeof (float) * (size_t) count);
}

void clearFloats (float* destination, int count) noexcept
{
    std::memset (destination, 0, sizeof (float) * (size_t) count);
}
} // namespace

int BinauralConvolutionEngine::FilterSet::getNumPartitions (int slot) const noexcept
{
    if (! juce::isPositiveAndBelow (slot, maxSlots))
        return 0;

    const auto& counts = slots[(size_t) slot].numPartitions;
    return std::max (counts[0], counts[1]);
}

BinauralConvolutionEngine::BinauralConvolutionEngine() = default;
BinauralConvolutionEngine::~BinauralConvolutionEngine() = default;

// A block size of 480 gives partitions of 512 and transforms of 1024 points. A filter of 2000
// samples then needs (2000 + 511) / 512 = 4 partitions.
void BinauralConvolutionEngine::prepare (int newBlockSize, int maxFilterLength, int newNumSlots)
{
    blockSize = std::max (1, newBlockSize);
    partitionSize = juce::jlimit (minPartitionSize, maxPartitionSize, juce::nextPowerOfTwo (blockSize));

    if (fft == nullptr || fft->getSize() != 2 * partitionSize || fft->getBackend() != requestedBackend)
        fft = std::make_unique<RealFft> (orderOf (2 * partitionSize), requestedBackend);

    spectrumStride = fft->getSpectrumStride();
    maxPartitions = std::max (1, (std::max (1, maxFilterLength) + partitionSize - 1) / partitionSize);
    numSlots = juce::jlimit (1, maxSlots, newNumSlots);

    for (int s = 0; s < maxSlots; ++s)
    {
        const auto used = s < numSlots;
        windows[(size_t) s].resize (used ? (size_t) (2 * partitionSize) : 0);
        history[(size_t) s].resize (used ? (size_t) (maxPartitions * spectrumStride) : 0);
        // Every ring entry starts as silent, so no product is made from a partition that has had
        // no input.
        silentEntries[(size_t) s].assign (used ? (size_t) maxPartitions : 0, 1);
        // Starting at the cap makes a slot without input count as silent from the first chunk,
        // with no transform.
        quietSamples[(size_t) s] = 2 * partitionSize;
    }

    historyHead = 0;
    historyLength = 1;
    position = 0;
    // Room for every partition of every slot, so gatherProducts() can fill the list without
    // allocating.
    products.resize ((size_t) (numSlots * maxPartitions));
    numProducts = 0;
    sumLeft.resize ((size_t) spectrumStride);
    sumRight.resize ((size_t) spectrumStride);
    timeBuffer.resize ((size_t) (2 * partitionSize));
    fadeLeft.resize ((size_t) blockSize);
    fadeRight.resize ((size_t) blockSize);

    for (auto* tail : { &currentTail, &fadeTail })
    {
        for (auto& sum : tail->sums)
            sum.resize ((size_t) spectrumStride);

        // The sums belong to the old history and filters, so they must be made again before use.
        tail->valid = false;
    }

    // Filters made for another partition size or transform no longer fit.
    current = nullptr;
    exchange.holdPrevious (nullptr);

    // A published set that still fits stays and is picked up by the next process(). One that does
    // not is withdrawn, and the output is silent until setFilters() brings another.
    if (const auto* latest = exchange.peekLatest();
        latest != nullptr && (latest->partitionSize != partitionSize || latest->backend != fft->getBackend()))
        exchange.publish (nullptr);
}

std::unique_ptr<BinauralConvolutionEngine::FilterSet>
    BinauralConvolutionEngine::makeFilterSet (const std::vector<HRTFFilterPair>& pairs) const
{
    // The partition size and the transform are known only after prepare(); before it the result is
    // null.
    if (fft == nullptr)
        return {};

    auto set = std::make_unique<FilterSet>();
    set->partitionSize = partitionSize;
    set->backend = fft->getBackend();

    // A transform of our own: the audio thread may be using the engine's.
    RealFft transform (orderOf (2 * partitionSize), set->backend);
    AlignedFloats padded ((size_t) (2 * partitionSize));

    // The scale the inverse transform leaves out is folded into the filters.
    const auto scale = transform.getInverseScale();

    // Pairs beyond the prepared slots are ignored. Slots without a usable pair keep zero
    // partitions, so gatherProducts() finds nothing to do for them.
    for (size_t s = 0; s < std::min (pairs.size(), (size_t) numSlots); ++s)
    {
        const auto& pair = pairs[s];

        if (pair.getNumChannels() < 2 || pair.getNumSamples() == 0)
            continue;

        for (size_t ear = 0; ear < 2; ++ear)
        {
            const auto* response = pair.getReadPointer ((int) ear);
            auto length = std::min (pair.getNumSamples(), maxPartitions * partitionSize);

            // Trailing silence costs products and adds nothing.
            while (length > 0 && response[length - 1] == 0.0f)
                --length;

            // Rounded up: 1025 samples in partitions of 512 make 3, the last holding one sample. A
            // response of zeros alone gives 0 partitions, and the ear then has no spectra.
            const auto numPartitions = (length + partitionSize - 1) / partitionSize;
            auto& spectra = set->slots[s].spectra[ear];
            spectra.resize ((size_t) (numPartitions * spectrumStride));
            set->slots[s].numPartitions[ear] = numPartitions;
            set->longestPartitions = std::max (set->longestPartitions, numPartitions);

            for (int p = 0; p < numPartitions; ++p)
            {
                // The second half must be zero for overlap-save to give an exact second half of
                // output. Clearing each time also removes what the previous partition left behind
                // a shorter last one.
                padded.clear();
                const auto start = p * partitionSize;
                const auto count = std::min (partitionSize, length - start);
                juce::FloatVectorOperations::copyWithMultiply (padded.data(), response + start, scale, count);
                transform.forward (padded.data(), spectra.data() + p * spectrumStride);
            }
        }
    }

    return set;
}

void BinauralConvolutionEngine::setFilters (std::unique_ptr<FilterSet> filters)
{
    // A set fits only the partition size it was made for, so it must be made again after a
    // prepare() that changes that size.
    jassert (filters == nullptr || filters->partitionSize == partitionSize);
    exchange.publish (std::move (filters));
}

//==============================================================================
void BinauralConvolutionEngine::process (const float* const* slotInputs, int numSamples, float* left,
                                         float* right) noexcept
{
    if (numSamples <= 0)
        return;

    if (fft == nullptr)
    {
        clearFloats (left, numSamples);
        clearFloats (right, numSamples);
        return;
    }

    // Longer blocks than prepared run as several, so that a crossfade fits its buffers.
    for (int offset = 0; offset < numSamples; offset += blockSize)
    {
        // Unfed slots stay null here, so the offset is not added to a null pointer and takeInput()
        // can recognise them.
        std::array<const float*, maxSlots> inputs {};

        for (int s = 0; s < numSlots; ++s)
            if (slotInputs != nullptr && slotInputs[s] != nullptr)
                inputs[(size_t) s] = slotInputs[s] + offset;

        // With a block size of 512, 1200 samples run as 512, 512 and 176.
        processPiece (inputs.data(), std::min (blockSize, numSamples - offset), left + offset, right + offset);
    }
}

void BinauralConvolutionEngine::processPiece (const float* const* slotInputs, int numSamples, float* left,
                                              float* right) noexcept
{
    // The set in use is passed on before the next one is acquired, because a crossfade goes on
    // reading it as fadeFrom to the end of this piece.
    exchange.holdPrevious (current);
    auto* next = exchange.acquire();
    const FilterSet* fadeFrom = nullptr;

    if (next != current)
    {
        // The old set's sums are still right for this partition: they move
        // with it, and the new set's are made when first needed.
        fadeFrom = current;
        // The swap exchanges the buffers together with their valid flags, without allocating. What
        // lands in currentTail was made with some other set, hence the reset.
        std::swap (currentTail, fadeTail);
        currentTail.valid = false;
        current = next;

        // The history is capped at what prepare() allocated. A set longer than that contributes
        // only its first maxPartitions partitions, as gatherProducts() stops at historyLength.
        if (current != nullptr && current->longestPartitions > historyLength)
            growHistory (std::min (current->longestPartitions, maxPartitions));
    }

    // A chunk ends at the latest where the partition does. With partitions of 512 and position at
    // 400, 300 samples run as 112 and 188.
    for (int done = 0; done < numSamples;)
    {
        const auto count = std::min (numSamples - done, partitionSize - position);
        takeInput (slotInputs, done, count);

        if (current != nullptr)
        {
            renderChunk (*current, currentTail, left + done, right + done, count);
        }
        else
        {
            clearFloats (left + done, count);
            clearFloats (right + done, count);
        }

        // Both sets render the same chunk from the same history. This has to happen before
        // finishPartition(), which resets position and ages every ring entry by one.
        if (fadeFrom != nullptr && current != nullptr)
            renderChunk (*fadeFrom, fadeTail, fadeLeft.data() + done, fadeRight.data() + done, count);

        done += count;

        if (position == partitionSize)
            finishPartition();
    }

    // New filters fade in over one block, so that a change never clicks.
    if (fadeFrom != nullptr && current != nullptr)
    {
        // For 4 samples the new gain runs 0, 0.25, 0.5, 0.75, so the first sample is entirely the
        // old filters' and the next piece continues at full gain.
        const auto step = 1.0f / (float) numSamples;
        float* outputs[] = { left, right };
        const float* old[] = { fadeLeft.data(), fadeRight.data() };

        for (int ear = 0; ear < 2; ++ear)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto gain = (float) i * step;
                outputs[ear][i] = outputs[ear][i] * gain + old[ear][i] * (1.0f - gain);
            }
    }
}

// Appends the chunk to each slot's window and renews the spectrum at historyHead. While a
// partition fills over several chunks, the same ring entry is written again each time; position
// already includes the chunk when renderChunk() reads it.
void BinauralConvolutionEngine::takeInput (const float* const* slotInputs, int offset, int numSamples) noexcept
{
    for (int s = 0; s < numSlots; ++s)
    {
        const auto* input = slotInputs[s];
        auto* window = windows[(size_t) s].data();
        auto& quiet = quietSamples[(size_t) s];

        if (input != nullptr)
        {
            copyFloats (window + partitionSize + position, input + offset, numSamples);
            quiet = 0;
        }
        else
        {
            clearFloats (window + partitionSize + position, numSamples);
            // The cap keeps the counter from overflowing in a long silence and is still enough for
            // the test below, where position is at most partitionSize.
            quiet = std::min (quiet + numSamples, 2 * partitionSize);
        }
    }

    position += numSamples;

    // The window as far as it has arrived, with silence after it: its
    // spectrum is exact for every output sample received so far. A window
    // of silence needs no transform, and its products are skipped.
    for (int s = 0; s < numSlots; ++s)
    {
        // The window holds partitionSize + position received samples. With partitions of 512 and
        // position at 200, a slot is silent after 712 samples without an input pointer. A buffer
        // of zeros counts as input. The spectrum of a silent entry is left stale, so the flag must
        // be checked before the entry is read.
        const auto silent = quietSamples[(size_t) s] >= partitionSize + position;
        silentEntries[(size_t) s][(size_t) historyHead] = silent ? 1 : 0;

        if (! silent)
            fft->forward (windows[(size_t) s].data(), history[(size_t) s].data() + historyHead * spectrumStride);
    }
}

// Computes one chunk for one filter set. The sum over partitions 1 and older is kept in the tail
// for the rest of the partition; partition 0 is multiplied anew for each chunk, because its input
// spectrum has changed.
void BinauralConvolutionEngine::renderChunk (const FilterSet& filters, Tail& tail, float* left, float* right,
                                             int numSamples) noexcept
{
    if (! tail.valid)
    {
        // The older partitions' products change only when a partition completes.
        tail.hasProducts = gatherProducts (filters, 1, maxPartitions);
        SpectrumProducts::sumProducts (tail.sums[0].data(), tail.sums[1].data(), nullptr, nullptr, products.data(),
                                       numProducts, spectrumStride);
        tail.valid = true;
    }

    // This refills the shared product list, so the tail's sum above must be finished first.
    // Partition 0 is then added on top of the tail.
    auto hasProducts = gatherProducts (filters, 0, 1);
    SpectrumProducts::sumProducts (sumLeft.data(), sumRight.data(), tail.sums[0].data(), tail.sums[1].data(),
                                   products.data(), numProducts, spectrumStride);

    // Overlap-save: the second half of the window's output is exact; this
    // chunk's samples end where the received input ends. An ear without
    // products (all its inputs silent) is silent: no transform needed.
    const auto first = partitionSize + position - numSamples;
    float* spectra[] = { sumLeft.data(), sumRight.data() };
    float* outputs[] = { left, right };

    for (size_t ear = 0; ear < 2; ++ear)
    {
        // Both parts count: with the newest window silent, older input can still ring on through
        // the tail.
        if (! hasProducts[ear] && ! tail.hasProducts[ear])
        {
            clearFloats (outputs[ear], numSamples);
            continue;
        }

        fft->inverse (spectra[ear], timeBuffer.data());
        // With partitions of 512, position at 300 and a chunk of 100, first is 712: the copy
        // covers 712 to 811, which are samples 200 to 299 of this partition.
        copyFloats (outputs[ear], timeBuffer.data() + first, numSamples);
    }
}

// Lists the products of the partitions from firstPartition up to, but not including, endPartition,
// and returns which ears have at least one. The list stays valid until the next call.
std::array<bool, 2> BinauralConvolutionEngine::gatherProducts (const FilterSet& filters, int firstPartition,
                                                               int endPartition) noexcept
{
    numProducts = 0;
    std::array<bool, 2> any {};

    for (int s = 0; s < numSlots; ++s)
    {
        const auto& slot = filters.slots[(size_t) s];
        // Stopping at historyLength keeps the ring index from wrapping round to an entry already
        // used for a younger partition.
        const auto end
            = std::min ({ endPartition, historyLength, std::max (slot.numPartitions[0], slot.numPartitions[1]) });

        for (int p = firstPartition; p < end; ++p)
        {
            const auto index = historyIndex (p);

            // Silent input adds nothing.
            if (silentEntries[(size_t) s][(size_t) index] != 0)
                continue;

            auto& product = products[(size_t) numProducts++];
            product.x = historySpectrum (s, index);
            // One input spectrum serves both ears. Where one ear's response is shorter, its
            // pointer is null and only the other ear gets a product.
            product.hA = p < slot.numPartitions[0] ? slot.spectra[0].data() + p * spectrumStride : nullptr;
            product.hB = p < slot.numPartitions[1] ? slot.spectra[1].data() + p * spectrumStride : nullptr;
            any[0] = any[0] || product.hA != nullptr;
            any[1] = any[1] || product.hB != nullptr;
        }
    }

    return any;
}

void BinauralConvolutionEngine::finishPartition() noexcept
{
    // The completed partition becomes the first half of the next window.
    for (int s = 0; s < numSlots; ++s)
    {
        auto* window = windows[(size_t) s].data();
        // The second half is copied before it is cleared. The clearing matters because takeInput()
        // writes only the samples received and relies on silence behind them.
        copyFloats (window, window + partitionSize, partitionSize);
        clearFloats (window + partitionSize, partitionSize);
    }

    // The new head overwrites the oldest entry. Each remaining spectrum now meets the next filter
    // partition, so neither tail sum holds any longer.
    historyHead = (historyHead + 1) % historyLength;
    position = 0;
    currentTail.valid = false;
    fadeTail.valid = false;
}

// Growing from 4 to 6 entries with the head at 1 moves entries 3 and 2 to 5 and 4 and marks 2 and
// 3 silent. Entry 3 was 2 partitions old, and so is entry 5 under the new length. The caller keeps
// newLength within the allocation and not below the current length.
void BinauralConvolutionEngine::growHistory (int newLength) noexcept
{
    // Entry p (p partitions ago) lies at (head - p) mod length. Those behind
    // the head in memory move up by the growth, so that every entry keeps its
    // age under the new length; the entries opened between them hold no
    // input yet (silent). Rare: only a set longer than any before grows it.
    const auto growth = newLength - historyLength;

    for (int s = 0; s < numSlots; ++s)
    {
        auto* spectra = history[(size_t) s].data();
        auto& silent = silentEntries[(size_t) s];

        // Runs from the top down, so that an entry is moved before a lower one can be written over
        // it.
        for (int i = historyLength - 1; i > historyHead; --i)
        {
            copyFloats (spectra + (i + growth) * spectrumStride, spectra + i * spectrumStride, spectrumStride);
            silent[(size_t) (i + growth)] = silent[(size_t) i];
        }

        // The opened entries may still hold old spectra; the flag alone keeps them out of the
        // sums.
        for (int i = historyHead + 1; i <= historyHead + growth; ++i)
            silent[(size_t) i] = 1;
    }

    historyLength = newLength;
}

// Adding the length keeps the left side of % from going negative: with the head at 1 and 4
// entries, 3 partitions ago is (1 - 3 + 4) % 4 = 2. partitionsAgo must be below historyLength.
int BinauralConvolutionEngine::historyIndex (int partitionsAgo) const noexcept
{
    return (historyHead - partitionsAgo + historyLength) % historyLength;
}

// The index is a place in the ring, as historyIndex() returns it, not an age in partitions.
const float* BinauralConvolutionEngine::historySpectrum (int slot, int index) const noexcept
{
    return history[(size_t) slot].data() + index * spectrumStride;
}

} // namespace ambiro
