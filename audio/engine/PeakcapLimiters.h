#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

struct PeakcapLimiter;
struct PeakcapOutputLimiter;

namespace ambiro
{

/** The engine's two Peakcap limiters, main then output, on a stereo block.

    The handles are made once; a handle that Peakcap could not make (null) is
    left out. prepare() sets the rate and the engine's fixed parameters and
    clears the history; process() runs on the audio thread.
*/
class PeakcapLimiters
{
public:
    PeakcapLimiters();
    ~PeakcapLimiters();

    void prepare (double baseSampleRate);
    void process (juce::AudioBuffer<float>& block, int numFrames) noexcept;

    bool hasMainLimiter() const noexcept { return mainLimiter != nullptr; }
    bool hasOutputLimiter() const noexcept { return outputLimiter != nullptr; }

    /** Delay of both limiters together, in frames at the base rate. */
    int getLatency() const noexcept;

private:
    struct MainDeleter
    {
        void operator() (PeakcapLimiter*) const noexcept;
    };

    struct OutputDeleter
    {
        void operator() (PeakcapOutputLimiter*) const noexcept;
    };

    std::unique_ptr<PeakcapLimiter, MainDeleter> mainLimiter;
    std::unique_ptr<PeakcapOutputLimiter, OutputDeleter> outputLimiter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeakcapLimiters)
};

} // namespace ambiro
