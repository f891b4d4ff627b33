// The audio platform against a private PulseAudio server: three null sinks
// stand for the virtual device and two pairs of headphones.

#include "audio/engine/EndpointControl.h"
#include "audio/engine/VolumeChangeListener.h"
#include "platform/PulseAudioDeviceType.h"
#include "platform/VirtualDevice.h"
#include "platform/VirtualDeviceCapture.h"
#include "tests/platform/Pactl.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace ambiro
{
namespace
{

// Equals the --rate=48000 given to parec and pacat, so recorded frames can be compared directly
// with generated ones.
constexpr double rate = 48000.0;

// Loads the sinks once for the whole suite, so volume, mute and default-sink changes carry over
// from one test to the next. A test that depends on such a setting sets it first.
class PulseIntegration : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_GE (test::loadMarkedVirtualSink ("virtual71"), 0);
        ASSERT_GE (test::loadNullSink ("headphones_a", "Headphones A", 2), 0);
        ASSERT_GE (test::loadNullSink ("headphones_b", "Headphones B", 2), 0);
    }

    static void TearDownTestSuite() { shutdownEndpointBackend(); }

    // Looked up on each call instead of being stored, because one test removes the sink and has
    // another created. The result is empty while no marked sink exists.
    static juce::String virtualId() { return findWasapiDeviceMatching (VirtualDevice::marker); }
};

/** Per-channel RMS of interleaved frames. */
std::vector<double> channelRms (const float* frames, size_t numFrames, int numChannels)
{
    std::vector<double> sums (static_cast<size_t> (numChannels), 0.0);

    for (size_t frame = 0; frame < numFrames; ++frame)
        for (int channel = 0; channel < numChannels; ++channel)
        {
            // Frames are interleaved: with 2 channels, frame 3 of channel 1 is at index 7.
            const double sample = frames[frame * static_cast<size_t> (numChannels) + static_cast<size_t> (channel)];
            sums[static_cast<size_t> (channel)] += sample * sample;
        }

    // At least 1 is used as the divisor, so an empty recording gives zeros instead of a division
    // by zero.
    for (auto& sum : sums)
        sum = std::sqrt (sum / static_cast<double> (juce::jmax<size_t> (1, numFrames)));

    return sums;
}

/** Records a sink's monitor for a while with parec, as 32-bit float. */
std::vector<float> recordMonitor (const juce::String& sinkName, int channels, double seconds)
{
    // Not juce::File::createTempFile: its shared random generator is not for two threads.
    const auto file
        = juce::File::getSpecialLocation (juce::File::tempDirectory)
              .getChildFile ("ambiro-" + sinkName + "-" + juce::String (juce::Time::getHighResolutionTicks()) + ".raw");
    // parec records until it is stopped, so timeout ends it after the wanted time. That is not a
    // successful exit, so the command's result is ignored and only the file counts. The limit for
    // runCommand lies 5 seconds above the recording time.
    test::runCommand ({ "timeout", juce::String (seconds), "parec", "--raw", "--format=float32le", "--rate=48000",
                        "--latency-msec=20", "--channels=" + juce::String (channels), "-d", sinkName + ".monitor",
                        file.getFullPathName() },
                      static_cast<int> (seconds * 1000) + 5000);

    // Stays empty when the recording left no file, and the result is then an empty vector.
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    file.deleteFile();

    // The division drops a last sample that was cut off in the middle.
    std::vector<float> samples (data.getSize() / sizeof (float));
    std::memcpy (samples.data(), data.getData(), samples.size() * sizeof (float));
    return samples;
}

//==============================================================================
TEST_F (PulseIntegration, MarkedSinkIsFoundAndMadeDefault)
{
    // The marker search returns the display name, whereas virtualId() gives the server's sink
    // name. The calls below take one or the other, so the two must not be mixed up.
    EXPECT_EQ (findRenderEndpointByMarker (VirtualDevice::marker), VirtualDevice::description);
    EXPECT_EQ (virtualId(), "virtual71");
    EXPECT_EQ (queryWasapiDeviceByName ("Headphones B"), "headphones_b");

    EXPECT_TRUE (setDefaultRenderEndpointByName (VirtualDevice::description, false));
    EXPECT_EQ (test::getDefaultSinkName(), "virtual71");
    EXPECT_TRUE (setDefaultRenderEndpointByName ("Headphones A", false));
    EXPECT_EQ (test::getDefaultSinkName(), "headphones_a");
}

