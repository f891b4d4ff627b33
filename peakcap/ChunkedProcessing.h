#pragma once

#include "DspTypes.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ambiro::peakcap
{

/** Cuts a caller's channel buffers into chunks of at most maxBlockFrames, converts each to a double-precision block,
    hands it to `processChunk` and writes it back. The whole input of a chunk is read before its output is written,
    so the buffers may be the same. A count of zero or less processes nothing; an unprepared processor outputs
    silence. Denormals are flushed while it runs. */
template <int Channels, typename Sample, typename ProcessChunk>
void processInChunks (const std::array<const Sample*, Channels>& in, const std::array<Sample*, Channels>& out,
                      int32_t n, bool prepared, ProcessChunk&& processChunk) noexcept
{
    if (n <= 0)
        return;

    if (! prepared)
    {
        for (auto* channel : out)
            std::fill (channel, channel + n, Sample {});
        return;
    }

    const ScopedNoDenormals noDenormals;

    for (int32_t start = 0; start < n; start += maxBlockFrames)
    {
        SampleBlock<Channels> block;
        block.count = std::min (maxBlockFrames, n - start);

        for (int i = 0; i < block.count; ++i)
            for (size_t c = 0; c < (size_t) Channels; ++c)
                block.frames[(size_t) i][c] = static_cast<double> (in[c][start + i]);

        processChunk (block);

        for (int i = 0; i < block.count; ++i)
            for (size_t c = 0; c < (size_t) Channels; ++c)
                out[c][start + i] = static_cast<Sample> (block.frames[(size_t) i][c]);
    }
}

template <typename Sample, typename ProcessChunk>
void processStereoInChunks (const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int32_t n, bool prepared,
                            ProcessChunk&& processChunk) noexcept
{
    processInChunks<2, Sample> ({ inL, inR }, { outL, outR }, n, prepared, processChunk);
}

template <typename Sample, typename ProcessChunk>
void processMonoInChunks (const Sample* in, Sample* out, int32_t n, bool prepared, ProcessChunk&& processChunk) noexcept
{
    processInChunks<1, Sample> ({ in }, { out }, n, prepared, processChunk);
}

/** Silences a whole chunk when any of its samples is not finite or implausibly large: such values would otherwise
    poison every filter state they reach. Returns false when it did. */
template <int Channels>
bool silenceUnusableChunk (SampleBlock<Channels>& block) noexcept
{
    for (int i = 0; i < block.count; ++i)
        for (auto v : block.frames[(size_t) i])
            if (! isUsableSample (v))
            {
                std::fill (block.frames.begin(), block.frames.begin() + block.count, Frame<Channels> {});
                return false;
            }

    return true;
}

} // namespace ambiro::peakcap
