/*
 * Plays sines into a sink and listens to a sink's monitor for breaks in the sound, each on a
 * thread that lives as long as its object. Both threads open a blocking stream, move 10 ms chunks
 * until an error or the stop flag, then free the stream and try again. The watcher passes each
 * chunk to analyse, which splits it into one-millisecond windows and reports suspects to noteGap,
 * where they are filtered and counted. Callers on other threads read the progress through atomics,
 * and the list of gap times under a lock.
 */
#include "tests/e2e/PulseStreams.h"

#include "tests/platform/Pactl.h"

#include <pulse/simple.h>

#include <cmath>
#include <pthread.h>
#include <sched.h>
#include <vector>

namespace ambiro::test
{

namespace
{
constexpr int rate = 48000;
constexpr int windowFrames = 48; // one millisecond
constexpr int chunkFrames = 480;

/** The test's player and watcher run at the engine's real-time priority where
    that is allowed, so that a busy machine starves neither: a gap the watcher
    hears is then the road's, and it is heard (and counted) when it happens,
    not when a starved watcher gets round to it.
*/
void raiseToEnginePriority()
{
    sched_param param {};
    param.sched_priority = 1;
    // The result is ignored: where real-time scheduling is refused, the thread carries on at its
    // normal priority.
    pthread_setschedparam (pthread_self(), SCHED_RR, &param);
}

// Channels must be 8 or 2, since the stereo map fits no other count. Returns null when the stream
// can't be opened, and the callers then retry.
pa_simple* openStream (const juce::String& device, pa_stream_direction_t direction, int channels,
                       int bufferFrames = 0)
{
    pa_sample_spec spec { PA_SAMPLE_FLOAT32LE, (uint32_t) rate, (uint8_t) channels };
    pa_channel_map map {};

    if (channels == 8)
        pa_channel_map_parse (&map,
                              "front-left,front-right,front-center,lfe,rear-left,rear-right,side-left,side-right");
    else
        pa_channel_map_init_stereo (&map);

    // Generous buffers: the test's own streams must not be what breaks up
    // on a loaded machine.
    pa_buffer_attr attributes {};
    const auto bytesPerMs = (uint32_t) (channels * sizeof (float) * rate / 1000);
    // The largest unsigned value leaves a field to the server. tlength, prebuf and minreq matter
    // to playback and fragsize to recording, where 10 ms is one chunk.
    attributes.maxlength = (uint32_t) -1;
    attributes.tlength = 200 * bytesPerMs;
    attributes.prebuf = (uint32_t) -1;
    attributes.minreq = (uint32_t) -1;
    attributes.fragsize = 10 * bytesPerMs;

    // A client that buffers as the program's output does: three blocks of
    // bufferFrames / 3, asked for in half blocks.
    if (bufferFrames > 0)
    {
        attributes.tlength = (uint32_t) (bufferFrames * channels * (int) sizeof (float));
        // A sixth of the buffer is half of one of its three blocks: 1440 stereo frames make 11520
        // bytes, asked for in 1920 bytes or 240 frames.
        attributes.minreq = attributes.tlength / 6;
    }

    int error = 0;
    return pa_simple_new (nullptr, "Ambiro road test", direction, device.toRawUTF8(),
                          direction == PA_STREAM_PLAYBACK ? "sines" : "monitor", &spec, &map, &attributes, &error);
}
} // namespace

//==============================================================================
SinePlayer::SinePlayer (juce::String sinkName, float l, int numChannels, int buffer)
    : sink (std::move (sinkName)), level (l), channels (numChannels), bufferFrames (buffer)
{
    thread = std::thread ([this] { run(); });
}

SinePlayer::~SinePlayer()
{
    // The thread sees the flag between chunks or after its 50 ms pause. It must be joined, as
    // destroying a running std::thread ends the process.
    stopping = true;
    thread.join();
}

void SinePlayer::run()
{
    raiseToEnginePriority();
    std::vector<float> chunk ((size_t) (channels * chunkFrames));
    // Kept across reconnections, so the tone's phase and the count of written frames carry on.
    std::int64_t frame = 0;
    bool first = true;

    while (! stopping)
    {
        auto* stream
            = listSinkNames().contains (sink) ? openStream (sink, PA_STREAM_PLAYBACK, channels, bufferFrames) : nullptr;

        if (stream == nullptr)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            continue;
        }

        // Counts only successful openings after the first, not the failed tries between them.
        if (! first)
            ++reconnections;

        first = false;

        while (! stopping)
        {
            for (int i = 0; i < chunkFrames; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    chunk[(size_t) (channels * i + ch)]
                        = level
                          * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (ch + 1)
                                              * (double) ((frame + i) % rate) / rate);

            int error = 0;

            // The write blocks while the buffer is full, which is what paces this loop.
            if (pa_simple_write (stream, chunk.data(), chunk.size() * sizeof (float), &error) < 0)
                break;

            frame += chunkFrames;
            framesWritten = frame;
        }

        pa_simple_free (stream);
    }
}