TEST_F (PulseIntegration, GainAndMuteRoundTripThroughTheServer)
{
    ASSERT_TRUE (setEndpointGain ("headphones_a", 0.5f));
    // The server counts 65536 as 100 %, so a gain of 0.5 has to show up as 32768.
    EXPECT_TRUE (test::getSinkField ("headphones_a", "Volume").contains ("32768 /"))
        << test::getSinkField ("headphones_a", "Volume");
    // An empty result becomes -1, which fails the comparison instead of throwing.
    EXPECT_NEAR (getEndpointGain ("headphones_a").value_or (-1.0f), 0.5f, 0.001f);

    test::pactl ({ "set-sink-volume", "headphones_a", "19661" });
    // 19661 / 65536 is 0.3.
    EXPECT_NEAR (getEndpointGain ("headphones_a").value_or (-1.0f), 0.3f, 0.001f);

    // Louder than 100 % reads as the top of the scale.
    test::pactl ({ "set-sink-volume", "headphones_a", "150%" });
    EXPECT_EQ (getEndpointGain ("headphones_a"), std::optional<float> (1.0f));

    ASSERT_TRUE (setEndpointMuted ("headphones_a", true));
    EXPECT_EQ (test::getSinkField ("headphones_a", "Mute"), "yes");
    EXPECT_TRUE (isEndpointMuted ("headphones_a"));

    test::pactl ({ "set-sink-mute", "headphones_a", "0" });
    EXPECT_FALSE (isEndpointMuted ("headphones_a"));

    // An unknown sink has to be reported as a failure by the getter and both setters.
    EXPECT_FALSE (getEndpointGain ("no_such_sink").has_value());
    EXPECT_FALSE (setEndpointGain ("no_such_sink", 0.5f));
    EXPECT_FALSE (setEndpointMuted ("no_such_sink", true));
}

TEST_F (PulseIntegration, BurstOfExternalVolumeChangesGivesOneNotification)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    VolumeChangeListener listener ("headphones_b");
    listener.addChangeListener (&counter);

    // pactl() returns only after its command has ended, so these are five separate changes in a
    // fixed order.
    for (const auto* volume : { "10%", "20%", "30%", "40%", "50%" })
        test::pactl ({ "set-sink-volume", "headphones_b", volume });

    // Every report has reached the listener before the message thread runs.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    test::pumpMessages (200);
    // The five reports were all pending when the messages were pumped, so they merge into one
    // callback.
    EXPECT_EQ (counter.count, 1);

    // Our own change comes back as well.
    setEndpointGain ("headphones_b", 0.9f);
    // Waits for exactly 2: the one notification from the burst plus the one for this change.
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return counter.count == 2; }, 2000));
    listener.removeChangeListener (&counter);
}

TEST_F (PulseIntegration, MissingVirtualDeviceIsCreatedAndTheOldDefaultRestored)
{
    // Sets a known default first, as this is the sink that has to come back at the end.
    test::pactl ({ "set-default-sink", "headphones_b" });
    const auto original = virtualId();
    ASSERT_FALSE (original.isEmpty());
    // "Owner Module" is the index of the module that made the sink; unloading it removes the sink.
    test::pactl ({ "unload-module", test::getSinkField (original, "Owner Module") });
    // virtualId() only looks, so it stays empty here. The marker search below is the call that
    // creates the device.
    ASSERT_TRUE (virtualId().isEmpty());

    EXPECT_EQ (findRenderEndpointByMarker (VirtualDevice::marker), VirtualDevice::description);
    // Read again, because the new sink need not have the old one's name. It stays loaded, and
    // later tests find it through virtualId().
    const auto created = virtualId();
    ASSERT_FALSE (created.isEmpty());
    EXPECT_EQ (test::getSinkField (created, "Channel Map"), VirtualDevice::channelMap);

    EXPECT_TRUE (setDefaultRenderEndpointByName (VirtualDevice::description, false));
    EXPECT_EQ (test::getDefaultSinkName(), created);

    EXPECT_TRUE (restorePreviousDefaultOutput());
    EXPECT_EQ (test::getDefaultSinkName(), "headphones_b");
}

