#pragma once

#include "audio/hrtf/BinauralConvolutionEngine.h"
#include "audio/hrtf/HRTFManager.h"
#include "audio/hrtf/HeadRotationPanner.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>
#include <mutex>

namespace ambiro
{

/** Turns one block of the eight-channel capture layout (left, right, centre,
    LFE, rear left, rear right, side left, side right) into binaural stereo:
    each speaker channel is convolved with the two-ear responses measured from
    its direction and the results are summed per ear. With head tracking
    active the speaker channels are first re-panned by the head yaw. The LFE
    is not rendered here; block processing adds it with getLfeGain().
*/
class BinauralRenderer
{
public:
    /** Where the head yaw comes from. */
    struct HeadTracker
    {
        virtual ~HeadTracker() = default;
        virtual bool isTrackingActive() const noexcept = 0;
        /** Writes the current yaw in degrees; leaves it unchanged without a tracker. */
        virtual void pollHeadYaw (float& yaw) noexcept = 0;
    };

    /** Convolver for each input channel (-1: not rendered). */
    using ChannelMap = std::array<int, 8>;
    static constexpr ChannelMap map7p1 { 0, 1, 2, -1, 5, 6, 3, 4 };
    static constexpr ChannelMap map5p1 { 0, 1, 2, -1, 3, 4, -1, -1 };

    /** Renders with the process-wide HRTF manager and head-tracking manager. */
    BinauralRenderer();

    /** Renders with the given manager and head tracker (tests). */
    BinauralRenderer (HRTFManager& hrtfManager, std::unique_ptr<HeadTracker> headTracker);

    ~BinauralRenderer();

    /** Sizes everything for the block size, loads the filters for the
        listening mode and level and sets the LFE gain for the rate. Not
        while process() may run.
    */
    void prepare (int blockSize, double sampleRate, int mode, int level);

    /** Renders the eight-channel input into the two-channel output (added;
        the caller clears it). surroundType is 2, 6 or 8. Audio thread; the
        input is changed in place when head tracking is active.
    */
    void process (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int surroundType) noexcept;

    /** The convolution and summing step of process(). */
    void convolveChannels (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int count,
                           const ChannelMap& map) noexcept;

    /** Rebuilds the filters when the mode, level, block size, rate or loaded
        set changed; the audio thread picks them up at its next block. Any
        thread but the audio thread.
    */
    void loadFilters (int mode, int level, int blockSize, float sampleRate);

    /** The transform of the convolution, from the next prepare() on: FFTW,
        or JUCE's FFT for comparison. Not while process() may run.
    */
    void setFftBackend (BinauralConvolutionEngine::FftBackend backend) noexcept { fftBackend = backend; }

    /** True once filters of an HRTF set are in place; until then process()
        gives silence. Any thread.
    */
    bool hasFilters() const noexcept { return engine.hasFilters(); }

    /** The gain for the low-passed LFE at the prepared rate. */
    float getLfeGain() const noexcept { return lfeGain.load(); }

    /** The head yaw used for the last rotated block, in degrees. */
    float getHeadYaw() const noexcept { return headYaw; }

    /** Assigned by the audio component; filter loading reads the HRTF manager instead. */
    juce::ValueTree state;

private:
    static float lfeGainForRate (double sampleRate) noexcept;

    HRTFManager& manager;
    std::unique_ptr<HeadTracker> tracker;
    BinauralConvolutionEngine engine;
    BinauralConvolutionEngine::FftBackend fftBackend = BinauralConvolutionEngine::FftBackend::fftw;
    HeadRotationPanner panner;
    juce::AudioBuffer<float> scratch;
    float headYaw = 0.0f;
    std::atomic<float> lfeGain { 1.0f };

    std::mutex loadLock;
    int loadedLevel = -1, loadedBlockSize = -1, loadedMode = -1, loadedGeneration = -1;
    float loadedSampleRate = -1.0f, loadedFilterRate = -1.0f;
    juce::String loadedHrtfId;
    std::vector<HRTFFilterPair> loadedPairs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BinauralRenderer)
};

/** The head tracker the application uses: the process-wide head-tracking manager. */
std::unique_ptr<BinauralRenderer::HeadTracker> makeApplicationHeadTracker();

} // namespace ambiro
