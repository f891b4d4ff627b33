#pragma once

// What end-to-end tests of the real program share: a registered user's saved
// state, sound played into the system's default sink (or another), the wait
// for the program's virtual device, and recordings of a sink's monitor with
// their levels and band powers.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace ambiro::test
{

/** An HRTF set that Debian ships with libmysofa. */
inline const juce::File realSofa { "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa" };

/** The data folder that the program finds under this home (AMBIRO_HOME). */
juce::File dataFolderUnder (const juce::File& home);

/** What a signed-in user's last session left in the data folder: the user
    with a personal HRTF file (a copy of sofa), spatial audio on, the home
    screen. The callback may add to the saved tree and the user record before
    they are written. False when the files could not be written.
*/
bool writeRegisteredUser (const juce::File& dataFolder,
                          const std::function<void (juce::ValueTree& saved, juce::DynamicObject& user)>& adjust = {},
                          const juce::File& sofa = realSofa);

/** Seconds of noise on all eight channels of a 7.1 stream, -20 dBFS RMS per
    channel on average. Pink noise falls 3 dB an octave, like music and games;
    white noise is flat.
*/
juce::AudioBuffer<float> makeSurroundNoise (double seconds, bool pink, int seed = 42);

/** Seconds of white noise (0.3 peak) on one channel of a 7.1 stream, the
    other seven silent.
*/
juce::AudioBuffer<float> makeChannelNoise (int channel, double seconds, int seed = 42);

/** Plays an eight-channel buffer (48 kHz, 7.1 order) with pacat into the
    given sink (the default sink when empty), in the background, until
    stopped or played out.
*/
class SurroundPlayer
{
public:
    explicit SurroundPlayer (const juce::AudioBuffer<float>& sound, const juce::String& sink = {});
    ~SurroundPlayer();

    bool isPlaying() const;
    void stop();

    /** Waits until it has played out. */
    void waitUntilDone (int timeoutMs);

private:
    juce::File file;
    juce::ChildProcess pacat;
};

/** Noise on one channel of a 7.1 stream, played while it lives. */
class NoisePlayer : public SurroundPlayer
{
public:
    NoisePlayer (int channel, double seconds, const juce::String& sink = {});
};

/** Plays noise on one channel of a 7.1 stream into the given sink (the
    default sink when empty) and returns once it has played.
*/
void playNoiseIntoSink (int channel, double seconds, const juce::String& sink = {});

/** Waits until the default sink is the program's virtual device; its sink
    name, or empty after the time-out.
*/
juce::String waitForVirtualDefault (const juce::String& realSink, int timeoutMs);

/** Records a sink's monitor (stereo float, 48 kHz) while it lives. */
class MonitorRecording
{
public:
    explicit MonitorRecording (const juce::String& sink);
    ~MonitorRecording();

    /** Ends the recording and returns it (two channels). */
    juce::AudioBuffer<float> stop();

    /** Ends the recording; its interleaved stereo samples as recorded. */
    juce::MemoryBlock stopAndTakeSamples();

private:
    juce::File file;
    juce::ChildProcess parec;
};

/** The RMS of each channel. */
std::vector<float> channelRms (const juce::AudioBuffer<float>& recording);

/** The RMS of all channels together. */
float combinedRms (const juce::AudioBuffer<float>& recording);

/** The mean power of both channels between two frequencies, in dB, from an
    averaged Hann-windowed spectrum (48 kHz). -200 for silence.
*/
double bandPowerDb (const juce::AudioBuffer<float>& recording, double lowHz, double highHz);

/** The power of what reaches the headphones, in dB, above and below 4 kHz. */
struct BandLevels
{
    double high = 0; // 4-16 kHz, where the fixtures' shelf correction lifts
    double low = 0;  // 200-2000 Hz, where no correction acts
};

/** Plays the 7.1 sound into the default sink (the virtual device) while the
    headphones' monitor is recorded; the band levels of the recording without
    its first half second (which may still hold a fade-in).
*/
BandLevels measureHeadphoneBands (const juce::String& headphonesSink, const juce::AudioBuffer<float>& sound);

} // namespace ambiro::test
