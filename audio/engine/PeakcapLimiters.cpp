/*
 * Runs a stereo block in place through two Peakcap handles, the main limiter's result feeding the
 * output limiter. The constructor creates both handles and the unique_ptr deleters destroy them.
 * prepare() sets the rate, resets, then loads the fixed parameters, while process() skips a null
 * handle.
 */
#include "audio/engine/PeakcapLimiters.h"

#include "Peakcap.h"

namespace ambiro
{

void PeakcapLimiters::MainDeleter::operator() (PeakcapLimiter* l) const noexcept
{
    // unique_ptr calls its deleter only for a non-null handle, so a failed creation needs no check
    // here.
    Vrekh_Limiter_Destroy (l);
}

void PeakcapLimiters::OutputDeleter::operator() (PeakcapOutputLimiter* l) const noexcept
{
    Vrekh_OutputLimiter_Destroy (l);
}

PeakcapLimiters::PeakcapLimiters() : mainLimiter (Vrekh_Limiter_Create()), outputLimiter (Vrekh_OutputLimiter_Create())
{
}

PeakcapLimiters::~PeakcapLimiters() = default;

void PeakcapLimiters::prepare (double baseSampleRate)
{
    // The only parameters that ever reach the limiters: the tuning panel's
    // values are for experiments and do not change these.
    static constexpr double mainParameters[] = { 2.0, -0.3, 1.5, 3.0, 50.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0 };
    static constexpr double outputParameters[] = { 0.0, 1.0, -0.2 };

    if (auto* l = mainLimiter.get())
    {
        Vrekh_Limiter_setSampleRate (l, baseSampleRate);
        Vrekh_Limiter_reset (l);

        // The array position is the parameter index: entry 1 sends -0.3 to parameter 1, so
        // inserting a value would shift all those after it.
        for (int i = 0; i < (int) std::size (mainParameters); ++i)
            Vrekh_Limiter_setParamValue (l, i, mainParameters[i]);
    }

    if (auto* l = outputLimiter.get())
    {
        Vrekh_OutputLimiter_setSampleRate (l, baseSampleRate);
        Vrekh_OutputLimiter_reset (l);

        for (int i = 0; i < (int) std::size (outputParameters); ++i)
            Vrekh_OutputLimiter_setParamValue (l, i, outputParameters[i]);
    }
}

void PeakcapLimiters::process (juce::AudioBuffer<float>& block, int numFrames) noexcept
{
    // The block needs at least two channels, and numFrames must not exceed its length.
    auto* left = block.getWritePointer (0);
    auto* right = block.getWritePointer (1);

    if (auto* l = mainLimiter.get())
        Vrekh_Limiter_processSamplesStereo_float (l, left, right, left, right, numFrames);

    if (auto* l = outputLimiter.get())
        Vrekh_OutputLimiter_processSamplesStereo_float (l, left, right, left, right, numFrames);
}

int PeakcapLimiters::getLatency() const noexcept
{
    return (int) Vrekh_Limiter_getLatency (mainLimiter.get())
           + (int) Vrekh_OutputLimiter_getLatency (outputLimiter.get());
}

} // namespace ambiro
