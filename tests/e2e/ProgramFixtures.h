#pragma once

// What end-to-end tests of the real program share: a registered user's saved
// state, sound played into the system's default sink, and recordings of a
// sink's monitor with their levels and band powers.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace ambiro::test
{

/** The data folder that the program finds under this home (AMBIRO_HOME). */
juce::File dataFolderUnder (const juce::File& home);

/** What a signed-in user's last session left in the data folder: the user
    with a personal HRTF file, spatial audio on, the home screen. The
    callback may add to the saved tree and the user record before they are
    written. False when the files could not be written.
*/
bool writeRegisteredUser (const juce::File& dataFolder,
                          const std::function<void (juce::ValueTree& saved, juce::DynamicObject& user)>& adjust = {});

/** Seconds of noise on all eight channels of a 7.1 stream, -20 dBFS RMS per
    channel on average. Pink noise falls 3 dB an octave, like music and games;
    white noise is flat.
*/
juce::AudioBuffer<float> makeSurroundNoise (double seconds, bool pink, int seed = 42);

/** Plays an eight-channel buffer (48 kHz, 7.1 order) into the default sink
    with pacat, in the background, until stopped or played out.
*/
class SurroundPlayer
{
public:
    explicit SurroundPlayer (const juce::AudioBuffer<float>& sound);
    ~SurroundPlayer();

    bool isPlaying() const;
    void stop();

private:
    juce::File file;
    juce::ChildProcess pacat;
};

/** Records a sink's monitor (stereo float, 48 kHz) while it lives. */
class MonitorRecording
{
public:
    explicit MonitorRecording (const juce::String& sink);
    ~MonitorRecording();

    /** Ends the recording and returns it (two channels). */
    juce::AudioBuffer<float> stop();

private:
    juce::File file;
    juce::ChildProcess parec;
};

/** The RMS of each channel. */
std::vector<float> channelRms (const juce::AudioBuffer<float>& recording);

/** The mean power of both channels between two frequencies, in dB, from an
    averaged Hann-windowed spectrum (48 kHz). -200 for silence.
*/
double bandPowerDb (const juce::AudioBuffer<float>& recording, double lowHz, double highHz);

} // namespace ambiro::test
