/*
 * Plays a test sound from memory: createReader() picks a file or a built-in clip, start() decodes
 * it into samples, and the transport player reads that buffer through a MemoryAudioSource. Each
 * link refers to the next without owning it, so the chain is taken apart from the player's end.
 * The capture input holds the player as a raw pointer, which is why installPlayer() must come
 * before toggle() and detachFromCapture() before free(). Workers poll for the end of the sound.
 */
#include "audio/engine/EngineTestSound.h"

#include "core/StateKeys.h"
#include "core/SurroundLayout.h"

#include <BinaryData.h>

namespace ambiro
{

EngineTestSound::EngineTestSound (juce::ValueTree tree, EngineFlags& f, CaptureInput& input, WorkerThreads& w,
                                  Poster poster)
    : state (std::move (tree)), flags (f), captureInput (input), workers (w), postToMessageThread (std::move (poster))
{
    formatManager.registerBasicFormats();
}

EngineTestSound::~EngineTestSound()
{
    if (player != nullptr)
        player->removeChangeListener (this);

    for (auto& retired : retiredPlayers)
        retired->removeChangeListener (this);
}

void EngineTestSound::prepareToPlay (int blockSize, double baseSampleRate)
{
    if (player != nullptr)
        player->prepareToPlay (blockSize, baseSampleRate);
}

void EngineTestSound::releaseResources()
{
    if (player != nullptr)
        player->releaseResources();
}

void EngineTestSound::installPlayer (int blockSize, double sampleRate)
{
    auto fresh = std::make_shared<juce::AudioTransportSource>();
    fresh->addChangeListener (this);
    fresh->prepareToPlay (blockSize, sampleRate);
    // The capture input gets the new player before the old one is set aside. The old one stays
    // alive in retiredPlayers until free(), so a block still using its raw pointer does not read
    // freed memory.
    captureInput.setTestSoundPlayer (fresh.get());

    if (player != nullptr)
    {
        player->removeChangeListener (this);
        retiredPlayers.push_back (std::move (player));
    }

    player = std::move (fresh);
}

void EngineTestSound::setGain (float amplitude)
{
    if (player != nullptr)
        player->setGain (amplitude);
}

int EngineTestSound::getSurroundType (const juce::ValueTree& state)
{
    const auto surround = static_cast<int> (state[StateKeys::SurroundType]);
    // A missing property reads as 0; any value up to unknownLayout is treated as 7.1.
    return surround <= unknownLayout ? surround71Layout : surround;
}

std::unique_ptr<juce::AudioFormatReader> EngineTestSound::createReader (bool headTracking)
{
    if (! headTracking)
    {
        const auto path = state[StateKeys::TEMP_TestSound].toString();

        if (path.isNotEmpty())
        {
            // A relative path is resolved against the working directory; an absolute one is used
            // as it is.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

            // A file that exists but has no matching format gives null, and start() then plays
            // nothing; the built-in clip replaces only an unset path or a missing file.
            if (file.existsAsFile())
                return std::unique_ptr<juce::AudioFormatReader> (formatManager.createReaderFor (file));
        }
    }

    const void* data = BinaryData::test_head_tracking_ogg;
    auto size = (size_t) BinaryData::test_head_tracking_oggSize;

    if (! headTracking)
    {
        switch (static_cast<int> (state[StateKeys::SurroundType]))
        {
            case surround51Layout:
                data = BinaryData::test_5_1_flac;
                size = (size_t) BinaryData::test_5_1_flacSize;
                break;
            case surround71Layout:
                data = BinaryData::test_7_1_flac;
                size = (size_t) BinaryData::test_7_1_flacSize;
                break;
            default:
                data = BinaryData::test_stereo_flac;
                size = (size_t) BinaryData::test_stereo_flacSize;
                break;
        }
    }

    return std::unique_ptr<juce::AudioFormatReader> (
        formatManager.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, true)));
}

void EngineTestSound::start (std::unique_ptr<juce::AudioFormatReader> source)
{
    if (source == nullptr)
        return;

    // Handed to the player later, so that it can resample to its own rate. At 48000 Hz the limit
    // below comes to 28,800,000 samples, which fits an int.
    const auto readerRate = source->sampleRate;
    // Bounded: a file of more than ten minutes is not a test sound.
    const auto length = (int) juce::jmin (source->lengthInSamples, (juce::int64) (readerRate * 600.0));
    const auto channels = juce::jlimit (1, 8, (int) source->numChannels);

    if (length <= 0)
        return;

    // The player lets go of the reader before the reader is destroyed, and the reader before the
    // buffer it refers to is resized.
    player->setSource (nullptr);
    reader.reset();
    samples.setSize (channels, length);
    source->read (&samples, 0, length, 0, true, true);
    // The first false makes the source refer to samples instead of copying them, so samples must
    // stay unchanged while the reader exists; the second turns looping off.
    reader = std::make_unique<juce::MemoryAudioSource> (samples, false, false);
    // No read-ahead buffer or thread is needed, as the sound is already in memory.
    player->setSource (reader.get(), 0, nullptr, readerRate, getSurroundType (state));
    player->setPosition (0.0);
    player->start();
    state.setProperty (StateKeys::TEMP_TestPlaying, true, nullptr);
}

void EngineTestSound::stop()
{
    if (player != nullptr)
        player->setSource (nullptr);

    reader.reset();
    samples.setSize (0, 0);
}

void EngineTestSound::toggle (bool headTracking)
{
    if (player == nullptr)
        return;

    // A second request stops the sound; the next one starts it from the top.
    if (player->isPlaying())
    {
        // Cleared here because changeListenerCallback() does so only for a sound that reached its
        // end, not for one stopped by hand.
        state.setProperty (StateKeys::TEMP_TestPlaying, false, nullptr);
        player->stop();
        player->setPosition (0.0);
        return;
    }

    player->setSource (nullptr);
    start (createReader (headTracking));
}

void EngineTestSound::watchUntilEnd()
{
    // The copied shared pointer keeps this player alive for the worker, even if installPlayer() or
    // free() drops it meanwhile.
    workers.start (
        [this, watched = player]
        {
            flags.testSoundRunning = true;

            // Looks every 100 ms; a false from sleep() ends the wait early.
            while (watched != nullptr && watched->isPlaying() && workers.sleep (100))
            {
            }

            flags.testSoundRunning = false;
            // A ValueTree is not thread-safe, so the write is posted instead of made on the
            // worker.
            postToMessageThread ([this]
                                 { state.setProperty (StateKeys::TEMP_BypassVisualizerSensitivity, false, nullptr); });
        });
}

void EngineTestSound::quitWhenEnded (std::function<void()> quit)
{
    workers.start (
        [this, watched = player, quit = std::move (quit)]
        {
            while (watched != nullptr && watched->isPlaying() && workers.sleep (100))
            {
            }

            // When the wait ended because the workers are stopping, quit is not called.
            if (! workers.isStopping())
                quit();
        });
}

void EngineTestSound::detachFromCapture()
{
    captureInput.setTestSoundPlayer (nullptr);

    if (player != nullptr)
        player->setSource (nullptr);
}

void EngineTestSound::free()
{
    if (player != nullptr)
        player->removeChangeListener (this);

    // The player goes before the reader it may still point to.
    player.reset();
    retiredPlayers.clear();
    reader.reset();
}

void EngineTestSound::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Change messages also arrive when playback starts or stops, hence the check that the stream
    // has finished.
    if (source == player.get() && player != nullptr && player->hasStreamFinished())
        state.setProperty (StateKeys::TEMP_TestPlaying, false, nullptr);
}

} // namespace ambiro
