// The C interface: every export catches whatever the C++ side could throw (only allocation can), so that no
// exception ever crosses into a C caller.

#include "Peakcap.h"

#include "LookAheadLimiter.h"
#include "OutputLimiter.h"

#include <new>

// Gives C callers handle-based access to the two C++ limiters. Each handle is a heap object that
// owns one limiter by value, so its settings and signal history live exactly as long as the
// handle. The void calls on a live handle pass through guarded(), which hands the limiter to a
// small lambda; creation goes through create(). Destroy and getLatency work on the handle
// directly, because delete accepts null and a latency has to be returned.
struct PeakcapLimiter
{
    // The member has the same name in both handle structs because guarded() reaches it as
    // handle->limiter for either type.
    ambiro::peakcap::LookAheadLimiter limiter;
};

struct PeakcapOutputLimiter
{
    ambiro::peakcap::OutputLimiter limiter;
};

namespace
{
// Action is a generic lambda, so one template serves both limiter classes. Nothing is returned, so
// a C caller cannot tell a skipped or failed call from a completed one.
template <typename Handle, typename Action>
void guarded (Handle* handle, Action&& action) noexcept
{
    if (handle == nullptr)
        return;

    try
    {
        action (handle->limiter);
    }
    catch (...)
    {
        // Out of memory while resizing: every buffer keeps either its old or its new size, so the handle stays
        // safe to use.
    }
}

template <typename Handle>
Handle* create() noexcept
{
    try
    {
        // The limiter's constructor allocates its filter buffers. If it throws, the new expression
        // releases the handle's storage itself, so returning null leaks nothing.
        return new Handle();
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

// C linkage rules out overloading, which is why the float variants need names of their own.
extern "C"
{
    PeakcapLimiter* Vrekh_Limiter_Create (void)
    {
        return create<PeakcapLimiter>();
    }

    void Vrekh_Limiter_Destroy (PeakcapLimiter* limiter)
    {
        delete limiter;
    }

    void Vrekh_Limiter_setSampleRate (PeakcapLimiter* limiter, double sampleRate)
    {
        // The bool result is dropped: after a rejected rate the caller gets no signal.
        guarded (limiter, [=] (auto& l) { l.setSampleRate (sampleRate); });
    }

    void Vrekh_Limiter_setParamValue (PeakcapLimiter* limiter, int32_t index, double value)
    {
        guarded (limiter, [=] (auto& l) { l.setParameter (index, value); });
    }

    void Vrekh_Limiter_reset (PeakcapLimiter* limiter)
    {
        guarded (limiter, [] (auto& l) { l.reset(); });
    }

    int32_t Vrekh_Limiter_getLatency (PeakcapLimiter* limiter)
    {
        // A null handle reports 0.
        return limiter != nullptr ? limiter->limiter.getLatency() : 0;
    }

    void Vrekh_Limiter_processSamplesMono (PeakcapLimiter* limiter, const double* in, double* out, int32_t numSamples)
    {
        guarded (limiter, [=] (auto& l) { l.processMono (in, out, numSamples); });
    }

    void Vrekh_Limiter_processSamplesMono_float (PeakcapLimiter* limiter, const float* in, float* out,
                                                 int32_t numSamples)
    {
        // The pointer type selects the float instantiation; only float and double are instantiated
        // for the process templates.
        guarded (limiter, [=] (auto& l) { l.processMono (in, out, numSamples); });
    }

    void Vrekh_Limiter_processSamplesStereo (PeakcapLimiter* limiter, const double* inL, const double* inR,
                                             double* outL, double* outR, int32_t numSamples)
    {
        guarded (limiter, [=] (auto& l) { l.processStereo (inL, inR, outL, outR, numSamples); });
    }

    void Vrekh_Limiter_processSamplesStereo_float (PeakcapLimiter* limiter, const float* inL, const float* inR,
                                                   float* outL, float* outR, int32_t numSamples)
    {
        guarded (limiter, [=] (auto& l) { l.processStereo (inL, inR, outL, outR, numSamples); });
    }

    PeakcapOutputLimiter* Vrekh_OutputLimiter_Create (void)
    {
        return create<PeakcapOutputLimiter>();
    }

    void Vrekh_OutputLimiter_Destroy (PeakcapOutputLimiter* limiter)
    {
        delete limiter;
    }

    void Vrekh_OutputLimiter_setSampleRate (PeakcapOutputLimiter* limiter, double sampleRate)
    {
        // The limiter stores the rate only after both channels are prepared. If preparing throws,
        // the old rate stays recorded, so a repeated call with the new rate still counts as a
        // change and clears the history.
        guarded (limiter, [=] (auto& l) { l.setSampleRate (sampleRate); });
    }

    void Vrekh_OutputLimiter_setParamValue (PeakcapOutputLimiter* limiter, int32_t index, double value)
    {
        // Out-of-range levels differ by index: an input gain of 250 dB is clamped to 200 dB, while
        // a ceiling of 250 dB is ignored. A ceiling of 0 dB becomes -0.01 dB.
        guarded (limiter, [=] (auto& l) { l.setParameter (index, value); });
    }

    void Vrekh_OutputLimiter_reset (PeakcapOutputLimiter* limiter)
    {
        guarded (limiter, [] (auto& l) { l.reset(); });
    }

    int32_t Vrekh_OutputLimiter_getLatency (PeakcapOutputLimiter* limiter)
    {
        return limiter != nullptr ? limiter->limiter.getLatency() : 0;
    }

    void Vrekh_OutputLimiter_processSamplesMono (PeakcapOutputLimiter* limiter, const double* in, double* out,
                                                 int32_t numSamples)
    {
        // Only the first channel advances here; the second keeps its history from the last stereo
        // call until a reset.
        guarded (limiter, [=] (auto& l) { l.processMono (in, out, numSamples); });
    }

    void Vrekh_OutputLimiter_processSamplesMono_float (PeakcapOutputLimiter* limiter, const float* in, float* out,
                                                       int32_t numSamples)
    {
        guarded (limiter, [=] (auto& l) { l.processMono (in, out, numSamples); });
    }

    void Vrekh_OutputLimiter_processSamplesStereo (PeakcapOutputLimiter* limiter, const double* inL, const double* inR,
                                                   double* outL, double* outR, int32_t numSamples)
    {
        guarded (limiter, [=] (auto& l) { l.processStereo (inL, inR, outL, outR, numSamples); });
    }

    void Vrekh_OutputLimiter_processSamplesStereo_float (PeakcapOutputLimiter* limiter, const float* inL,
                                                         const float* inR, float* outL, float* outR, int32_t numSamples)
    {
        guarded (limiter, [=] (auto& l) { l.processStereo (inL, inR, outL, outR, numSamples); });
    }

} // extern "C"
