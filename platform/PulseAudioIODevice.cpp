#include "platform/PulseAudioIODevice.h"

#include "platform/RealtimeScheduling.h"

namespace ambiro
{

namespace
{
const juce::String pulseTypeName ("PulseAudio");
constexpr int defaultBufferSize = 512;

// The stream's buffering, in device blocks. With PA_STREAM_ADJUST_LATENCY the
// server gives the sink (tlength - 2 * minreq) / 2 of it and keeps the rest
// queued for the client: three blocks asked for in half blocks leave the sink
// one whole block. Two blocks asked for in whole blocks would leave it
// nothing: the server then clamps the sink to its shortest latency (half a
// millisecond), wakes thousands of times a second, runs dry at the first late
// wake-up, and a timer-driven sink rounds its clock on every tiny chunk, so
// that it runs measurably fast.
constexpr int targetBlocks = 3;
constexpr int requestDivisor = 2;
} // namespace

PulseAudioIODevice::PulseAudioIODevice (const OutputDevice& device)
    : juce::AudioIODevice (device.name, pulseTypeName)
    , juce::Thread (threadName)
    , endpoint (device.endpoint)
    , isVirtualDevice (device.isVirtualDevice)
{
}

PulseAudioIODevice::~PulseAudioIODevice()
{
    alive.reset();
    close();
}

juce::StringArray PulseAudioIODevice::getOutputChannelNames()
{
    if (endpoint.numChannels == 2)
        return { "Left", "Right" };

    juce::StringArray names;

    for (int channel = 0; channel < endpoint.numChannels; ++channel)
        names.add ("Output " + juce::String (channel + 1));

    return names;
}

juce::StringArray PulseAudioIODevice::getInputChannelNames()
{
    return {};
}

juce::Array<double> PulseAudioIODevice::getAvailableSampleRates()
{
    // The server converts any rate to the sink's own; these are the useful ones.
    juce::Array<double> rates { 44100.0, 48000.0, 88200.0, 96000.0 };
    rates.addIfNotAlreadyThere (endpoint.sampleRate);
    rates.sort();
    return rates;
}

juce::Array<int> PulseAudioIODevice::getAvailableBufferSizes()
{
    return { 128, 256, 441, 480, 512, 882, 960, 1024, 2048 };
}

int PulseAudioIODevice::getDefaultBufferSize()
{
    return defaultBufferSize;
}

juce::String PulseAudioIODevice::open (const juce::BigInteger&, const juce::BigInteger& outputChannels,
                                       double sampleRate, int bufferSizeSamples)
{
    close();
    lastError.clear();

    if (isVirtualDevice)
        return lastError = "The virtual device cannot be used for output";

    const int numChannels = juce::jlimit (1, static_cast<int> (PA_CHANNELS_MAX), endpoint.numChannels);
    currentSampleRate = sampleRate > 0.0 ? sampleRate : endpoint.sampleRate;
    currentBufferSize = bufferSizeSamples > 0 ? bufferSizeSamples : defaultBufferSize;
    activeOutputs = outputChannels;
    activeOutputs.setRange (numChannels, juce::jmax (0, activeOutputs.getHighestBit() + 1 - numChannels), false);

    settled = std::make_unique<PulseSession::Pending<bool>>();
    session = std::make_unique<PulseSession> ("Ambiro output", false, true);

    if (! session->connect())
    {
        close();
        return lastError = "The sound server cannot be reached";
    }

    {
        const PulseSession::ScopedLock lock (*session);

        const pa_sample_spec spec { PA_SAMPLE_FLOAT32LE, static_cast<uint32_t> (currentSampleRate),
                                    static_cast<uint8_t> (numChannels) };
        pa_channel_map map {};
        pa_channel_map_init_extend (&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);

        stream = pa_stream_new (session->getContext(), "Ambiro output", &spec, &map);

        if (stream != nullptr)
        {
            pa_stream_set_state_callback (stream, streamStateCallback, this);
            pa_stream_set_write_callback (stream, streamWriteCallback, this);
            pa_stream_set_underflow_callback (stream, streamUnderflowCallback, this);

            const auto frameBytes = pa_frame_size (&spec);
            pa_buffer_attr attributes {};
            attributes.maxlength = static_cast<uint32_t> (-1);
            const auto blockBytes = frameBytes * static_cast<size_t> (currentBufferSize);
            attributes.tlength = static_cast<uint32_t> (blockBytes * targetBlocks);
            attributes.minreq = static_cast<uint32_t> (blockBytes / requestDivisor);
            attributes.prebuf = static_cast<uint32_t> (-1);

            // Pinned to this sink: when the default moves to the virtual
            // device, our output must not follow it there.
            const auto flags = static_cast<pa_stream_flags_t> (PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);

            if (pa_stream_connect_playback (stream, endpoint.id.toRawUTF8(), &attributes, flags, nullptr, nullptr) < 0)
                settled->finish (false);
        }
    }

    if (stream == nullptr || ! settled->waitFor (PulseSession::defaultTimeoutMs) || ! settled->getValue())
    {
        close();
        return lastError = "The output device cannot be opened";
    }

    channelBuffer.setSize (numChannels, currentBufferSize);
    interleaved.assign (static_cast<size_t> (numChannels * currentBufferSize), 0.0f);
    activeChannelPointers.clear();

    for (int channel = 0; channel < numChannels; ++channel)
        if (activeOutputs[channel])
            activeChannelPointers.push_back (channelBuffer.getWritePointer (channel));

    return {};
}

void PulseAudioIODevice::close()
{
    stop();
    closeStreamAndSession (session, stream);
    streamAlive = false;
}

bool PulseAudioIODevice::isOpen()
{
    return stream != nullptr;
}

void PulseAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (! isOpen() || newCallback == nullptr)
        return;

