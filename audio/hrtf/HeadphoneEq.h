#pragma once

#include "audio/hrtf/BinauralConvolutionEngine.h"
#include "audio/hrtf/HrtfSet.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace ambiro
{

/** The headphone correction of the audio engine: each output channel is
    convolved with its ear's correction response, then scaled by a gain that
    compensates the processing rate. Reloads are built off the audio thread
    and picked up atomically.
*/
class HeadphoneEqStage
{
public:
    /** The engine's processing block, with which the stage is always prepared. */
    static constexpr int processingBlockSize = 512;

    HeadphoneEqStage();

    /** The transform of the convolution from the next prepare() on (FFTW,
        or JUCE's FFT for comparison).
    */
    void setFftBackend (BinauralConvolutionEngine::FftBackend backend) noexcept { engine.setFftBackend (backend); }

    /** Sizes the stage for processing blocks; not while process() may run. */
    void prepare();
    bool isPrepared() const noexcept { return engine.getBlockSize() > 0; }

    /** Hands a correction pair (channel 0 left, 1 right) to the audio thread. */
    void load (const HRTFFilterPair& correction);

    /** The length of the correction loaded last (0 before any). */
    int getLoadedLength() const noexcept { return loadedLength.load(); }

    void setGain (float newGain) noexcept { gain.store (newGain); }
    float getGain() const noexcept { return gain.load(); }

    /** Corrects a stereo block in place. Audio thread; never allocates. */
    void process (juce::AudioBuffer<float>& stereo) noexcept;

private:
    BinauralConvolutionEngine engine;
    juce::AudioBuffer<float> scratch;
    std::atomic<float> gain { 1.0f };
    std::atomic<int> loadedLength { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeadphoneEqStage)
};

/** The impulse response held by a MAT file: the values of every
    double-precision variable in file order (all of a vector, the first
    column of a matrix). Empty when the file cannot be read or holds none.
*/
std::vector<float> loadMatImpulseFromFile (const juce::File& file);

/** The same for a MAT file held in memory; empty for an empty block. */
std::vector<float> loadMatImpulseFromMemory (const juce::MemoryBlock& data);

/** A correction pair from the left and right MAT files: the left response's
    length, the right response cut or zero-padded to it. Empty when either
    file is empty or yields no response.
*/
HRTFFilterPair makeHeadsetEqPair (const juce::MemoryBlock& leftFile, const juce::MemoryBlock& rightFile);

/** The correction pair of the headset record with this uid (empty when none). */
HRTFFilterPair loadHeadsetEqByName (const juce::String& headsetUid);

/** The correction pair of a built-in profile, 1-based (empty when none). */
HRTFFilterPair loadHeadsetEqByIndex (int profileIndex);

/** Sets the stage's gain for the rate and, when a correction is found
    (by profile index when the database has built-in profiles, else by uid),
    loads it resampled to the rate. True when a correction was loaded. The
    stage is prepared for the processing block, whatever blockSize says.
*/
bool loadHeadphoneEq (HeadphoneEqStage& stage, int blockSize, double sampleRate, const juce::String& headsetUid,
                      int profileIndex);

/** The part of loadHeadphoneEq after the lookup: gain, resampling and loading. */
bool loadHeadphoneEqPair (HeadphoneEqStage& stage, double sampleRate, const HRTFFilterPair& correction);

} // namespace ambiro
