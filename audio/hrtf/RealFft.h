#pragma once

#include "audio/hrtf/AlignedFloats.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace ambiro
{

/** A real-to-complex transform of one power-of-two size and its inverse,
    on spectra of size / 2 + 1 interleaved (real, imaginary) bins.

    Two backends compute the same thing: FFTW (single precision, the one the
    program uses) and JUCE's own FFT, kept for comparison. FFTW's plans are
    made once per size for the whole process, under one lock (its planner is
    not thread-safe), and executed with the new-array interface: every array
    handed to forward() and inverse() must be 64-byte aligned, as
    AlignedFloats are.

    Construction plans (or fetches a plan) and allocates: not on the audio
    thread. forward() and inverse() neither allocate nor lock; one object is
    used by one thread at a time, and objects of one size may run at once on
    different threads.
*/
class RealFft
{
public:
    enum class Backend
    {
        fftw,
        juce
    };

    /** A transform of 2^order points (order 4 to 16). Should FFTW fail to
        plan, JUCE's transform is used (getBackend() tells).
    */
    RealFft (int order, Backend backend);
    ~RealFft();

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int getSize() const noexcept { return size; }
    Backend getBackend() const noexcept { return backend; }

    /** Floats of one spectrum: size + 2, rounded up to whole cache lines so
        that spectra can follow one another in one aligned block.
    */
    int getSpectrumStride() const noexcept { return spectrumStride; }

    /** The factor that inverse() leaves out: 1 / size for FFTW, 1 for JUCE's
        FFT, which scales its inverse itself. Callers fold it into filters.
    */
    float getInverseScale() const noexcept { return inverseScale; }

    /** input: size real samples; spectrum: size / 2 + 1 complex bins. */
    void forward (const float* input, float* spectrum) noexcept;

    /** spectrum: size / 2 + 1 complex bins, overwritten; output: size samples,
        scaled by size / getInverseScale() against the true inverse.
    */
    void inverse (float* spectrum, float* output) noexcept;

private:
    struct FftwPlans;
    static std::shared_ptr<const FftwPlans> getSharedPlans (int planSize);

    const int size, spectrumStride;
    Backend backend = Backend::juce;
    float inverseScale = 1.0f;

    std::shared_ptr<const FftwPlans> plans;
    std::unique_ptr<juce::dsp::FFT> juceFft;
    AlignedFloats work; // JUCE's transform runs in place on 2 * size floats
};

} // namespace ambiro
