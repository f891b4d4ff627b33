#pragma once

#include "peakcap/DspTypes.h"

#include <algorithm>
#include <cstdint>

namespace ambiro::peakcap
{

/** Cuts a caller's stereo buffers into chunks of at most maxBlockFrames, converts each to a double-precision block,
    hands it to `processChunk` and writes it back. The whole input of a chunk is read before its output is written,
    so the buffers may be the same. A count of zero or less processes nothing; an unprepared processor outputs
    silence. Denormals are flushed while it runs. */
template <typename Sample, typename ProcessChunk>
void processStereoInChunks (const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int32_t n, bool prepared,
                            ProcessChunk&& processChunk) noexcept
{
    if (n <= 0)
        return;

    if (! prepared)
    {
        std::fill (outL, outL + n, Sample {});
        std::fill (outR, outR + n, Sample {});
        return;
    }

    const ScopedNoDenormals noDenormals;

    for (int32_t start = 0; start < n; start += maxBlockFrames)
    {
        StereoSampleBlock block;
        block.count = std::min (maxBlockFrames, n - start);

        for (int i = 0; i < block.count; ++i)
            block.frames[(size_t) i] = { static_cast<double> (inL[start + i]), static_cast<double> (inR[start + i]) };

        processChunk (block);

        for (int i = 0; i < block.count; ++i)
        {
            outL[start + i] = static_cast<Sample> (block.frames[(size_t) i][0]);
            outR[start + i] = static_cast<Sample> (block.frames[(size_t) i][1]);
        }
    }
}

/** The mono form of processStereoInChunks. */
template <typename Sample, typename ProcessChunk>
void processMonoInChunks (const Sample* in, Sample* out, int32_t n, bool prepared, ProcessChunk&& processChunk) noexcept
{
    if (n <= 0)
        return;

    if (! prepared)
    {
        std::fill (out, out + n, Sample {});
        return;
    }

    const ScopedNoDenormals noDenormals;

    for (int32_t start = 0; start < n; start += maxBlockFrames)
    {
        MonoSampleBlock block;
        block.count = std::min (maxBlockFrames, n - start);

        for (int i = 0; i < block.count; ++i)
            block.frames[(size_t) i] = { static_cast<double> (in[start + i]) };

        processChunk (block);

        for (int i = 0; i < block.count; ++i)
            out[start + i] = static_cast<Sample> (block.frames[(size_t) i][0]);
    }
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
