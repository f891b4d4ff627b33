#include "audio/engine/BlockProcessor.h"
#include "core/SurroundLayout.h"
#include "core/VolumeRule.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace ambiro
{

namespace
{
std::int64_t monotonicNanoseconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds> (steady_clock::now().time_since_epoch()).count();
}

std::int64_t blockNanoseconds (int frames, double rate)
{
    return rate > 0.0 ? (std::int64_t) (1.0e9 * frames / rate) : 0;
}

constexpr std::int64_t meterIntervalNs = 70'000'000;
constexpr float levelExponent = 0.5f;
constexpr float levelFloor = 0.0001f;
constexpr float fadeFloor = 0.1f;

// Captured audio that piles up this many blocks beyond the target (a stall
// on the device side) is dropped back to the target at once: latency stays
// bounded, and the input FIFO keeps room.
constexpr int maxBacklogBlocks = 3;

// A smaller backlog that lasts a whole window (what a stall of the machine
// leaves once the sinks have caught up) is shed at the window's end. The
// window is long against the fill's ordinary dips (a capture fragment, a
// device block: about 10 ms each) and short against the second within which
// the road must be back on its cushion after a stall. The tolerance is long
// against the error the steering leaves while it follows the clocks (well
// under a millisecond), and short against the cushion's margin.
constexpr double backlogWindowSeconds = 0.25;
constexpr double backlogToleranceSeconds = 0.005;

// How far the steering's smoothed measure may lie outside the fill's range
// over that window: more than the lag of its smoothing behind a fill that
// drifts at 500 ppm (some 1.5 ms), so that following the clocks is left alone.
constexpr double staleMeasureSeconds = 0.002;

// A device block larger than this many processing blocks is served in part.
constexpr int maxBlocksPerCallback = BlockProcessor::fifoCapacity / EngineRates::baseBlockSize;
} // namespace

BlockProcessor::BlockProcessor (EngineFlags& f, ProcessingStages& s, Clock c)
    : flags (f), stages (s), clock (c ? std::move (c) : Clock (monotonicNanoseconds))
{
}

BlockProcessor::~BlockProcessor() = default;

void BlockProcessor::prepare (double newDeviceRate, int maximumDeviceBlock)
{
    deviceSampleRate = newDeviceRate;
    baseSampleRate = EngineRates::chooseBaseRate (newDeviceRate);
    blockSize = EngineRates::baseBlockSize;

    renderInput.setSize (numInputChannels, blockSize, false, true);
    meterBuffer.setSize (numInputChannels, blockSize, false, true);
    renderOutput.setSize (numOutputChannels, blockSize, false, true);
    lfeBuffer.setSize (1, blockSize, false, true);

    if (driftResampler == nullptr)
        driftResampler = std::make_unique<DriftResampler> (numOutputChannels, blockSize);

    driftResampler->reset();
    steered.setSize (numOutputChannels, driftResampler->getMaxOutputFrames(), false, true);

    if (EngineRates::needsResampling (newDeviceRate))
    {
        const auto* current = outputResampler.get();
        const auto maxInput = driftResampler->getMaxOutputFrames();

        if (current == nullptr || current->getInputRate() != baseSampleRate
            || current->getOutputRate() != newDeviceRate)
            outputResampler
                = std::make_unique<StreamResampler> (baseSampleRate, newDeviceRate, numOutputChannels, maxInput);

        resampled.setSize (numOutputChannels, outputResampler->getMaxOutputFrames(), false, true);
    }
    else
    {
        outputResampler.reset();
    }

    const auto deliveryFrames = juce::jmax (fifoCapacity, maximumDeviceBlock);
    deliveryBlock.setSize (numOutputChannels, deliveryFrames, false, true);
    stretchInput.setSize (numOutputChannels, deliveryFrames, false, true);

    lfeLowPass.coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (baseSampleRate, 120.0, 0.70710677);
    lfeLowPass.reset();

    for (auto& s : stretchers)
        s.reset();

    // One processing block, the largest device block expected (the rate's
    // scaled block), a margin for the capture's bursts (the fill counts the
    // fragment the server is gathering, so just before it arrives the FIFOs
    // hold that much less) and what the drift resampler holds. On average
    // the road holds as much as when the fill left out the fragment in
    // flight and the resampler's frames and held 10 ms of margin.
    const auto deviceBlockAtBase = EngineRates::getScaledBufferSize (newDeviceRate) * baseSampleRate / newDeviceRate;
    steering.setTarget (blockSize + deviceBlockAtBase + fillMarginSeconds * baseSampleRate + DriftResampler::halfLength,
                        baseSampleRate);
    steering.reset();
    backlogWatch.prepare (backlogWindowSeconds * baseSampleRate, backlogToleranceSeconds * baseSampleRate);
    steeringRatio = 1.0;
    silenceHoldFrames = (std::int64_t) std::ceil (silenceHoldSeconds * baseSampleRate);
    silentInputFrames = silentOutputFrames = 0;
    inputPrimed = false;
    deliverSilence = true;
    captureMisses = processingMisses = 0;

    // The capture may be writing: the audio thread empties both FIFOs.
    requestFifoReset();
    framesSinceAudioCheck = 0;
}

