// The engine with the real device layers against a private PulseAudio server:
// a 7.1 signal played into the virtual device comes out on the chosen
// headphone sink. Sinks are null sinks; signals go in with pacat and are
// recorded from the headphone sink's monitor with parec.

#include "audio/engine/AudioComponent.h"
#include "audio/engine/EndpointControl.h"
#include "audio/engine/PeakcapLimiters.h"
#include "audio/hrtf/HRTFManager.h"
#include "audio/hrtf/SofaChecker.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "platform/EndpointBackend.h"
#include "platform/VirtualDevice.h"
#include "platform/VirtualDeviceCapture.h"
#include "tests/e2e/EngineFixture.h"
#include "tests/platform/Pactl.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ambiro
{
namespace
{

namespace K = StateKeys;

constexpr double rate = 48000.0;

/** A recording of a sink's monitor, stereo float, from start() to stop(). */
class MonitorRecording
{
public:
    explicit MonitorRecording (juce::String sinkName) : sink (std::move (sinkName)) { }

    void start()
    {
        file = juce::File::createTempFile (".raw");
        process.start (juce::StringArray { "parec", "--device=" + sink + ".monitor", "--raw", "--format=float32le",
                                           "--rate=48000", "--channels=2", "--latency-msec=5", file.getFullPathName() },
                       0);

        // parec may take a moment to connect: what it misses is not the engine's.
        test::pumpMessagesUntil ([this] { return file.getSize() > 0; }, 3000);
    }

    /** Ends the recording at once (two halted one after the other end
        within a fraction of a millisecond).
    */
    void halt() { process.kill(); }

    /** Ends the recording and returns it. */
    juce::AudioBuffer<float> stop()
    {
        halt();
        process.waitForProcessToFinish (2000);

        juce::MemoryBlock data;
        file.loadFileAsData (data);
        file.deleteFile();

        const auto frames = (int) (data.getSize() / (2 * sizeof (float)));
        juce::AudioBuffer<float> result (2, juce::jmax (1, frames));
        result.clear();
        const auto* samples = static_cast<const float*> (data.getData());

        for (int i = 0; i < frames; ++i)
        {
            result.setSample (0, i, samples[2 * i]);
            result.setSample (1, i, samples[2 * i + 1]);
        }

        return result;
    }

private:
    juce::String sink;
    juce::ChildProcess process;
    juce::File file;
};

/** Plays eight interleaved float channels into a sink and waits for the end. */
void play (const juce::String& sink, const juce::AudioBuffer<float>& signal)
{
    const auto file = juce::File::createTempFile (".raw");
    juce::MemoryBlock data ((size_t) signal.getNumSamples() * 8 * sizeof (float), true);
    auto* samples = static_cast<float*> (data.getData());

    for (int i = 0; i < signal.getNumSamples(); ++i)
        for (int ch = 0; ch < 8; ++ch)
            samples[8 * i + ch] = signal.getSample (ch, i);

    file.replaceWithData (data.getData(), data.getSize());

    // The message loop keeps running meanwhile, as it does in the program.
    juce::ChildProcess pacat;
    pacat.start (juce::StringArray { "pacat", "--playback", "--device=" + sink, "--raw", "--format=float32le",
                                     "--rate=48000", "--channels=8",
                                     "--channel-map=front-left,front-right,front-center,lfe,rear-left,rear-right,"
                                     "side-left,side-right",
                                     file.getFullPathName() },
                 0);
    test::pumpMessagesUntil ([&] { return ! pacat.isRunning(); }, 10000);
    file.deleteFile();
}

juce::AudioBuffer<float> tone (int channel, double seconds, float level = 0.3f, double frequency = 500.0)
{
    juce::AudioBuffer<float> b (8, (int) (seconds * rate));
    b.clear();
    for (int i = 0; i < b.getNumSamples(); ++i)
        b.setSample (channel, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
    return b;
}

class EngineEndToEnd : public test::EngineOnPrivateServer
{
protected:
    /** Plays the signal into the virtual device and records the headphones. */
    juce::AudioBuffer<float> playAndRecord (const juce::String& phones, const juce::AudioBuffer<float>& signal)
    {
        MonitorRecording recording (phones);
        recording.start();
        test::pumpMessages (300);
        play (virtualSink, signal);
        test::pumpMessages (300);
        return recording.stop();
    }
};

TEST_F (EngineEndToEnd, VirtualDeviceToHeadphones)
{
    startEngine();

    EXPECT_EQ (state[K::CurrentOutput].toString(), "Headphones One");
    EXPECT_EQ (test::getDefaultSinkName(), virtualSink) << "games play into the virtual device";

    // Left front is louder in the left ear, right surround in the right.
    {
        const auto out = playAndRecord ("phones_one", tone (0, 1.0));
        const auto left = out.getRMSLevel (0, 0, out.getNumSamples()),
                   right = out.getRMSLevel (1, 0, out.getNumSamples());
        EXPECT_GT (left, 0.01f);
        EXPECT_GT (left, 2.0f * right);
    }
    {
        const auto out = playAndRecord ("phones_one", tone (7, 1.0));
        const auto left = out.getRMSLevel (0, 0, out.getNumSamples()),
                   right = out.getRMSLevel (1, 0, out.getNumSamples());
        EXPECT_GT (right, 0.005f);
        EXPECT_GT (right, 2.0f * left);
    }

    // A muted virtual device gives silence.
    test::pactl ({ "set-sink-mute", virtualSink, "1" });
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return engine->getFlags().virtualDeviceMuted.load(); }, 3000));
    {
        const auto out = playAndRecord ("phones_one", tone (0, 1.0));
        EXPECT_LT (out.getMagnitude (0, out.getNumSamples()), 1.0e-4f);
    }
    test::pactl ({ "set-sink-mute", virtualSink, "0" });
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return ! engine->getFlags().virtualDeviceMuted.load(); }, 3000));

    // Another headphone device takes the output.
    state.setProperty (K::CurrentOutput, "Headphones Two", nullptr);
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return engine->getFlags().outputPrimed.load(); }, 3000));
    {
        const auto out = playAndRecord ("phones_two", tone (0, 1.0));
        EXPECT_GT (out.getRMSLevel (0, 0, out.getNumSamples()), 0.01f);
    }

    state.removeListener (engine.get());
    engine.reset();
    EXPECT_EQ (test::getDefaultSinkName(), "phones_two") << "at exit the chosen headphones are the default";
}