TEST_F (PulseIntegration, OutputDeviceTypePlaysOnTheChosenSinkOnly)
{
    PulseAudioDeviceType type;
    type.scanForDevices();
    const auto names = type.getDeviceNames();
    EXPECT_TRUE (names.contains ("Headphones A"));
    EXPECT_TRUE (names.contains ("Headphones B"));
    EXPECT_EQ (type.getDeviceNames (true).size(), 0);

    std::unique_ptr<juce::AudioIODevice> virtualDevice (type.createDevice (VirtualDevice::description, {}));
    ASSERT_NE (virtualDevice, nullptr);
    // open returns an error text, so a text that is not empty means that playing to the virtual
    // device was refused.
    EXPECT_FALSE (virtualDevice->open ({}, 3, rate, 512).isEmpty());

    // Earlier tests change this sink's volume and mute state, and the level check below needs it
    // at full volume.
    test::pactl ({ "set-sink-volume", "headphones_a", "100%" });
    test::pactl ({ "set-sink-mute", "headphones_a", "0" });

    // Plays a 1 kHz sine on all outputs. The counters are atomic because the callback runs on the
    // output thread while the test reads them. It is declared before the device, so the device is
    // destroyed first if an assertion ends the test early.
    struct Tone : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto sample = 0.5f * std::sin (phase);
                // Each sample advances by about 0.131 radians, 48 samples to a period. Wrapping at
                // two pi keeps the float small, so it does not lose precision as the tone goes on.
                phase = std::fmod (phase + juce::MathConstants<float>::twoPi * 1000.0f / 48000.0f,
                                   juce::MathConstants<float>::twoPi);

                for (int channel = 0; channel < numOutputs; ++channel)
                    outputs[channel][i] = sample;
            }

            blocks += 1;
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override { started = true; }
        void audioDeviceStopped() override { stopped = true; }

        float phase = 0.0f;
        std::atomic<int> blocks { 0 };
        std::atomic<bool> started { false }, stopped { false };
    } tone;

    std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("Headphones A", {}));
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (device->open ({}, 3, rate, 512), "");
    // 3 is a bit mask with bits 0 and 1 set: left and right.
    EXPECT_EQ (device->getActiveOutputChannels(), juce::BigInteger (3));
    device->start (&tone);
    EXPECT_TRUE (tone.started);

    // An idle null sink runs in two-second blocks; it takes up to one of them
    // to switch to the short blocks that a new stream asks for. B is
    // recorded the whole time A plays, A once it has settled.
    std::vector<float> onA, onB;
    // B is recorded from 0 to 4 seconds and A from about 2.5 to 3.5, so A's recording lies within
    // B's.
    std::thread recordB ([&] { onB = recordMonitor ("headphones_b", 2, 4.0); });
    std::this_thread::sleep_for (std::chrono::milliseconds (2500));
    onA = recordMonitor ("headphones_a", 2, 1.0);
    // onB belongs to the recording thread until this join; reading it earlier would be a data
    // race.
    recordB.join();

    device->stop();
    EXPECT_TRUE (tone.stopped);
    // 512 frames at 48 kHz make about 94 blocks a second, so 50 is a low bar for more than three
    // seconds of playing.
    EXPECT_GT (tone.blocks.load(), 50);
    device->close();

    ASSERT_GT (onA.size(), 4000u);
    // Without this check an empty recording of B would pass as silence.
    ASSERT_GT (onB.size(), 4000u);
    const auto rmsA = channelRms (onA.data(), onA.size() / 2, 2);
    const auto rmsB = channelRms (onB.data(), onB.size() / 2, 2);
    // A sine of amplitude 0.5 has an RMS of about 0.35, which leaves room for a short gap in the
    // recording.
    EXPECT_GT (rmsA[0], 0.2);
    EXPECT_GT (rmsA[1], 0.2);
    EXPECT_LT (rmsB[0] + rmsB[1], 1.0e-4);
}

