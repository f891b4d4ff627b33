#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace ambiro::test
{

/** An HRTF set that Debian ships with libmysofa. */
inline const juce::File realSofa { "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa" };

/** The data folder that the program finds under this home. */
juce::File dataFolderUnder (const juce::File& home);

/** What a signed-in user's last session left: the user with a personal HRTF
    file (a copy of sofa) in the data folder, spatial audio on. False when a
    file could not be written.
*/
bool writeRegisteredUser (const juce::File& dataFolder, const juce::File& sofa = realSofa);

/** Records a sink's monitor (stereo float, 48 kHz) while it lives. */
class MonitorRecording
{
public:
    explicit MonitorRecording (const juce::String& sink);
    ~MonitorRecording();

    /** Ends the recording; the RMS of each ear. */
    std::pair<float, float> stop();

    /** Ends the recording; its interleaved stereo samples. */
    juce::MemoryBlock stopAndTakeSamples();

private:
    juce::File file;
    juce::ChildProcess process;
};

/** Plays noise on one channel of a 7.1 stream into the given sink (the
    default sink when empty) while it lives, or until it has played.
*/
class NoisePlayer
{
public:
    NoisePlayer (int channel, double seconds, const juce::String& sink = {});
    ~NoisePlayer();

    void waitUntilDone (int timeoutMs);

private:
    juce::File file;
    juce::ChildProcess pacat;
};

/** Plays noise on one channel of a 7.1 stream into the given sink (the
    default sink when empty) and returns once it has played.
*/
void playNoiseIntoSink (int channel, double seconds, const juce::String& sink = {});

/** Waits until the default sink is the program's virtual device; its sink
    name, or empty after the time-out.
*/
juce::String waitForVirtualDefault (const juce::String& realSink, int timeoutMs);

} // namespace ambiro::test
