#pragma once

#include "audio/engine/BacklogWatch.h"
#include "audio/engine/BlockFifo.h"
#include "audio/engine/CaptureInput.h"
#include "audio/engine/DriftResampler.h"
#include "audio/engine/EngineFlags.h"
#include "audio/engine/EngineRates.h"
#include "audio/engine/EngineReports.h"
#include "audio/engine/FillSteering.h"
#include "audio/engine/ProcessingStages.h"
#include "audio/engine/StreamResampler.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace ambiro
{

/** The engine's audio road between the two FIFOs: it takes captured 7.1
    blocks at the base rate, renders or down-mixes them, equalises, limits,
    fades and resamples them to the device rate, and hands the headphone
    device its frames.

    The capture and the headphones run on different clocks. The processor
    lets the captured audio build up to a target fill before it plays, then
    holds the fill there by steering the ratio of a resampler on the output
    (FillSteering, DriftResampler): in steady state every device block finds
    its frames waiting. Waiting for late input, stretching a short output
    and dropping a backlog remain as last resorts, and each is counted.

    Threads: the capture thread writes the input FIFO; the audio thread calls
    processBlock() then deliverOutput() for every device block; the message
    thread prepares (while no block runs) and reconfigures. Nothing on the
    audio thread allocates, locks or waits without bound.
*/
class BlockProcessor
{
public:
    static constexpr int numInputChannels = 8;
    static constexpr int numOutputChannels = 2;
    static constexpr int fifoCapacity = 4096;

    /** Down-mix and unfiltered-LFE gains. */
    static constexpr float centreGain = 1.0f;
    static constexpr float surroundGain = 0.3f;
    static constexpr float lfeGain = 0.3f;

    /** The quietest volume scalar of the virtual device that is still played. */
    static constexpr float minimumVolume = 0.03f;

    /** Seconds of device output without a sample before the no-audio warning. */
    static constexpr double noAudioWarningPeriod = 120.0;

    /** Nanoseconds of a monotonic clock. */
    using Clock = std::function<std::int64_t()>;

    BlockProcessor (EngineFlags& flags, ProcessingStages& stages, Clock clock = {});
    ~BlockProcessor();

    /** Chooses the base rate for a device rate and sizes every buffer. Must
        not overlap processBlock() or deliverOutput(); the capture may run
        meanwhile (the FIFOs are emptied by the audio thread at its next block).
    */
    void prepare (double deviceSampleRate, int maximumDeviceBlock);

    /** The processing step for one device block of numFrames frames: as many
        blocks are processed as the output needs to hold the device block.
        The result goes to the output FIFO.
    */
    void processBlock (int numFrames) noexcept;

    /** Fills the device's output channels: left and right from the output
        FIFO, every further channel silent.
    */
    void deliverOutput (float* const* outputs, int numOutputs, int numFrames) noexcept;

    /** Any thread: both FIFOs are emptied by the audio thread at its next block. */
    void requestFifoReset() noexcept;

    /** Held while filters or devices change: raises the reconfiguring count
        and waits for a block in progress to finish, so that nothing the block
        uses changes under it. Blocks arriving meanwhile are skipped.
    */
    class Reconfiguration
    {
    public:
        explicit Reconfiguration (BlockProcessor& p) : raised (p.flags), lock (p.stageLock) { }

    private:
        ScopedReconfiguring raised;
        std::unique_lock<std::mutex> lock;
    };

    /** Message thread: runs a short change (a pointer exchange) while no
        block runs: waits for a block in progress; a block arriving meanwhile
        is skipped, never held up.
    */
    template <typename Change>
    void whileNoBlockRuns (Change&& change)
    {
        const std::lock_guard<std::mutex> lock (stageLock);
        change();
    }

    BlockFifo& getInputFifo() noexcept { return inputFifo; }
    BlockFifo& getOutputFifo() noexcept { return outputFifo; }
    EngineReports& getReports() noexcept { return reports; }

    double getBaseSampleRate() const noexcept { return baseSampleRate; }
    double getDeviceSampleRate() const noexcept { return deviceSampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    /** The resampler to the device rate, or null when the rates are equal. */
    const StreamResampler* getOutputResampler() const noexcept { return outputResampler.get(); }

    /** Device frames counted since the last no-audio report. */
    std::int64_t getFramesSinceAudioCheck() const noexcept { return framesSinceAudioCheck.load(); }
    void resetAudioCheck() noexcept { framesSinceAudioCheck.store (0); }

    /** Counts of frames dropped for want of room (capture running ahead) and
        of device blocks that had to be stretched or left silent (capture
        running behind); the engine logs them now and then, never per block.
    */
    int getOverruns() const noexcept { return overruns.load(); }
    int getUnderruns() const noexcept { return underruns.load(); }

    /** How long processBlock() waits for a captured block, as a share of the device block. */
    static constexpr double inputWaitShare = 0.5;

    /** Audio thread, or while no block runs: the frames waiting between the
        capture and the device, in frames at the base rate (the fragment the
        sound server is gathering, the input FIFO, the drift resampler's
        pending input and what is processed but not yet played).
    */
    double getWaitingFrames() const noexcept;

    /** The fill the steering holds: one processing block, one device block
        and a margin for the capture's bursts.
    */
    double getTargetFill() const noexcept { return steering.getTargetFrames(); }

    /** Output frames made per input frame by the steering, as learnt (1 when
        the clocks agree).
    */
    double getSteeringRatio() const noexcept { return steeringRatio.load(); }

    /** The capture that writes the input FIFO, whose fragment in flight
        counts in the fill (getWaitingFrames), or null. Set before the
        capture starts; it must outlive the processor's blocks.
    */
    void watchCapture (const CaptureInput* capture) noexcept { watchedCapture = capture; }

    /** Extra fill above one processing block and one device block, in
        seconds; set before prepare().
    */
    void setFillMargin (double seconds) noexcept { fillMarginSeconds = seconds; }

    /** Frames dropped from the input FIFO as a last resort (a backlog far
        above the target).
    */
    std::int64_t getDroppedInputFrames() const noexcept { return droppedInputFrames.load(); }

    /** Seconds of exactly silent input, and of exactly silent output of the
        stages, after which silent blocks skip the stages (rendering,
        equaliser, headphone correction, limiters): by then every tail has
        decayed, so the output is the same as if they had run. The first
        block with a sample that is not zero runs them again.
    */
    static constexpr double defaultSilenceHoldSeconds = 2.0;

    /** Turns the skip on or off (on by default) and sets its hold; before prepare(). */
    void setSilenceSkip (bool enabled, double holdSeconds = defaultSilenceHoldSeconds) noexcept
    {
        silenceSkipEnabled = enabled;
        silenceHoldSeconds = holdSeconds;
    }

    /** Misses of the road by the stage that was late, counted since prepare():
        - capture: a block was needed and the capture had not delivered it
          in time (the output then stretched or went silent);
        - processing: a device callback's processing took longer than the
          device block lasts;
        - output: the sound server ran out of the device's audio (the
          device reports these; the processor leaves the count at 0).
        Any thread may read them.
    */
    struct Misses
    {
        int capture = 0, processing = 0, output = 0;
    };

    Misses getMisses() const noexcept { return { captureMisses.load(), processingMisses.load(), 0 }; }

    /** Processing blocks whose stages were skipped for silence. */
    std::int64_t getSkippedSilentBlocks() const noexcept { return skippedSilentBlocks.load(); }

private:
    enum class Route
    {
        silent,
        passThrough,
        notReady,
        process
    };

    Route chooseRoute (bool stagesHeld) const noexcept;
    void holdInputAtTarget() noexcept;
    void leaveOutputSilent() noexcept;
    bool primeInput() noexcept;
    double steer (int deviceFrames) noexcept;
    void shedLastingBacklog (double fillFrames, int deviceFrames) noexcept;
    void shedInput (double frames) noexcept;
    bool dropBacklog (double fillFrames) noexcept;
    bool waitForInput (int deviceFrames) noexcept;
    void fillOutput (Route route, int deviceFrames) noexcept;
    void renderBlock() noexcept;
    bool canSkipStages() noexcept;
    void downmix() noexcept;
    void addLfe() noexcept;
    bool applyFades() noexcept;
    void measureChannelLevels() noexcept;
    void writeOutput() noexcept;
    void checkForAudio (bool hasAudio, int deviceFrames) noexcept;
    void stretchInto (juce::AudioBuffer<float>& block, int available, int numFrames) noexcept;

    EngineFlags& flags;
    ProcessingStages& stages;
    Clock clock;
    EngineReports reports;

    std::mutex stageLock;

    BlockFifo inputFifo { numInputChannels, fifoCapacity };
    BlockFifo outputFifo { numOutputChannels, fifoCapacity };

    double deviceSampleRate = 0.0, baseSampleRate = 0.0;
    int blockSize = EngineRates::baseBlockSize;

    juce::AudioBuffer<float> renderInput, renderOutput, lfeBuffer, meterBuffer, resampled, deliveryBlock, stretchInput;
    juce::dsp::IIR::Filter<float> lfeLowPass;
    std::unique_ptr<StreamResampler> outputResampler;
    std::unique_ptr<DriftResampler> driftResampler;
    juce::AudioBuffer<float> steered;
    std::array<juce::LagrangeInterpolator, numOutputChannels> stretchers;

    // Audio thread: whether the input has built up to the target since the
    // last reset or dry-out; whether this device block is to stay silent.
    FillSteering steering;
    BacklogWatch backlogWatch;
    const CaptureInput* watchedCapture = nullptr;
    // The capture's fragment (10 ms), which the fill counts while the server
    // gathers it, and half a fragment to spare for the steering's error and
    // the scheduling of the two threads.
    double fillMarginSeconds = 0.015;
    bool inputPrimed = false;
    bool deliverSilence = true;
    bool lastHasAudio = false;
    std::atomic<double> steeringRatio { 1.0 };
    std::atomic<std::int64_t> droppedInputFrames { 0 };

    // Audio thread: how long input and output have been exactly zero.
    bool silenceSkipEnabled = true;
    double silenceHoldSeconds = defaultSilenceHoldSeconds;
    std::int64_t silenceHoldFrames = 0, silentInputFrames = 0, silentOutputFrames = 0;
    std::atomic<std::int64_t> skippedSilentBlocks { 0 };

    std::atomic<int> captureMisses { 0 }, processingMisses { 0 };

    EngineReports::Levels channelLevels {}, compressedLevels {};
    std::int64_t lastMeterTimeNs = 0;
    bool meterCompressedPass = true;
    std::atomic<std::int64_t> framesSinceAudioCheck { 0 };
    std::atomic<int> overruns { 0 }, underruns { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockProcessor)
};

} // namespace ambiro