void BlockProcessor::requestFifoReset() noexcept
{
    inputFifo.requestReset();
    outputFifo.requestReset();
}

BlockProcessor::Route BlockProcessor::chooseRoute (bool stagesHeld) const noexcept
{
    const auto surround = flags.surroundType.load();

    if (surround == unknownLayout || surround == quadLayout || flags.virtualDeviceVolume.load() < minimumVolume
        || flags.virtualDeviceMuted.load())
        return Route::silent;

    // The stages are looked at only while held: they may be exchanged otherwise.
    if (! stagesHeld)
        return Route::notReady;

    if (surround == stereoLayout && ! flags.doConvolution.load())
        return Route::passThrough;

    if (flags.isReconfiguring() || stages.isLoadingFilters())
        return Route::notReady;

    return Route::process;
}

double BlockProcessor::getWaitingFrames() const noexcept
{
    // Everything between the game and the headphones counts, or the
    // steering chases differences that are no drift, for half a minute and
    // by up to some 150 ppm with the clocks in exact step: the drift
    // resampler holds its filter's reach of input (left out, the fill seems
    // to drop by that much when the first block passes it), and the capture
    // arrives in fragments (counted only once delivered, the fill
    // saw-tooths by a fragment, and the steering starts from whatever phase
    // of it the priming met).
    const auto outputAtBase = deviceSampleRate > 0.0 ? baseSampleRate / deviceSampleRate : 1.0;
    const auto inResampler = driftResampler != nullptr ? driftResampler->getPendingFrames() : 0.0;
    const auto inFlight = watchedCapture != nullptr ? watchedCapture->getFramesInFlight (baseSampleRate) : 0.0;
    return inFlight + inputFifo.getNumReady() + inResampler + outputFifo.getNumReady() * outputAtBase;
}

void BlockProcessor::processBlock (int numFrames) noexcept
{
    if (deviceSampleRate <= 0.0 || numFrames <= 0)
        return;

    const auto inputReset = inputFifo.applyPendingReset();
    const auto outputReset = outputFifo.applyPendingReset();

    if (inputReset || outputReset)
    {
        inputPrimed = false;
        driftResampler->reset();
    }

    std::unique_lock<std::mutex> lock (stageLock, std::try_to_lock);
    const auto route = chooseRoute (lock.owns_lock());

    switch (route)
    {
        case Route::silent:
            holdInputAtTarget();
            leaveOutputSilent();
            return;

        case Route::notReady:
            // What is already processed plays out (stretched if need be).
            holdInputAtTarget();
            deliverSilence = false;
            return;

        case Route::passThrough:
            flags.convolutionTogglePending = false;
            flags.convolutionToggleHalfDone = true;
            break;

        case Route::process:
            break;
    }

    if (! primeInput())
    {
        if (route == Route::process)
            checkForAudio (false, numFrames);

        return;
    }

    // The backlog is measured where the steering measures the fill: before
    // this block is processed, and after the previous one was delivered.
    const auto fill = steer (numFrames);

    if (! dropBacklog (fill))
        shedLastingBacklog (fill, numFrames);

    fillOutput (route, numFrames);
}

void BlockProcessor::holdInputAtTarget() noexcept
{
    // Nothing is played from the input now, but it keeps its cushion, so
    // that sound resumes without a gap; the rest is what the device would
    // have consumed.
    inputFifo.discard (inputFifo.getNumReady() - juce::roundToInt (steering.getTargetFrames()));
}

void BlockProcessor::leaveOutputSilent() noexcept
{
    outputFifo.discard (outputFifo.getNumReady());
    driftResampler->reset();
    deliverSilence = true;
}

bool BlockProcessor::primeInput() noexcept
{
    if (inputPrimed)
        return true;

    // Until the cushion is there the device plays silence: starting with an
    // empty FIFO would run dry at the capture's first late burst.
    if (getWaitingFrames() < steering.getTargetFrames())
    {
        leaveOutputSilent();
        return false;
    }

    // The capture arrives in bursts: what came beyond the cushion goes, so
    // that the steering starts on its target.
    inputFifo.discard (juce::roundToInt (getWaitingFrames() - steering.getTargetFrames()));
    inputPrimed = true;
    steering.restart (getWaitingFrames());
    backlogWatch.restart();
    return true;
}