    if (isPlaying())
        stop();

    newCallback->audioDeviceAboutToStart (this);

    {
        const juce::ScopedLock lock (callbackLock);
        callback = newCallback;
    }

    playing = true;
    RealtimeScheduling::startRealtimeThread (*this);
}

void PulseAudioIODevice::stop()
{
    if (isThreadRunning())
    {
        signalThreadShouldExit();

        if (session != nullptr)
        {
            const PulseSession::ScopedLock lock (*session);
            session->signal();
        }

        stopThread (2000);
    }

    stopThreadAndNotify();
}

void PulseAudioIODevice::stopThreadAndNotify()
{
    juce::AudioIODeviceCallback* previous = nullptr;

    {
        const juce::ScopedLock lock (callbackLock);
        std::swap (previous, callback);
    }

    playing = false;

    if (previous != nullptr)
        previous->audioDeviceStopped();
}

bool PulseAudioIODevice::isPlaying()
{
    return playing;
}

juce::String PulseAudioIODevice::getLastError()
{
    return lastError;
}

int PulseAudioIODevice::getCurrentBufferSizeSamples()
{
    return currentBufferSize;
}

double PulseAudioIODevice::getCurrentSampleRate()
{
    return currentSampleRate;
}

int PulseAudioIODevice::getCurrentBitDepth()
{
    return 32;
}

juce::BigInteger PulseAudioIODevice::getActiveOutputChannels() const
{
    return activeOutputs;
}

juce::BigInteger PulseAudioIODevice::getActiveInputChannels() const
{
    return {};
}

int PulseAudioIODevice::getOutputLatencyInSamples()
{
    return currentBufferSize * targetBlocks;
}

int PulseAudioIODevice::getInputLatencyInSamples()
{
    return 0;
}

//==============================================================================
void PulseAudioIODevice::run()
{
    // Nothing to do when the thread started real-time; else rtkit may help.
    RealtimeScheduling::makeCurrentThreadRealtime();

    realtime = RealtimeScheduling::isCurrentThreadRealtime();

    const auto blockBytes = interleaved.size() * sizeof (float);
    const auto* blockStart = reinterpret_cast<const uint8_t*> (interleaved.data());
    auto written = blockBytes;

    // The server may ask for less than a block at a time (its buffer depends
    // on the sink's own latency), so each block is written in pieces.
    while (! threadShouldExit())
    {
        if (written == blockBytes)
        {
            renderBlock();
            written = 0;
        }

        const PulseSession::ScopedLock lock (*session);
        const auto room = waitForRoom();

        if (room == 0)
            break;

        const auto count = std::min (room, blockBytes - written);

        if (pa_stream_write (stream, blockStart + written, count, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            break;

        written += count;
        noteWrite();
    }

    // The sink went away (or the server): whoever listens is told, as after
    // stop(), on the message thread.
    if (! threadShouldExit())
        juce::MessageManager::callAsync (
            [weak = std::weak_ptr<PulseAudioIODevice*> (alive)]
            {
                if (const auto device = weak.lock())
                    (*device)->stopAfterStreamFailure();
            });
}

void PulseAudioIODevice::noteWrite() noexcept
{
    const auto now = std::chrono::steady_clock::now();

    if (lastWrite != std::chrono::steady_clock::time_point())
    {
        const auto interval = std::chrono::duration_cast<std::chrono::microseconds> (now - lastWrite).count();
        auto longest = longestWriteIntervalUs.load (std::memory_order_relaxed);

        while (interval > longest && ! longestWriteIntervalUs.compare_exchange_weak (longest, interval))
        {
        }
    }

    lastWrite = now;
}

void PulseAudioIODevice::stopAfterStreamFailure()
{
    // The thread has ended or is ending; this joins it and tells the callback.
    stop();
}

// Called with the loop locked; 0 when the thread must end.
size_t PulseAudioIODevice::waitForRoom()
{
    while (! threadShouldExit() && streamAlive)
    {
        const auto writable = pa_stream_writable_size (stream);

        if (writable != static_cast<size_t> (-1) && writable > 0)
            return writable;

        pa_threaded_mainloop_wait (session->getMainloop());
    }

    return 0;
}

void PulseAudioIODevice::renderBlock()
{
    channelBuffer.clear();

    {
        const juce::ScopedLock lock (callbackLock);

        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (nullptr, 0, activeChannelPointers.data(),
                                                        static_cast<int> (activeChannelPointers.size()),
                                                        currentBufferSize, {});
    }

    const int numChannels = channelBuffer.getNumChannels();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* source = channelBuffer.getReadPointer (channel);

        for (int frame = 0; frame < currentBufferSize; ++frame)
            interleaved[static_cast<size_t> (frame * numChannels + channel)] = source[frame];
    }
}

void PulseAudioIODevice::streamStateCallback (pa_stream*, void* userData)
{
    static_cast<PulseAudioIODevice*> (userData)->handleStreamState();
}

void PulseAudioIODevice::handleStreamState()
{
    const auto state = pa_stream_get_state (stream);
    streamAlive = state == PA_STREAM_READY;

    if (state == PA_STREAM_READY && ! settled->isDone())
        settled->finish (true);
    else if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && ! settled->isDone())
        settled->finish (false);

    session->signal();
}

void PulseAudioIODevice::streamUnderflowCallback (pa_stream*, void* userData)
{
    ++static_cast<PulseAudioIODevice*> (userData)->underflows;
}

void PulseAudioIODevice::streamWriteCallback (pa_stream*, size_t, void* userData)
{
    static_cast<PulseAudioIODevice*> (userData)->session->signal();
}

} // namespace ambiro
