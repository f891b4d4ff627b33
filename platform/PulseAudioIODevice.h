#pragma once

#include "platform/OutputDeviceList.h"
#include "platform/PulseSession.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace ambiro
{

/** An output-only device that plays into one PulseAudio sink.

    Its stream is pinned to that sink (it never follows the system default,
    which may be the virtual device the program records), and a thread of
    its own asks the callback for one buffer whenever the server has room
    for it. That thread and the connection's loop run with real-time
    scheduling when the system grants it. The virtual device itself is
    refused: playing into it would feed the program its own output.

    When the stream fails (the sink or the server went away) the stop is
    posted to the message thread, where the callback hears of it through
    audioDeviceStopped(), as after stop(): nothing of the callback's runs on
    the output thread once it has ended.
*/
class PulseAudioIODevice final
    : public juce::AudioIODevice
    , private juce::Thread
{
public:
    explicit PulseAudioIODevice (const OutputDevice& device);
    ~PulseAudioIODevice() override;

    /** The endpoint id (sink name) that the device plays into. */
    const juce::String& getOutputEndpointId() const noexcept { return endpoint.id; }

    /** Times the sound server ran out of this device's audio while it
        played (the device's own under-runs, not counting its start). Any thread.
    */
    int getUnderflows() const noexcept { return underflows.load(); }

    /** The longest time, in microseconds, between two writes of the output
        thread since the last call (which starts the next span). A span much
        longer than the server's request period means the thread ran late.
        Any thread.
    */
    std::int64_t takeLongestWriteIntervalUs() noexcept { return longestWriteIntervalUs.exchange (0); }

    /** True once the output thread runs with real-time scheduling. */
    bool isRealtime() const noexcept { return realtime.load(); }

    /** The name the output thread carries (as the system lists threads). */
    static constexpr const char* threadName = "Ambiro output";

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate,
                       int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;

    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;

private:
    void run() override;
    size_t waitForRoom();
    void renderBlock();
    void noteWrite() noexcept;
    void stopThreadAndNotify();
    void stopAfterStreamFailure();
    void handleStreamState();

    static void streamStateCallback (pa_stream*, void* userData);
    static void streamWriteCallback (pa_stream*, size_t, void* userData);
    static void streamUnderflowCallback (pa_stream*, void* userData);

    const EndpointInfo endpoint;
    const bool isVirtualDevice;

    std::unique_ptr<PulseSession> session;
    pa_stream* stream = nullptr;
    std::unique_ptr<PulseSession::Pending<bool>> settled;
    std::atomic<bool> streamAlive { false };

    double currentSampleRate = 0.0;
    int currentBufferSize = 0;
    juce::BigInteger activeOutputs;
    juce::String lastError;

    // Prepared in open(), so that rendering allocates nothing.
    juce::AudioBuffer<float> channelBuffer;
    std::vector<float*> activeChannelPointers;
    std::vector<float> interleaved;

    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::atomic<bool> playing { false };

    std::atomic<bool> realtime { false };
    std::atomic<int> underflows { 0 };
    std::atomic<std::int64_t> longestWriteIntervalUs { 0 };
    std::chrono::steady_clock::time_point lastWrite; // output thread only

    // Message thread: lets a stop posted by the output thread find out
    // whether the device still exists when it runs.
    std::shared_ptr<PulseAudioIODevice*> alive { std::make_shared<PulseAudioIODevice*> (this) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PulseAudioIODevice)
};

} // namespace ambiro
