/*
 * Cuts each captured block into chunks of at most maxChunk frames; each chunk is filled from the
 * test player or the de-interleaved capture, folded in place and written to the FIFO. The atomic
 * flags are read again for each chunk, so a layout change can take effect in the middle of a
 * callback. getFramesInFlight() works from the size and time stored after the last write.
 */
#include "audio/engine/CaptureInput.h"
#include "core/SurroundLayout.h"

#include <chrono>

namespace ambiro
{

CaptureInput::CaptureInput (EngineFlags& f, BlockFifo& inputFifo, Clock c)
    : flags (f), fifo (inputFifo), clock (c ? std::move (c) : Clock (nowNs))
{
    scratch.clear();
}

std::int64_t CaptureInput::nowNs() noexcept
{
    using namespace std::chrono;
    return duration_cast<nanoseconds> (steady_clock::now().time_since_epoch()).count();
}

void CaptureInput::handleCapturedFrames (const float* interleaved, int numFrames, int numStreamChannels) noexcept
{
    lastCaptureTimeNs = clock();

    for (int done = 0; done < numFrames; done += maxChunk)
    {
        const auto chunk = juce::jmin (maxChunk, numFrames - done);
        const auto* source
            = interleaved != nullptr ? interleaved + (size_t) done * (size_t) numStreamChannels : nullptr;
        handleChunk (source, chunk, numStreamChannels);
    }

    // Size first, then time: getFramesInFlight() loads them in the reverse order, so a reader that
    // sees the new time never pairs it with an older size.
    lastDeliveryFrames = numFrames;
    lastDeliveryNs = clock();
}

double CaptureInput::getFramesInFlight (double sampleRate) const noexcept
{
    const auto since = lastDeliveryNs.load();

    if (since == 0)
        return 0.0;

    // At 48000 Hz, 5 ms after a 480-frame delivery gives 240 frames; after 20 ms the computed 960
    // is capped at 480.
    const auto gathered = sampleRate * (double) (clock() - since) * 1.0e-9;
    return juce::jlimit (0.0, (double) lastDeliveryFrames.load(), gathered);
}

void CaptureInput::handleChunk (const float* interleaved, int numFrames, int numStreamChannels) noexcept
{
    // Channels the stream lacks, and holes without data, stay silent only because of this clear.
    scratch.clear (0, numFrames);

    auto* player = testSoundPlayer.load();

    if (player != nullptr && player->isPlaying() && ! flags.outputReopening.load())
    {
        player->getNextAudioBlock (juce::AudioSourceChannelInfo (&scratch, 0, numFrames));
    }
    else if (interleaved != nullptr)
    {
        const auto channels = juce::jmin (numChannels, numStreamChannels);

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* dest = scratch.getWritePointer (ch);

            for (int i = 0; i < numFrames; ++i)
                dest[i] = interleaved[(size_t) i * (size_t) numStreamChannels + (size_t) ch];
        }
    }

    foldChannels (numFrames);

    const auto written = fifo.write (scratch, numFrames);

    if (written < numFrames)
        droppedFrames += numFrames - written;
}

void CaptureInput::foldChannels (int numFrames) noexcept
{
    const auto surround = flags.surroundType.load();

    if (flags.isReconfiguring() || surround == unknownLayout || surround == quadLayout)
        return;

    if (surround == stereoLayout && flags.doConvolution.load())
    {
        scratch.addFrom (0, 0, scratch, 2, 0, numFrames, centreFold);
        scratch.addFrom (1, 0, scratch, 2, 0, numFrames, centreFold);
    }
    else if (surround == surround51Layout)
    {
        // Channels 6 and 7 keep their own signal; it is only added to 4 and 5.
        scratch.addFrom (4, 0, scratch, 6, 0, numFrames);
        scratch.addFrom (5, 0, scratch, 7, 0, numFrames);
    }
}

} // namespace ambiro