double BlockProcessor::steer (int deviceFrames) noexcept
{
    const auto fill = getWaitingFrames();
    steering.update (fill, deviceFrames / deviceSampleRate);
    steeringRatio.store (steering.getRatio(), std::memory_order_relaxed);
    return fill;
}

void BlockProcessor::shedLastingBacklog (double fillFrames, int deviceFrames) noexcept
{
    const auto verdict = backlogWatch.update (fillFrames, steering.getTargetFrames(),
                                              deviceFrames * baseSampleRate / deviceSampleRate);

    if (! verdict.windowDone)
        return;

    if (verdict.excess > 0.0)
    {
        // The oldest captured frames go, and the window's lowest fill is back
        // on the target. The steering's measure starts again from the target:
        // it still remembered the backlog (or the window's burst), which made
        // it pull at its largest correction for seconds, draining the road
        // until it ran dry. From the target it follows what the fill now does.
        shedInput (verdict.excess);
        steering.restart (steering.getTargetFrames());
        return;
    }

    // Nor may the steering's measure stray far from what the fill did over
    // the window: after the burst that follows a stall it remembered the
    // burst for seconds, and pulled the fill that far the other way.
    const auto margin = staleMeasureSeconds * baseSampleRate;
    const auto smoothed = steering.getSmoothedFill();
    const auto held = juce::jlimit (verdict.lowest - margin, verdict.highest + margin, smoothed);

    if (held != smoothed)
        steering.restart (held);
}

void BlockProcessor::shedInput (double frames) noexcept
{
    const auto count = juce::jmin (inputFifo.getNumReady(), (int) frames);

    if (count <= 0)
        return;

    inputFifo.discard (count);
    droppedInputFrames += count;
    ++overruns;
}

bool BlockProcessor::dropBacklog (double fillFrames) noexcept
{
    if (inputFifo.getNumReady() - steering.getTargetFrames() <= maxBacklogBlocks * blockSize)
        return false;

    // The whole fill counts, as for the steering: what waits in the output
    // FIFO and the fragment in flight are latency as much as the input FIFO.
    shedInput (fillFrames - steering.getTargetFrames());
    steering.restart (steering.getTargetFrames());
    backlogWatch.restart();
    return true;
}

bool BlockProcessor::waitForInput (int deviceFrames) noexcept
{
    if (inputFifo.getNumReady() >= blockSize || ! flags.virtualDeviceEnabled.load())
        return inputFifo.getNumReady() >= blockSize;

    // The last resort: a block is a little late. Wait a bounded share of the
    // device block, then give up and let the output stretch what it has.
    const auto budget = std::chrono::duration<double> (inputWaitShare * deviceFrames / deviceSampleRate);
    const auto deadline = std::chrono::steady_clock::now() + budget;

    while (inputFifo.getNumReady() < blockSize && flags.virtualDeviceEnabled.load()
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::microseconds (250));

    return inputFifo.getNumReady() >= blockSize;
}

void BlockProcessor::fillOutput (Route route, int deviceFrames) noexcept
{
    deliverSilence = false;
    auto processed = 0;
    auto hasAudio = false;
    std::int64_t processingNs = 0;

    // The time spent processing, waits for the capture left out.
    struct Timed
    {
        std::int64_t& total;
        const std::int64_t start = monotonicNanoseconds();
        ~Timed() { total += monotonicNanoseconds() - start; }
    };

    const auto budgetNs = blockNanoseconds (deviceFrames, deviceSampleRate);
    const auto noteProcessingTime = [&]
    {
        if (processingNs > budgetNs)
            ++processingMisses;
    };

    while (outputFifo.getNumReady() < deviceFrames && processed < maxBlocksPerCallback)
    {
        if (! waitForInput (deviceFrames))
        {
            // Ran dry: the output stretches what it has, and the cushion is
            // built up again before the next sound.
            inputPrimed = false;
            ++captureMisses;
            noteProcessingTime();

            if (route == Route::process)
                checkForAudio (false, deviceFrames);

            return;
        }

        ++processed;
        const Timed timed { processingNs };

        if (route == Route::passThrough)
        {
            renderOutput.clear();
            inputFifo.read (renderOutput, numOutputChannels, blockSize);
            writeOutput();
            continue;
        }

        renderBlock();
        hasAudio = hasAudio || renderInput.getMagnitude (0, blockSize) != 0.0f;

        // A dropped block (the rendering toggle's fade) is made up for by the next.
        if (applyFades())
            writeOutput();
    }

    noteProcessingTime();

    if (route == Route::process)
        checkForAudio (processed > 0 ? hasAudio : lastHasAudio, deviceFrames);
}

