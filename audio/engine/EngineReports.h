#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace ambiro
{

/** What the audio thread has to tell the message thread: the latest channel
    levels and the no-audio state. The audio thread stores them in atomics
    (posting a message would allocate and lock); the engine's message-thread
    timer takes them and writes the state keys.
*/
class EngineReports
{
public:
    static constexpr int numChannels = 8;
    using Levels = std::array<float, numChannels>;

    // Audio thread.
    void publishLevels (const Levels& rms, const Levels& compressed) noexcept;
    void postShowNoAudioWarning (bool show) noexcept { pendingWarning.store (show ? 1 : 0); }
    void postHasAudio (bool hasAudio) noexcept { pendingHasAudio.store (hasAudio ? 1 : 0); }

    // Message thread: each returns true (and the value) once per new report.
    bool takeLevels (Levels& rms, Levels& compressed) noexcept;
    bool takeShowNoAudioWarning (bool& show) noexcept { return take (pendingWarning, show); }
    bool takeHasAudio (bool& hasAudio) noexcept { return take (pendingHasAudio, hasAudio); }

private:
    static bool take (std::atomic<int>& slot, bool& value) noexcept;

    std::array<std::atomic<float>, numChannels> rmsLevels {};
    std::array<std::atomic<float>, numChannels> compressedLevels {};
    std::atomic<std::uint32_t> levelsWritten { 0 };
    std::uint32_t levelsTaken = 0;
    std::atomic<int> pendingWarning { -1 };
    std::atomic<int> pendingHasAudio { -1 };
};

inline void EngineReports::publishLevels (const Levels& rms, const Levels& compressed) noexcept
{
    for (size_t i = 0; i < rms.size(); ++i)
    {
        rmsLevels[i].store (rms[i], std::memory_order_relaxed);
        compressedLevels[i].store (compressed[i], std::memory_order_relaxed);
    }

    levelsWritten.fetch_add (1, std::memory_order_release);
}

inline bool EngineReports::takeLevels (Levels& rms, Levels& compressed) noexcept
{
    const auto written = levelsWritten.load (std::memory_order_acquire);

    if (written == levelsTaken)
        return false;

    levelsTaken = written;

    // A pass written meanwhile may mix into this copy; levels 70 ms apart
    // are equally valid readings, so that is harmless.
    for (size_t i = 0; i < rms.size(); ++i)
    {
        rms[i] = rmsLevels[i].load (std::memory_order_relaxed);
        compressed[i] = compressedLevels[i].load (std::memory_order_relaxed);
    }

    return true;
}

inline bool EngineReports::take (std::atomic<int>& slot, bool& value) noexcept
{
    const auto v = slot.exchange (-1);

    if (v < 0)
        return false;

    value = v != 0;
    return true;
}

} // namespace ambiro