TEST_F (PulseIntegration, OutputStreamEndedByTheServerStopsOnTheMessageThread)
{
    // A sink of its own, since the test destroys it and the other tests still need theirs.
    ASSERT_GE (test::loadNullSink ("doomed", "Doomed", 2), 0);
    PulseAudioDeviceType type;
    type.scanForDevices();
    std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("Doomed", {}));
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (device->open ({}, 3, rate, 512).isEmpty());

    struct Listener : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            for (int channel = 0; channel < numOutputs; ++channel)
                juce::FloatVectorOperations::fill (outputs[channel], 0.1f, numSamples);

            ++blocks;
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override { }

        void audioDeviceStopped() override
        {
            // Stored before the count goes up, so whoever sees a stop also sees the thread it came
            // on.
            onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            ++stops;
        }

        std::atomic<int> blocks { 0 }, stops { 0 };
        std::atomic<bool> onMessageThread { false };
    } listener;

    device->start (&listener);
    // Several blocks must have been played first, so that the sink is taken from a running stream
    // and not from one still starting.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return listener.blocks.load() > 4; }, 3000));

    // The sink goes from the server's side: the stream fails under the output thread.
    juce::String moduleId;
    for (const auto& line : juce::StringArray::fromLines (test::pactl ({ "list", "short", "modules" })))
        if (line.contains ("sink_name=doomed"))
            moduleId = line.upToFirstOccurrenceOf ("\t", false, false);
    ASSERT_TRUE (moduleId.isNotEmpty());
    test::pactl ({ "unload-module", moduleId });

    // The stop is delivered as a message, so it arrives only while messages are pumped here.
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return listener.stops.load() > 0; }, 3000));
    EXPECT_EQ (listener.stops.load(), 1);
    EXPECT_TRUE (listener.onMessageThread.load()) << "the callback hears of the stop on the message thread";
    EXPECT_FALSE (device->isPlaying());

    device->close();
    // Closing a device that has already failed must not report a second stop; the pumping gives a
    // late one time to show.
    test::pumpMessages (100);
    EXPECT_EQ (listener.stops.load(), 1);
}

TEST_F (PulseIntegration, OutputStreamLeavesTheSinkAWholeBlockOfLatency)
{
    // Our stream is the sink's only client: the latency the server gives the
    // sink is what our buffer attributes leave it. Leaving it nothing made
    // the server run the sink in half-millisecond wake-ups, which ran dry at
    // the first late one and, on a timer-driven sink, ran its clock fast.
    ASSERT_GE (test::loadNullSink ("latency_probe", "Latency Probe", 2), 0);
    PulseAudioDeviceType type;
    type.scanForDevices();
    std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("Latency Probe", {}));
    ASSERT_NE (device, nullptr);
    constexpr int block = 512;
    ASSERT_TRUE (device->open ({}, 3, rate, block).isEmpty());

    struct Silence : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            for (int channel = 0; channel < numOutputs; ++channel)
                juce::FloatVectorOperations::clear (outputs[channel], numSamples);
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override { }
        void audioDeviceStopped() override { }
    } silence;

    device->start (&silence);

    // "Latency: 346 usec, configured 500 usec"
    const auto configuredMicroseconds = []
    {
        const auto field = test::getSinkField ("latency_probe", "Latency");
        // For the line above this gives 500: the number after "configured" is read and the unit
        // ignored. A field that is not found gives 0.
        return field.fromFirstOccurrenceOf ("configured", false, false).trim().getIntValue();
    };

    // 512 frames at 48 kHz last 10666 microseconds, so the accepted range is 9599 to 21332.
    const auto blockMicroseconds = (int) (block * 1.0e6 / rate);
    // An idle null sink is set to two seconds, so a value below one second shows that it has taken
    // up the stream's request.
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return configuredMicroseconds() < 1'000'000; }, 5000));
    EXPECT_GE (configuredMicroseconds(), blockMicroseconds * 9 / 10);
    EXPECT_LE (configuredMicroseconds(), blockMicroseconds * 2);
    // The reported latency is three blocks, here 1536 samples.
    EXPECT_EQ (device->getOutputLatencyInSamples(), 3 * block);

    device->stop();
    device->close();
}

TEST_F (PulseIntegration, DeviceTypeReportsSinksThatComeAndGo)
{
    PulseAudioDeviceType type;
    type.scanForDevices();

    struct ListListener : juce::AudioIODeviceType::Listener
    {
        void audioDeviceListChanged() override { ++changes; }
        int changes = 0;
    } listener;

    type.addListener (&listener);
    const auto module = test::loadNullSink ("usb_dac", "USB DAC", 2);
    ASSERT_GE (module, 0);

    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return type.getDeviceNames().contains ("USB DAC"); }, 3000));
    // A lower limit only, because one new sink may lead to more than one list change.
    EXPECT_GE (listener.changes, 1);

    // The module index from loadNullSink is what unload-module expects.
    test::pactl ({ "unload-module", juce::String (module) });
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return ! type.getDeviceNames().contains ("USB DAC"); }, 3000));
    type.removeListener (&listener);
}