void BlockProcessor::renderBlock() noexcept
{
    renderOutput.clear();
    renderInput.clear();
    inputFifo.read (renderInput, numInputChannels, blockSize);

    measureChannelLevels();

    if (canSkipStages())
    {
        ++skippedSilentBlocks;
        return;
    }

    // Without filters the renderer would give silence: the block is played
    // as with spatial audio off until an HRTF set is in place.
    if (flags.doConvolution.load() && stages.canRender())
    {
        const auto surround = flags.surroundType.load();
        stages.render (renderInput, renderOutput, surround == stereoLayout ? surround51Layout : surround);
        addLfe();

        if (flags.equaliserActive.load())
            stages.equalise (renderOutput);

        if (flags.headphoneEqActive.load())
            stages.applyHeadphoneEq (renderOutput);
    }
    else
    {
        downmix();
    }

    if (flags.limiterEnabled.load())
        stages.limit (renderOutput, blockSize);

    const auto outputSilent = renderOutput.getMagnitude (0, blockSize) == 0.0f;
    silentOutputFrames = outputSilent ? silentOutputFrames + blockSize : 0;
}

bool BlockProcessor::canSkipStages() noexcept
{
    // Digital silence in, and for long enough: the convolution's partitions
    // hold nothing but zeros, the filters' and limiters' tails have run out
    // (their output has been exactly zero as long), so running them would
    // give zeros and leave them as they are. The output stays cleared.
    const auto inputSilent = renderInput.getMagnitude (0, blockSize) == 0.0f;
    silentInputFrames = inputSilent ? silentInputFrames + blockSize : 0;

    return silenceSkipEnabled && inputSilent && silentInputFrames > silenceHoldFrames
           && silentOutputFrames > silenceHoldFrames;
}

void BlockProcessor::addLfe() noexcept
{
    if (flags.lfeFilterEnabled.load())
    {
        lfeBuffer.copyFrom (0, 0, renderInput, 3, 0, blockSize);
        auto* lfe = lfeBuffer.getWritePointer (0);

        for (int i = 0; i < blockSize; ++i)
            lfe[i] = lfeLowPass.processSample (lfe[i]);

        const auto gain = stages.getLfeGain();
        renderOutput.addFrom (0, 0, lfeBuffer, 0, 0, blockSize, gain);
        renderOutput.addFrom (1, 0, lfeBuffer, 0, 0, blockSize, gain);
    }
    else
    {
        renderOutput.addFrom (0, 0, renderInput, 3, 0, blockSize, lfeGain);
        renderOutput.addFrom (1, 0, renderInput, 3, 0, blockSize, lfeGain);
    }
}

void BlockProcessor::downmix() noexcept
{
    struct Term
    {
        int channel;
        float gain;
    };

    static constexpr Term left[]
        = { { 0, 1.0f }, { 2, centreGain }, { 3, lfeGain }, { 4, surroundGain }, { 6, surroundGain } };
    static constexpr Term right[]
        = { { 1, 1.0f }, { 2, centreGain }, { 3, lfeGain }, { 5, surroundGain }, { 7, surroundGain } };

    for (const auto& t : left)
        renderOutput.addFrom (0, 0, renderInput, t.channel, 0, blockSize, t.gain);

    for (const auto& t : right)
        renderOutput.addFrom (1, 0, renderInput, t.channel, 0, blockSize, t.gain);
}

bool BlockProcessor::applyFades() noexcept
{
    const auto rendering = flags.doConvolution.load();
    const auto fadeOut = [this] { renderOutput.applyGainRamp (0, blockSize, 1.0f, fadeFloor); };
    const auto fadeIn = [this] { renderOutput.applyGainRamp (0, blockSize, fadeFloor, 1.0f); };

    if (rendering && flags.dipPending.load())
    {
        if (! flags.dipHalfDone.exchange (true))
        {
            fadeOut();
        }
        else
        {
            fadeIn();
            flags.dipPending = false;
            flags.dipHalfDone = false;
        }
    }

    if (! flags.convolutionTogglePending.load())
        return true;

    // The two paths differ in latency: one of the two faded blocks is dropped
    // so that the switch does not replay or skip audio audibly.
    if (! flags.convolutionToggleHalfDone.exchange (true))
    {
        fadeOut();
        return ! rendering;
    }

    fadeIn();
    flags.convolutionTogglePending = false;
    flags.convolutionToggleHalfDone = false;
    return rendering;
}

