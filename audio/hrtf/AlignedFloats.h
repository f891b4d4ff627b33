#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace ambiro
{

/** A fixed-size run of floats, zero-initialised and aligned for SIMD loads.

    FFTW's plans are made for arrays of one alignment and may then only be
    executed on arrays aligned the same way; every transform buffer and
    spectrum of the convolution engine lives in one of these (64-byte
    aligned, its size rounded up to whole cache lines). Resizing allocates:
    never on the audio thread.
*/
class AlignedFloats
{
public:
    static constexpr size_t alignment = 64;

    AlignedFloats() = default;
    explicit AlignedFloats (size_t numValues) { resize (numValues); }

    AlignedFloats (AlignedFloats&&) noexcept = default;
    AlignedFloats& operator= (AlignedFloats&&) noexcept = default;

    /** Replaces the contents with numValues zeros. */
    void resize (size_t numValues)
    {
        values.reset();
        count = 0;

        if (numValues == 0)
            return;

        const auto bytes = (numValues * sizeof (float) + alignment - 1) / alignment * alignment;
        auto* memory = static_cast<float*> (std::aligned_alloc (alignment, bytes));

        if (memory == nullptr)
            throw std::bad_alloc();

        std::memset (memory, 0, bytes);
        values.reset (memory);
        count = numValues;
    }

    /** Sets every value to zero. */
    void clear() noexcept
    {
        if (count > 0)
            std::memset (values.get(), 0, count * sizeof (float));
    }

    float* data() noexcept { return values.get(); }
    const float* data() const noexcept { return values.get(); }
    size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }

private:
    struct Free
    {
        void operator() (float* p) const noexcept { std::free (p); }
    };

    std::unique_ptr<float[], Free> values;
    size_t count = 0;
};

} // namespace ambiro