//==============================================================================
GapWatcher::GapWatcher (juce::String sinkName, double settle) : sink (std::move (sinkName)), settleSeconds (settle)
{
    thread = std::thread ([this] { run(); });
}

GapWatcher::~GapWatcher()
{
    stopping = true;
    thread.join();
}

void GapWatcher::restart()
{
    // Only leaves a request, because the window state belongs to the recording thread. Until that
    // thread's next chunk, hasSound still answers for the old sound. Gaps already counted stay.
    restartRequested = true;
}

double GapWatcher::getCheckedSeconds() const noexcept
{
    const auto start = soundStartedAt.load();

    if (start < 0)
        return 0.0;

    // With sound from frame 24000, 144000 frames recorded and 1 s of settling, this gives 1.5 s.
    // The start can be set within a chunk before framesRecorded catches up, hence the floor at
    // zero.
    return juce::jmax (0.0, (double) (framesRecorded.load() - start) / rate - settleSeconds);
}

juce::String GapWatcher::describeGaps() const
{
    const std::scoped_lock lock (gapLock);
    juce::StringArray times;

    for (auto t : gapTimes)
        times.add (juce::String (t, 3) + " s");

    return times.joinIntoString (", ");
}

void GapWatcher::run()
{
    raiseToEnginePriority();
    std::vector<float> chunk ((size_t) (2 * chunkFrames));

    while (! stopping)
    {
        auto* stream = openStream (sink + ".monitor", PA_STREAM_RECORD, 2);

        if (stream == nullptr)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            continue;
        }

        while (! stopping)
        {
            int error = 0;

            if (pa_simple_read (stream, chunk.data(), chunk.size() * sizeof (float), &error) < 0)
                break;

            analyse (chunk.data(), chunkFrames);
        }

        pa_simple_free (stream);
    }
}

void GapWatcher::analyse (const float* interleaved, int frames)
{
    if (restartRequested.exchange (false))
    {
        soundStartedAt = -1;
        windowsSeen = 0;
        windowFill = 0;
        zeroRun[0] = zeroRun[1] = 0;
    }

    const auto firstFrame = framesRecorded.load();

    for (int i = 0; i < frames; ++i)
    {
        const auto frame = firstFrame + i;

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto x = interleaved[2 * i + ch];
            zeroRun[ch] = x == 0.0f ? zeroRun[ch] + 1 : 0;
            windowSum[ch] += (double) x * x;

            // Equality makes a run of zeros report once, at its 48th sample, however long it
            // lasts. Runs carry over from chunk to chunk.
            if (zeroRun[ch] == windowFrames)
                noteGap (frame);
        }

        if (++windowFill < windowFrames)
            continue;

        windowFill = 0;
        double rms[2];

        for (int ch = 0; ch < 2; ++ch)
        {
            rms[ch] = std::sqrt (windowSum[ch] / windowFrames);
            windowSum[ch] = 0.0;
        }

        quiet = std::max (rms[0], rms[1]) < 0.001;

        // The sound begins with its first clearly audible millisecond.
        if (soundStartedAt.load() < 0)
        {
            if (std::max (rms[0], rms[1]) > 0.005)
                soundStartedAt = frame;

            windowsSeen = 0;
            // The window that starts the sound is left out of the history, so the comparison below
            // begins with the windows after it.
            continue;
        }

        // The window before the last is a gap when both its neighbours are
        // more than ten times louder (20 dB).
        if (windowsSeen >= 2)
            for (int ch = 0; ch < 2; ++ch)
                if (previousRms[ch][1] * 10.0 < previousRms[ch][0] && previousRms[ch][1] * 10.0 < rms[ch])
                    noteGap (frame - windowFrames);

        for (int ch = 0; ch < 2; ++ch)
        {
            previousRms[ch][0] = previousRms[ch][1];
            previousRms[ch][1] = rms[ch];
        }

        ++windowsSeen;
    }

    framesRecorded = firstFrame + frames;
}

// Drops anything before the sound, within the settling time, or less than 96 frames (2 ms) after
// the last gap counted. The far negative start value of lastGapFrame lets the first gap through.
void GapWatcher::noteGap (std::int64_t frame)
{
    const auto start = soundStartedAt.load();

    // One gap is one event, whichever test or channel sees it first.
    if (start < 0 || frame < start + (std::int64_t) (settleSeconds * rate) || frame - lastGapFrame < 2 * windowFrames)
        return;

    lastGapFrame = frame;
    ++gaps;

    const std::scoped_lock lock (gapLock);

    // The list stops at 20 times, while the count goes on.
    if (gapTimes.size() < 20)
        gapTimes.add ((double) frame / rate);
}

} // namespace ambiro::test