void BlockProcessor::measureChannelLevels() noexcept
{
    const auto now = clock();

    if (now - lastMeterTimeNs < meterIntervalNs)
        return;

    lastMeterTimeNs = now;

    for (int ch = 0; ch < numInputChannels; ++ch)
        meterBuffer.copyFrom (ch, 0, renderInput, ch, 0, blockSize);

    const auto testRunning = flags.testSoundRunning.load();

    if (! testRunning)
    {
        // The monitor of the virtual device is taken after its volume
        // (amplitude = scalar cubed); the meter undoes that to show what the
        // game plays.
        meterBuffer.applyGain (20.0f * VolumeRule::undoMonitorAmplitude (flags.sliderGainInverse.load()));
    }

    const auto floorLevel = [] (float level) { return level < levelFloor ? 0.0f : level; };

    for (int ch = 0; ch < numInputChannels; ++ch)
    {
        const auto rms = meterBuffer.getRMSLevel (ch, 0, blockSize);
        channelLevels[(size_t) ch] = floorLevel (rms);

        if (testRunning)
        {
            compressedLevels[(size_t) ch] = floorLevel (rms);
        }
        else if (meterCompressedPass)
        {
            // |x|^0.5 squared is |x|: the RMS of the compressed block is the
            // square root of the mean magnitude.
            const auto* samples = renderInput.getReadPointer (ch);
            double sum = 0.0;

            for (int i = 0; i < blockSize; ++i)
                sum += std::pow (std::abs (samples[i]), 2.0f * levelExponent);

            compressedLevels[(size_t) ch] = floorLevel ((float) std::sqrt (sum / blockSize));
        }
    }

    meterCompressedPass = ! meterCompressedPass;
    reports.publishLevels (channelLevels, compressedLevels);
}

void BlockProcessor::writeOutput() noexcept
{
    auto frames = driftResampler->process (renderOutput, blockSize, steering.getInputStep(), steered);
    const auto* block = &steered;

    if (outputResampler != nullptr)
    {
        frames = outputResampler->process (steered, frames, resampled);
        block = &resampled;
    }

    if (outputFifo.write (*block, frames) < frames)
        ++overruns;
}

void BlockProcessor::checkForAudio (bool hasAudio, int deviceFrames) noexcept
{
    lastHasAudio = hasAudio;
    const auto frames = framesSinceAudioCheck.fetch_add (deviceFrames) + deviceFrames;
    const auto testRunning = flags.testSoundRunning.load();

    if (hasAudio || testRunning || (double) frames / deviceSampleRate > noAudioWarningPeriod)
    {
        reports.postShowNoAudioWarning (! (hasAudio || testRunning));
        framesSinceAudioCheck = 0;
    }

    reports.postHasAudio (hasAudio);
}

void BlockProcessor::deliverOutput (float* const* outputs, int numOutputs, int numFrames) noexcept
{
    if (deliverSilence)
    {
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputs[ch], numFrames);

        return;
    }

    for (int done = 0; done < numFrames;)
    {
        const auto chunk = juce::jmin (numFrames - done, deliveryBlock.getNumSamples());
        const auto ready = outputFifo.getNumReady();

        deliveryBlock.clear (0, chunk);

        if (ready >= chunk)
        {
            flags.outputPrimed = true;
            outputFifo.read (deliveryBlock, numOutputChannels, chunk);
        }
        else if (ready > 0 && (flags.outputPrimed.load() || flags.isReconfiguring()))
        {
            stretchInto (deliveryBlock, ready, chunk);

            if (! flags.isReconfiguring())
                ++underruns;
        }
        else if (flags.outputPrimed.load() && ! flags.isReconfiguring())
        {
            ++underruns;
        }

        for (int ch = 0; ch < numOutputs; ++ch)
        {
            if (outputs[ch] == nullptr)
                continue;

            if (ch < numOutputChannels)
                juce::FloatVectorOperations::copy (outputs[ch] + done, deliveryBlock.getReadPointer (ch), chunk);
            else
                juce::FloatVectorOperations::clear (outputs[ch] + done, chunk);
        }

        done += chunk;
    }
}

void BlockProcessor::stretchInto (juce::AudioBuffer<float>& block, int available, int numFrames) noexcept
{
    outputFifo.read (stretchInput, numOutputChannels, available);
    const auto ratio = (double) available / (double) numFrames;

    for (int ch = 0; ch < numOutputChannels; ++ch)
        stretchers[(size_t) ch].process (ratio, stretchInput.getReadPointer (ch), block.getWritePointer (ch), numFrames,
                                         available, 0);
}

} // namespace ambiro
