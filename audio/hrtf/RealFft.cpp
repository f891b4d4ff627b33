#include "audio/hrtf/RealFft.h"

#include <fftw3.h>

#include <map>
#include <mutex>

namespace ambiro
{
namespace
{
int roundUpToCacheLine (int numFloats) noexcept
{
    constexpr auto floatsPerLine = (int) (AlignedFloats::alignment / sizeof (float));
    return (numFloats + floatsPerLine - 1) / floatsPerLine * floatsPerLine;
}

/** FFTW's planner (and plan destruction) is not thread-safe: every call into it takes this lock. */
std::mutex& getPlannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

//==============================================================================
struct RealFft::FftwPlans
{
    explicit FftwPlans (int n)
    {
        // Planned on aligned scratch arrays, so that the plans may use SIMD
        // and run later on any array of the same alignment.
        AlignedFloats time ((size_t) n), spectrum ((size_t) (n + 2));
        auto* complex = reinterpret_cast<fftwf_complex*> (spectrum.data());

        // Measuring picks the fastest algorithm on this machine (tens of
        // milliseconds, once per size and process).
        forward = fftwf_plan_dft_r2c_1d (n, time.data(), complex, FFTW_MEASURE | FFTW_PRESERVE_INPUT);
        inverse = fftwf_plan_dft_c2r_1d (n, complex, time.data(), FFTW_MEASURE | FFTW_DESTROY_INPUT);
    }

    ~FftwPlans()
    {
        if (forward != nullptr || inverse != nullptr)
        {
            const std::scoped_lock lock (getPlannerLock());
            destroy();
        }
    }

    void destroy() noexcept
    {
        if (forward != nullptr)
            fftwf_destroy_plan (forward);

        if (inverse != nullptr)
            fftwf_destroy_plan (inverse);

        forward = inverse = nullptr;
    }

    bool isValid() const noexcept { return forward != nullptr && inverse != nullptr; }

    fftwf_plan forward = nullptr, inverse = nullptr;
};

//==============================================================================
RealFft::RealFft (int order, Backend chosenBackend)
    : size (1 << juce::jlimit (4, 16, order)), spectrumStride (roundUpToCacheLine (size + 2))
{
    if (chosenBackend == Backend::fftw)
        plans = getSharedPlans (size);

    // FFTW failing to plan a power-of-two size would be a broken installation:
    // JUCE's transform then computes the same, only slower.
    backend = plans != nullptr ? Backend::fftw : Backend::juce;
    inverseScale = backend == Backend::fftw ? 1.0f / (float) size : 1.0f;

    if (backend == Backend::juce)
    {
        juceFft = std::make_unique<juce::dsp::FFT> (juce::jlimit (4, 16, order));
        work.resize ((size_t) (2 * size));
    }
}

RealFft::~RealFft() = default;

void RealFft::forward (const float* input, float* spectrum) noexcept
{
    if (plans != nullptr)
    {
        jassert (fftwf_alignment_of (const_cast<float*> (input)) == 0 && fftwf_alignment_of (spectrum) == 0);
        fftwf_execute_dft_r2c (plans->forward, const_cast<float*> (input), reinterpret_cast<fftwf_complex*> (spectrum));
        return;
    }

    auto* buffer = work.data();
    std::memcpy (buffer, input, sizeof (float) * (size_t) size);
    std::memset (buffer + size, 0, sizeof (float) * (size_t) size);
    juceFft->performRealOnlyForwardTransform (buffer, true);
    std::memcpy (spectrum, buffer, sizeof (float) * (size_t) (size + 2));
}

void RealFft::inverse (float* spectrum, float* output) noexcept
{
    if (plans != nullptr)
    {
        jassert (fftwf_alignment_of (spectrum) == 0 && fftwf_alignment_of (output) == 0);
        fftwf_execute_dft_c2r (plans->inverse, reinterpret_cast<fftwf_complex*> (spectrum), output);
        return;
    }

    auto* buffer = work.data();
    std::memcpy (buffer, spectrum, sizeof (float) * (size_t) (size + 2));
    std::memset (buffer + size + 2, 0, sizeof (float) * (size_t) (size - 2));
    juceFft->performRealOnlyInverseTransform (buffer);
    std::memcpy (output, buffer, sizeof (float) * (size_t) size);
}

std::shared_ptr<const RealFft::FftwPlans> RealFft::getSharedPlans (int planSize)
{
    // Plans are kept for the life of the process: a size once planned is
    // never planned again, whoever asks. The lock is made first, so that it
    // outlives the map at exit.
    auto& lock = getPlannerLock();
    static std::map<int, std::shared_ptr<const FftwPlans>> plansBySize;
    const std::scoped_lock scoped (lock);

    if (const auto found = plansBySize.find (planSize); found != plansBySize.end())
        return found->second;

    auto made = std::make_unique<FftwPlans> (planSize);

    if (! made->isValid())
    {
        made->destroy(); // under the lock held here: the destructor then has nothing to do
        return {};
    }

    std::shared_ptr<const FftwPlans> shared (std::move (made));
    plansBySize.emplace (planSize, shared);
    return shared;
}

} // namespace ambiro
