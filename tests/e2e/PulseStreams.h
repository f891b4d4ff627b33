#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace ambiro::test
{

/** Plays steady sines into a sink for as long as it lives, one per channel
    of the 7.1 layout, each at a whole number of kilohertz: whatever filters
    the signal passes, every millisecond of it then carries the same energy,
    so that a quieter millisecond can only be a gap.

    The stream reconnects by itself when the sink or the server goes away,
    and only to that sink (never to whatever the server would choose
    instead while it is missing).
*/
class SinePlayer
{
public:
    /** Plays 8 channels with generous buffers (a game), or the given
        channels with a buffer of bufferFrames (a client like the program's
        own output).
    */
    explicit SinePlayer (juce::String sinkName, float level = 0.06f, int channels = 8, int bufferFrames = 0);
    ~SinePlayer();

    /** Seconds of audio written so far. */
    double getSecondsPlayed() const noexcept { return framesWritten.load() / 48000.0; }

    /** Times the stream had to be opened again. */
    int getReconnections() const noexcept { return reconnections.load(); }

private:
    void run();

    const juce::String sink;
    const float level;
    const int channels, bufferFrames;
    std::atomic<bool> stopping { false };
    std::atomic<std::int64_t> framesWritten { 0 };
    std::atomic<int> reconnections { 0 };
    std::thread thread;
};

/** Records a sink's monitor (stereo, 48 kHz) and looks for gaps in it: a run
    of 48 or more samples of exact zero, or a millisecond more than 20 dB
    below the milliseconds on both sides. Sound counts from the first loud
    millisecond; gaps are counted from `settleSeconds` after it. Like the
    player, it reconnects by itself.
*/
class GapWatcher
{
public:
    explicit GapWatcher (juce::String sinkName, double settleSeconds = 1.0);
    ~GapWatcher();

    /** Forgets the sound so far: the next loud millisecond starts it again. */
    void restart();

    bool hasSound() const noexcept { return soundStartedAt.load() >= 0; }

    /** True while the latest milliseconds are silent. */
    bool isQuiet() const noexcept { return quiet.load(); }

    /** Milliseconds of the monitor clock (its frames) since the recording began. */
    double getRecordedSeconds() const noexcept { return framesRecorded.load() / 48000.0; }

    /** Seconds of sound analysed after the settling time. */
    double getCheckedSeconds() const noexcept;

    int getGaps() const noexcept { return gaps.load(); }

    /** Where the first gaps were, in seconds of the recording. */
    juce::String describeGaps() const;

private:
    void run();
    void analyse (const float* interleaved, int frames);
    void noteGap (std::int64_t frame);

    const juce::String sink;
    const double settleSeconds;
    std::atomic<bool> stopping { false };
    std::atomic<bool> restartRequested { false };
    std::atomic<std::int64_t> framesRecorded { 0 };
    std::atomic<std::int64_t> soundStartedAt { -1 };
    std::atomic<int> gaps { 0 };
    std::atomic<bool> quiet { true };

    // Recording thread only.
    std::int64_t zeroRun[2] {};
    double windowSum[2] {};
    int windowFill = 0;
    double previousRms[2][2] {};
    int windowsSeen = 0;
    std::int64_t lastGapFrame = -1'000'000;

    mutable std::mutex gapLock;
    juce::Array<double> gapTimes;

    std::thread thread;
};

} // namespace ambiro::test
