#pragma once

#include <atomic>
#include <cstdint>

namespace ambiro
{

/** Settings and status shared by the engine's threads.

    The message thread writes the settings, the capture and audio threads read
    them; each is a lone atomic, so no thread ever waits for another to read
    or write one.
*/
struct EngineFlags
{
    std::atomic<int> surroundType { 0 };
    std::atomic<bool> doConvolution { false };
    std::atomic<bool> lfeFilterEnabled { true };
    std::atomic<bool> limiterEnabled { true };
    std::atomic<bool> equaliserActive { false };
    std::atomic<bool> headphoneEqActive { false };
    std::atomic<bool> testSoundRunning { false };
    std::atomic<bool> virtualDeviceEnabled { false };
    std::atomic<bool> virtualDeviceMuted { false };
    std::atomic<bool> outputReopening { false };
    std::atomic<bool> outputPrimed { false };

    /** The virtual endpoint's volume scalar, 0..1, as the system shows it. */
    std::atomic<float> virtualDeviceVolume { 0.0f };

    /** SliderGainInverse: 1 / the volume scalar (0 when the volume is 0). */
    std::atomic<float> sliderGainInverse { 1.0f };

    /** The two-block level dip after a change of level or listening mode. */
    std::atomic<bool> dipPending { false };
    std::atomic<bool> dipHalfDone { false };

    /** The fade around a change of DoConvolution. */
    std::atomic<bool> convolutionTogglePending { false };
    std::atomic<bool> convolutionToggleHalfDone { false };

    /** A count rather than a flag: reloads on the message thread and a worker
        may overlap, and the first to finish must not end the other's.
    */
    std::atomic<int> reconfiguring { 0 };

    bool isReconfiguring() const noexcept { return reconfiguring.load() > 0; }
};

/** Holds EngineFlags::reconfiguring raised for its lifetime. */
class ScopedReconfiguring
{
public:
    explicit ScopedReconfiguring (EngineFlags& f) noexcept : flags (f) { ++flags.reconfiguring; }

    ~ScopedReconfiguring() { --flags.reconfiguring; }

    ScopedReconfiguring (const ScopedReconfiguring&) = delete;
    ScopedReconfiguring& operator= (const ScopedReconfiguring&) = delete;

private:
    EngineFlags& flags;
};

} // namespace ambiro
