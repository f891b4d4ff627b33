/*
 * Records a sink's monitor through PulseAudio and passes the sound on as whole eight-channel float
 * frames. Opening connects a session, creates the stream and then waits until the state callback
 * reports it ready or failed. From then on the read callback drains the server's fragments on the
 * loop's thread and calls the user's callback directly from there. The scratch buffer and the
 * partial frame belong to that path and are prepared before the stream exists. Every failure after
 * the session is created goes through close, so a failed open leaves the state stopped.
 */
#include "platform/VirtualDeviceCapture.h"

#include "platform/VirtualDevice.h"

#include <cstring>

namespace ambiro
{

namespace
{
// Eight channels of four bytes: 32 bytes per frame.
constexpr size_t frameBytes = VirtualDeviceCapture::numChannels * sizeof (float);
constexpr size_t scratchFrames = 1024;
constexpr pa_usec_t fragmentUs = VirtualDeviceCapture::fragmentMilliseconds * 1000;
} // namespace

VirtualDeviceCapture::VirtualDeviceCapture() = default;

VirtualDeviceCapture::~VirtualDeviceCapture()
{
    close();
}

bool VirtualDeviceCapture::open (const juce::String& endpointId, double rate, Callback newCallback)
{
    close();
    lastError.clear();

    if (endpointId.isEmpty() || rate < 1000.0 || rate > PA_RATE_MAX || newCallback == nullptr)
    {
        lastError = "No device or rate to capture";
        return false;
    }

    callback = std::move (newCallback);
    sampleRate = rate;
    scratch.assign (scratchFrames * numChannels, 0.0f);
    partialBytes = 0;
    // Has to exist before the stream does, because the state callback on the loop's thread
    // finishes it.
    settled = std::make_unique<PulseSession::Pending<bool>>();
    // The frames are handed over on the loop's thread: it runs real-time.
    session = std::make_unique<PulseSession> ("Ambiro capture", false, true);

    if (! session->connect())
    {
        lastError = "The sound server cannot be reached";
        close();
        return false;
    }

    {
        // Keeps the loop's thread out while the stream is set up. The block must end before the
        // wait below: the callback that settles the wait can run only once the lock is released.
        const PulseSession::ScopedLock lock (*session);

        const pa_sample_spec spec { PA_SAMPLE_FLOAT32LE, static_cast<uint32_t> (rate), numChannels };
        pa_channel_map map {};
        pa_channel_map_parse (&map, VirtualDevice::channelMap);

        stream = pa_stream_new (session->getContext(), "Virtual device capture", &spec, &map);

        if (stream != nullptr)
        {
            pa_stream_set_state_callback (stream, streamStateCallback, this);
            pa_stream_set_read_callback (stream, streamReadCallback, this);

            pa_buffer_attr attributes {};
            attributes.maxlength = static_cast<uint32_t> (-1);
            // At 48000 Hz, 10 ms is 480 frames, so 15360 bytes.
            attributes.fragsize = static_cast<uint32_t> (pa_usec_to_bytes (fragmentUs, &spec));

            // Never follow the default device: that could be our own output.
            const auto flags = static_cast<pa_stream_flags_t> (PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
            const auto monitor = endpointId + ".monitor";

            // A connect refused at once is settled here, so that the wait below does not run to
            // its time-out.
            if (pa_stream_connect_record (stream, monitor.toRawUTF8(), &attributes, flags) < 0)
                settled->finish (false);
        }
    }

    if (stream == nullptr || ! settled->waitFor (PulseSession::defaultTimeoutMs) || ! settled->getValue())
    {
        lastError = "The virtual device cannot be recorded";
        close();
        return false;
    }

    return true;
}

void VirtualDeviceCapture::close()
{
    closeStreamAndSession (session, stream);
    state = State::stopped;
}

void VirtualDeviceCapture::streamStateCallback (pa_stream*, void* userData)
{
    static_cast<VirtualDeviceCapture*> (userData)->handleStreamState();
}

void VirtualDeviceCapture::handleStreamState()
{
    switch (pa_stream_get_state (stream))
    {
        case PA_STREAM_READY:
            state = State::running;

            // Only the first outcome answers open. A later failure, such as the sink going away,
            // finds this done and changes just the state.
            if (! settled->isDone())
                settled->finish (true);
            break;

        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            state = State::stopped;

            if (! settled->isDone())
                settled->finish (false);
            break;

        case PA_STREAM_UNCONNECTED:
        case PA_STREAM_CREATING:
        default:
            break;
    }
}

void VirtualDeviceCapture::streamReadCallback (pa_stream*, size_t, void* userData)
{
    static_cast<VirtualDeviceCapture*> (userData)->readAvailable();
}

void VirtualDeviceCapture::readAvailable()
{
    while (pa_stream_readable_size (stream) > 0)
    {
        const void* data = nullptr;
        size_t numBytes = 0;

        // Zero bytes means that the buffer is empty and there is nothing to drop. Null data with a
        // size is a gap in the recording, which must be dropped like a fragment.
        if (pa_stream_peek (stream, &data, &numBytes) < 0 || numBytes == 0)
            return;

        if (data == nullptr)
            deliverSilence (numBytes);
        else
            deliverBytes (static_cast<const uint8_t*> (data), numBytes);

        // Comes last because the callback may have been reading the server's own memory, which is
        // valid only until the drop.
        pa_stream_drop (stream);
    }
}

void VirtualDeviceCapture::deliver (const float* frames, size_t numFrames)
{
    callback (frames, static_cast<int> (numFrames));
}

// Fragments normally hold whole, aligned frames; anything else goes through
// the scratch buffer so that the callback always sees whole float frames.
void VirtualDeviceCapture::deliverBytes (const uint8_t* data, size_t numBytes)
{
    // Completes a frame left over from the last fragment. After a fragment of 40 bytes, 8 are
    // waiting; from a next one of 56, 24 complete that frame and the other 32 make one more.
    if (partialBytes > 0)
    {
        const auto take = std::min (frameBytes - partialBytes, numBytes);
        std::memcpy (partialFrame.data() + partialBytes, data, take);
        partialBytes += take;
        data += take;
        numBytes -= take;

        if (partialBytes < frameBytes)
            return;

        std::memcpy (scratch.data(), partialFrame.data(), frameBytes);
        deliver (scratch.data(), 1);
        partialBytes = 0;
    }

    const auto wholeFrames = numBytes / frameBytes;

    // Aligned data is handed over in place without a copy; reading floats at an unaligned address
    // would be undefined, so such data is copied first.
    if (reinterpret_cast<uintptr_t> (data) % alignof (float) == 0)
    {
        if (wholeFrames > 0)
            deliver (reinterpret_cast<const float*> (data), wholeFrames);
    }
    else
    {
        for (size_t done = 0; done < wholeFrames;)
        {
            const auto chunk = std::min (scratchFrames, wholeFrames - done);
            std::memcpy (scratch.data(), data + done * frameBytes, chunk * frameBytes);
            deliver (scratch.data(), chunk);
            done += chunk;
        }
    }

    // The remainder is less than one frame, at most 31 bytes, so it fits partialFrame. Zero means
    // that the next fragment starts on a frame boundary.
    partialBytes = numBytes - wholeFrames * frameBytes;
    std::memcpy (partialFrame.data(), data + wholeFrames * frameBytes, partialBytes);
}

void VirtualDeviceCapture::deliverSilence (size_t numBytes)
{
    // The buffer may still hold sound from an earlier unaligned or split fragment.
    std::fill (scratch.begin(), scratch.end(), 0.0f);

    // A gap longer than the buffer is sent in pieces: 2500 frames go out as 1024, 1024 and 452.
    for (auto frames = numBytes / frameBytes; frames > 0;)
    {
        const auto chunk = std::min (scratchFrames, frames);
        deliver (scratch.data(), chunk);
        frames -= chunk;
    }
}

} // namespace ambiro