TEST_F (PulseIntegration, CaptureRecordsTheEightChannelsInOrder)
{
    const auto sink = virtualId();
    ASSERT_FALSE (sink.isEmpty());
    // The level check on channel 0 would fail if the sink were muted or turned down.
    test::pactl ({ "set-sink-volume", sink, "100%" });
    test::pactl ({ "set-sink-mute", sink, "0" });

    // Channel k carries a 440 Hz tone of amplitude 0.08 * (k + 1).
    constexpr int numChannels = VirtualDeviceCapture::numChannels;
    // 0.8 seconds are 38400 frames. The loudest channel reaches 0.64, so nothing is clipped.
    const auto numFrames = static_cast<size_t> (rate * 0.8);
    std::vector<float> signal (numFrames * numChannels);

    for (size_t frame = 0; frame < numFrames; ++frame)
        for (int channel = 0; channel < numChannels; ++channel)
            signal[frame * numChannels + static_cast<size_t> (channel)] = static_cast<float> (
                0.08 * (channel + 1) * std::sin (juce::MathConstants<double>::twoPi * 440.0 * frame / rate));

    const auto file = juce::File::createTempFile (".raw");
    ASSERT_TRUE (file.replaceWithData (signal.data(), signal.size() * sizeof (float)));

    // Room for 4 seconds, reserved in advance so that the callback never allocates. It also holds
    // the silence before and after the signal. Buffer and counter are declared before the capture
    // and so outlive its callback.
    std::vector<float> captured (static_cast<size_t> (rate * 4) * numChannels);
    std::atomic<size_t> capturedFrames { 0 };

    VirtualDeviceCapture capture;
    ASSERT_TRUE (capture.open (sink, rate,
                               [&] (const float* frames, int count)
                               {
                                   const auto start = capturedFrames.load();
                                   // Frames beyond the end of the buffer are dropped: with 100
                                   // frames of room and a block of 480, only 100 are copied.
                                   const auto room = captured.size() / numChannels - start;
                                   const auto take = std::min (room, static_cast<size_t> (count));
                                   std::copy (frames, frames + take * numChannels,
                                              captured.begin() + static_cast<long> (start * numChannels));
                                   // Updated after the copy, so the count never covers frames that
                                   // are not yet written.
                                   capturedFrames = start + take;
                               }))
        << capture.getLastError();
    EXPECT_EQ (capture.getState(), VirtualDeviceCapture::State::running);

    test::runCommand ({ "pacat", "--raw", "--format=float32le", "--rate=48000", "--channels=8",
                        juce::String ("--channel-map=") + VirtualDevice::channelMap, "-d", sink,
                        file.getFullPathName() },
                      10000);
    // Lets the last frames pass from the sink to the capture before it is closed.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    capture.close();
    file.deleteFile();

    EXPECT_EQ (capture.getState(), VirtualDeviceCapture::State::stopped);
    // The capture runs before and after the 0.8 second signal, so it must hold more frames than
    // were played.
    ASSERT_GT (capturedFrames.load(), numFrames);

    const auto rms = channelRms (captured.data(), capturedFrames.load(), numChannels);
    // Channel 0 has an RMS of about 0.057 during the tone. Spread over a full 4 second buffer that
    // is still about 0.025, and the limit also rules out a division by zero.
    ASSERT_GT (rms[0], 0.01);

    // The silence around the signal lowers all channels by the same factor, so the ratios to
    // channel 0 stay 2, 3 and so on up to 8. Two swapped neighbours would be off by 1, well
    // outside the largest tolerance of 0.4.
    for (int channel = 1; channel < numChannels; ++channel)
        EXPECT_NEAR (rms[static_cast<size_t> (channel)] / rms[0], channel + 1.0, 0.05 * (channel + 1))
            << "channel " << channel;
}

TEST_F (PulseIntegration, CaptureOfAMissingSinkFails)
{
    VirtualDeviceCapture capture;
    // A failed open has to leave an error text and the stopped state behind, without a call to
    // close.
    EXPECT_FALSE (capture.open ("no_such_sink", rate, [] (const float*, int) {}));
    EXPECT_FALSE (capture.getLastError().isEmpty());
    EXPECT_EQ (capture.getState(), VirtualDeviceCapture::State::stopped);
}

} // namespace
} // namespace ambiro
