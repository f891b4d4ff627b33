// The test sounds, played through the capture path.

#include "audio/engine/AudioComponent.h"

#include "core/StateKeys.h"

#include <BinaryData.h>

namespace ambiro
{

// A layout not yet chosen reads as 0 and gives 8 channels; positive values pass unchanged.
int AudioComponent::getSurroundType() const
{
    const auto surround = static_cast<int> (state[StateKeys::SurroundType]);
    return surround <= 0 ? 8 : surround;
}

// A file named in the state goes before the built-in sounds, but not for head tracking. The result
// is null when no registered format can read the data, which startTestSound accepts.
std::unique_ptr<juce::AudioFormatReader> AudioComponent::createTestSoundReader (bool headTracking)
{
    if (! headTracking)
    {
        const auto path = state[StateKeys::TEMP_TestSound].toString();

        if (path.isNotEmpty())
        {
            // A relative path is taken from the working directory; getChildFile uses an absolute
            // one as it stands.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

            if (file.existsAsFile())
                return std::unique_ptr<juce::AudioFormatReader> (formatManager.createReaderFor (file));
        }
    }

    const void* data = BinaryData::test_head_tracking_ogg;
    auto size = (size_t) BinaryData::test_head_tracking_oggSize;

    if (! headTracking)
    {
        // Every layout other than 6 and 8 gets the stereo sound.
        switch (static_cast<int> (state[StateKeys::SurroundType]))
        {
            case 6:
                data = BinaryData::test_5_1_flac;
                size = (size_t) BinaryData::test_5_1_flacSize;
                break;
            case 8:
                data = BinaryData::test_7_1_flac;
                size = (size_t) BinaryData::test_7_1_flacSize;
                break;
            default:
                data = BinaryData::test_stereo_flac;
                size = (size_t) BinaryData::test_stereo_flacSize;
                break;
        }
    }

    // The stream keeps its own copy of the data, and the reader takes over the stream.
    return std::unique_ptr<juce::AudioFormatReader> (
        formatManager.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, true)));
}

void AudioComponent::startTestSound (std::unique_ptr<juce::AudioFormatReader> reader)
{
    if (reader == nullptr)
        return;

    // The ten-minute bound also keeps the length within an int: at 48000 Hz it is 28,800,000
    // frames.
    const auto readerRate = reader->sampleRate;
    // Bounded: a file of more than ten minutes is not a test sound.
    const auto length = (int) juce::jmin (reader->lengthInSamples, (juce::int64) (readerRate * 600.0));
    const auto channels = juce::jlimit (1, 8, (int) reader->numChannels);

    if (length <= 0)
        return;

    // The order matters: the player lets go of the source, then the source goes, and only then may
    // the samples be resized. The source reads testSoundSamples in place, without a copy.
    testSoundPlayer->setSource (nullptr);
    testSoundReader.reset();
    testSoundSamples.setSize (channels, length);
    reader->read (&testSoundSamples, 0, length, 0, true, true);
    testSoundReader = std::make_unique<juce::MemoryAudioSource> (testSoundSamples, false, false);
    // The samples are already in memory, so no read-ahead or background thread is used. The
    // reader's rate lets the player convert to the device's rate.
    testSoundPlayer->setSource (testSoundReader.get(), 0, nullptr, readerRate, getSurroundType());
    testSoundPlayer->setPosition (0.0);
    testSoundPlayer->start();
    state.setProperty (StateKeys::TEMP_TestPlaying, true, nullptr);
}

// Same order as when starting: player, source, samples. The player may not be installed yet.
void AudioComponent::stopTestSound()
{
    if (testSoundPlayer != nullptr)
        testSoundPlayer->setSource (nullptr);

    testSoundReader.reset();
    testSoundSamples.setSize (0, 0);
}

void AudioComponent::playTestSound()
{
    toggleTestSound (false);
}

void AudioComponent::playHeadTrackingSound()
{
    if (flags.virtualDeviceMuted)
    {
        services.showMessage ("Audio Muted", "Please unmute the audio device before calibrating");
        return;
    }

    toggleTestSound (true);
}

void AudioComponent::toggleTestSound (bool headTracking)
{
    if (testSoundPlayer == nullptr)
        return;

    // A second request stops the sound; the next one starts it from the top.
    if (testSoundPlayer->isPlaying())
    {
        state.setProperty (StateKeys::TEMP_TestPlaying, false, nullptr);
        testSoundPlayer->stop();
        testSoundPlayer->setPosition (0.0);
        return;
    }

    // Detached before the reader is created, so that if that fails no old sound is left to play.
    testSoundPlayer->setSource (nullptr);
    startTestSound (createTestSoundReader (headTracking));
}

// Keeps testSoundRunning raised while the player plays, polling every 100 ms, so the flag may fall
// that much late. Meanwhile the meters show plain levels and the no-audio warning is held back.
// The wait also ends when the worker's sleep returns false.
void AudioComponent::startTestSoundWatcher()
{
    workers.start (
        [this, player = testSoundPlayer]
        {
            flags.testSoundRunning = true;

            while (player != nullptr && player->isPlaying() && workers.sleep (100))
            {
            }

            flags.testSoundRunning = false;
            postToMessageThread (
                [] (AudioComponent& e)
                { e.state.setProperty (StateKeys::TEMP_BypassVisualizerSensitivity, false, nullptr); });
        });
}

} // namespace ambiro