TEST_F (EngineEndToEnd, BinauralRenderingPlacesEachSpeaker)
{
    SofaChecker::setProgram (juce::File (AMBIRO_SOFA_CHECKER));
    ASSERT_TRUE (HRTFManager::getInstance().loadSofa ("/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa"));
    state.setProperty (K::DoConvolution, true, nullptr);
    startEngine();

    struct Case
    {
        int channel;
        bool louderLeft;
    };

    // Left front, right front, the side and rear pairs.
    for (const auto& c :
         { Case { 0, true }, Case { 1, false }, Case { 6, true }, Case { 7, false }, Case { 5, false } })
    {
        SCOPED_TRACE (c.channel);
        const auto out = playAndRecord ("phones_one", tone (c.channel, 1.0, 0.3f, 2000.0));
        const auto left = out.getRMSLevel (0, 0, out.getNumSamples());
        const auto right = out.getRMSLevel (1, 0, out.getNumSamples());
        EXPECT_GT (juce::jmax (left, right), 0.005f);
        EXPECT_GT (c.louderLeft ? left : right, 1.5f * (c.louderLeft ? right : left)) << left << " " << right;
        EXPECT_GT (juce::jmin (left, right), 0.0f) << "both ears hear every speaker";
    }
}

TEST_F (EngineEndToEnd, CaptureComesBackAfterTheVirtualSinkReturns)
{
    startEngine();

    juce::String moduleId;
    for (const auto& line : juce::StringArray::fromLines (test::pactl ({ "list", "short", "modules" })))
        if (line.contains ("module-null-sink") && line.contains ("sink_name=" + virtualSink))
            moduleId = line.upToFirstOccurrenceOf ("\t", false, false);
    ASSERT_TRUE (moduleId.isNotEmpty());

    test::pactl ({ "unload-module", moduleId });
    test::pumpMessages (1500);

    // The device comes back (as after a server restart): showing it again
    // creates it under the same name.
    EXPECT_EQ (findRenderEndpointByMarker (VirtualDevice::marker), VirtualDevice::description);

    const auto reloaded = std::chrono::steady_clock::now();
    const auto before = engine->getCaptureInput().getLastCaptureTimeNs();
    EXPECT_TRUE (test::pumpMessagesUntil (
        [&] { return engine->hasCapture() && engine->getCaptureInput().getLastCaptureTimeNs() > before; }, 5000));
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - reloaded).count();
    RecordProperty ("capture_back_seconds", juce::String (seconds, 2).toStdString());
}

