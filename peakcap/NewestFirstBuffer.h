#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ambiro::peakcap
{

/** The newest `length` values, newest first and always contiguous: values are written downwards, and when the
    bottom is reached the current run is copied to the upper half. Reading a window is then a plain pointer, which
    lets dot products run without wrap-around tests. `readSlack` extra zero slots above the run allow reads of
    zero-padded kernels past the end. */
class NewestFirstBuffer
{
public:
    void setLength (uint32_t newLength, uint32_t readSlack, double value)
    {
        length = newLength;
        slots.assign (2 * static_cast<size_t> (length) + readSlack, 0.0);
        fill (value);
    }

    uint32_t getLength() const noexcept { return length; }

    /** Every held value becomes `value`. */
    void fill (double value) noexcept
    {
        std::fill (slots.begin(), slots.begin() + 2 * (long) length, value);
        position = length;
    }

    void push (double x) noexcept
    {
        if (position == 0)
        {
            std::copy (slots.begin(), slots.begin() + (long) length, slots.begin() + (long) length);
            position = length;
        }

        slots[--position] = x;
    }

    /** i = 0 is the newest value. */
    double operator[] (uint32_t i) const noexcept { return slots[position + i]; }
    double& operator[] (uint32_t i) noexcept { return slots[position + i]; }

    const double* newest() const noexcept { return slots.data() + position; }
    double* newest() noexcept { return slots.data() + position; }

private:
    std::vector<double> slots;
    uint32_t length = 0;
    uint32_t position = 0;
};

} // namespace ambiro::peakcap
