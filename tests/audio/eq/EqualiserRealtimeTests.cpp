// The audio thread's side of the equaliser must neither allocate nor see a
// half-written filter while the message thread changes parameters.

#include "audio/eq/SixBandEqualiser.h"
#include "core/StateKeys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// Counting allocations means interposing malloc, which the sanitizers do themselves.
#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    #define AMBIRO_COUNT_ALLOCATIONS 1
#endif

namespace
{
// One pair per thread, so allocations made by another thread do not count against the code under
// test.
thread_local bool countingAllocations = false;
thread_local int allocationCount = 0;

/** Counts the calling thread's heap allocations while it exists. */
class ScopedAllocationCount
{
public:
    // Only switches counting on and off. The total is left alone, so callers set allocationCount
    // to 0 beforehand and can read it after the scope ends. Scopes must not nest, since the end of
    // the inner one would stop the outer count.
    ScopedAllocationCount() { countingAllocations = true; }
    ~ScopedAllocationCount() { countingAllocations = false; }
};
} // namespace

#if AMBIRO_COUNT_ALLOCATIONS
// These are glibc's own entry points. The replacements below forward to them, since calling malloc
// from inside malloc would recurse without end. free needs no replacement, because the memory
// still comes from glibc's heap.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    void* malloc (size_t size)
    {
        if (countingAllocations)
            ++allocationCount;

        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        if (countingAllocations)
            ++allocationCount;

        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        if (countingAllocations)
            ++allocationCount;

        return __libc_realloc (pointer, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        if (countingAllocations)
            ++allocationCount;

        return __libc_memalign (alignment, size);
    }
}
#endif

namespace ambiro
{
namespace
{

constexpr double rate = 48000.0;
constexpr int blockSize = 480;

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.2f - 0.1f);
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}

// The host-facing setter takes the 0 to 1 form, so the plain value goes through the parameter's
// range first.
void setParameter (SixBandEqualiser& equaliser, const juce::String& id, float plainValue)
{
    auto* parameter = equaliser.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

#if AMBIRO_COUNT_ALLOCATIONS
TEST (EqualiserRealtime, ProcessBlockNeverAllocatesEvenWhenABandChangesFilterOrder)
{
    SixBandEqualiser equaliser;
    equaliser.prepareToPlay (rate, blockSize);
    // With an editor open the analysers are fed as well, so that work is included in the count.
    equaliser.editorOpened();

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (3);
    int allocationsInProcess = 0;

    for (int block = 0; block < 200; ++block)
    {
        // Alternate between second-order and first-order shapes on one band.
        setParameter (equaliser, "High Mids-type", block % 2 == 0 ? 10.0f : 8.0f);
        setParameter (equaliser, "High Mids-active", 1.0f);
        // A period of three against the type's two, so within six blocks both output levels meet
        // both filter types.
        setParameter (equaliser, "output", block % 3 == 0 ? 0.5f : 1.0f);
        fillNoise (buffer, random);

        allocationCount = 0;
        {
            // The inner braces end the count right after processBlock, which keeps the parameter
            // changes above and the assertion below out of it.
            const ScopedAllocationCount count;
            equaliser.processBlock (buffer, midi);
        }
        allocationsInProcess += allocationCount;

        ASSERT_TRUE (allFinite (buffer));
    }

    EXPECT_EQ (allocationsInProcess, 0);
    equaliser.editorClosed();
}
#endif

// One thread renders while the other changes parameters, keys and the solo as fast as it can.
// Where the counting functions above are compiled out, allocationCount stays 0 and the allocation
// check holds by itself.
TEST (EqualiserRealtime, AudioThreadRunsWhileTheMessageThreadChangesEverything)
{
    SixBandEqualiser equaliser;
    equaliser.prepareToPlay (rate, blockSize);
    equaliser.editorOpened();

    std::atomic<bool> stop { false };
    // The audio thread only records its findings in these atomics; the expectations come after the
    // join, when it can no longer write.
    std::atomic<bool> finite { true };
    std::atomic<int> audioAllocations { 0 };
    std::atomic<int> blocks { 0 };

    std::thread audioThread (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (5);

            while (! stop.load())
            {
                fillNoise (buffer, random);
                allocationCount = 0;
                {
                    const ScopedAllocationCount count;
                    equaliser.processBlock (buffer, midi);
                }
                audioAllocations += allocationCount;

                if (! allFinite (buffer))
                    finite = false;

                ++blocks;
            }
        });

    juce::ValueTree state { StateKeys::root };
    juce::Random random (9);
    const auto end = juce::Time::getMillisecondCounter() + 300;

    // Lasts at least 300 ms and at least 50 blocks, so a slow machine still gets real overlap
    // between the threads.
    while (juce::Time::getMillisecondCounter() < end || blocks.load() < 50)
    {
        const auto band = random.nextInt (6);
        setParameter (equaliser, equaliser.parameterIdFor (band, "type"), (float) random.nextInt (12));
        setParameter (equaliser, equaliser.parameterIdFor (band, "frequency"), 20.0f + random.nextFloat() * 19980.0f);
        setParameter (equaliser, equaliser.parameterIdFor (band, "active"), random.nextBool() ? 1.0f : 0.0f);
        state.setProperty (StateKeys::EQMid, random.nextDouble() * 4.0, nullptr);
        equaliser.valueTreePropertyChanged (state, StateKeys::EQMid);
        // Gives -1 to 6: no solo, the six bands, and 6 as an index just past the last band.
        equaliser.setSoloIndex (random.nextInt (8) - 1);
    }

    // The audio thread has to be out of processBlock before the editor is closed and the equaliser
    // is destroyed.
    stop = true;
    audioThread.join();
    equaliser.editorClosed();

    EXPECT_TRUE (finite.load());
    EXPECT_EQ (audioAllocations.load(), 0);
}

} // namespace
} // namespace ambiro