TEST_F (EngineEndToEnd, LatencyFromVirtualSinkToHeadphones)
{
    startEngine();

    // Ten 2 ms bursts, 0.3 s apart, recorded on both monitors at once. The
    // two recorders start a variable moment apart but are stopped together,
    // so each onset is measured back from the end of its recording. How long
    // the road takes is a figure for scripts/bench (a busy machine moves it);
    // what is held here is that every burst arrives.
    constexpr int clicks = 10;
    const auto spacing = (int) (0.3 * rate);
    const auto onsets = [spacing] (const juce::AudioBuffer<float>& b)
    {
        std::vector<int> found;
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (std::abs (b.getSample (0, i)) > 0.1f)
            {
                found.push_back (i);
                i += spacing / 2;
            }
        return found;
    };

    // Each burst survives resampling and limiting as a clear onset.
    auto bursts = tone (0, 0.25 + clicks * 0.3, 0.0f);
    for (int k = 0; k < clicks; ++k)
        for (int i = 0; i < 96; ++i)
            bursts.setSample (0, (int) (0.25 * rate) + k * spacing + i, 0.5f);

    // Every loss the engine counts: a stall of a loaded machine's host can
    // make it drop sound, which its counters show.
    const auto losses = [this]
    {
        auto& processor = engine->getProcessor();
        return (std::int64_t) processor.getUnderruns() + processor.getOverruns()
               + engine->getCaptureInput().getDroppedFrames();
    };

    // A take that lost bursts while the engine counted losses is taken again
    // (and said so); a burst missing with no loss counted is a fault.
    juce::AudioBuffer<float> recordedIn, recordedOut;
    std::vector<int> atIn, atOut;
    for (int take = 1;; ++take)
    {
        const auto lossesBefore = losses();
        MonitorRecording in (virtualSink), out ("phones_one");
        in.start();
        out.start();
        test::pumpMessages (500);

        play (virtualSink, bursts);
        // The last burst is still on its way when the player ends.
        test::pumpMessages (1000);

        in.halt();
        out.halt();
        recordedIn = in.stop();
        recordedOut = out.stop();
        atIn = onsets (recordedIn);
        atOut = onsets (recordedOut);
        ASSERT_EQ ((int) atIn.size(), clicks) << "every burst reached the virtual device";

        if ((int) atOut.size() == clicks)
            break;

        const auto lost = losses() - lossesBefore;
        ASSERT_GT (lost, 0) << "a burst went missing on the road with no loss counted";
        ASSERT_LT (take, 3) << "every take lost sound on the road (" << lost << " counted in the last)";
        std::cout << "take " << take << ": " << atOut.size() << " of " << clicks
                  << " bursts reached the headphones, with " << lost << " losses counted; measuring again\n";
    }

    std::vector<double> latencies;
    for (int k = 0; k < clicks; ++k)
    {
        const auto beforeEndIn = recordedIn.getNumSamples() - atIn[(size_t) k];
        const auto beforeEndOut = recordedOut.getNumSamples() - atOut[(size_t) k];
        latencies.push_back (1000.0 * (beforeEndIn - beforeEndOut) / rate);
    }

    std::sort (latencies.begin(), latencies.end());
    const auto median = (latencies[clicks / 2 - 1] + latencies[clicks / 2]) / 2.0;
    const auto worst = latencies.back();
    RecordProperty ("latency_median_ms", juce::String (median, 1).toStdString());
    RecordProperty ("latency_worst_ms", juce::String (worst, 1).toStdString());
    std::cout << "Latency from the virtual sink to the headphones over " << clicks << " bursts: median " << median
              << " ms, worst " << worst << " ms, best " << latencies.front() << " ms\n";

    // Where the time goes, stage by stage, as the engine is set up.
    auto& processor = engine->getProcessor();
    const auto baseRate = processor.getBaseSampleRate();
    const auto toMs = [baseRate] (double frames) { return 1000.0 * frames / baseRate; };
    auto* device = manager->getCurrentAudioDevice();
    PeakcapLimiters limiters;
    limiters.prepare (baseRate);
    std::cout << "Stages: capture fragment " << VirtualDeviceCapture::fragmentMilliseconds << " ms; processing block "
              << toMs (processor.getBlockSize()) << " ms; FIFO fill held " << toMs (processor.getTargetFill())
              << " ms (drift resampler " << toMs (DriftResampler::halfLength) << " ms of it); limiters "
              << toMs (limiters.getLatency()) << " ms; device block "
              << (device != nullptr ? 1000.0 * device->getCurrentBufferSizeSamples() / device->getCurrentSampleRate()
                                    : 0.0)
              << " ms; output stream "
              << (device != nullptr ? 1000.0 * device->getOutputLatencyInSamples() / device->getCurrentSampleRate()
                                    : 0.0)
              << " ms\n";

    state.removeListener (engine.get());
    engine.reset();
    EXPECT_EQ (test::getDefaultSinkName(), "phones_one") << "the default before the start comes back at exit";
}

} // namespace
} // namespace ambiro
