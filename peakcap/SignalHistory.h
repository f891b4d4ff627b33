#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ambiro::peakcap
{

/** The newest values of a signal, oldest first and contiguous, written a run at a time.

    Filters that look back over the history, and vector loops that compute several outputs at once, then read plain
    memory without wrap-around tests: the `reach` values before a run are always the newest ones, and up to
    `overread` values past the newest may be read (their contents are stale but finite). When a run would not fit,
    the newest `reach` values move to the front first, once every few thousand values. */
class SignalHistory
{
public:
    static constexpr size_t capacity = 4096; ///< values written between moves
    static constexpr size_t overread = 8;

    /** Allocates for reads up to `newReach` values back, and clears. */
    void setReach (uint32_t newReach)
    {
        std::vector<double> newValues (newReach + capacity + overread, 0.0);
        values = std::move (newValues);
        reach = newReach;
        end = reach;
    }

    /** Every value reads as zero. */
    void clear() noexcept
    {
        std::fill (values.begin(), values.end(), 0.0);
        end = reach;
    }

    /** Room for the next `n` values (at most `capacity`); returns where the first of them goes. */
    double* append (size_t n) noexcept
    {
        if (end + n > reach + capacity)
        {
            std::copy (values.begin() + (long) (end - reach), values.begin() + (long) end, values.begin());
            end = reach;
        }

        auto* run = values.data() + end;
        end += n;
        return run;
    }

    /** The newest value written (`reach` older ones precede it). */
    const double* newest() const noexcept { return values.data() + end - 1; }

private:
    std::vector<double> values;
    size_t reach = 0;
    size_t end = 0;
};

} // namespace ambiro::peakcap
