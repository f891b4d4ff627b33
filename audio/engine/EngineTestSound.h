#pragma once

#include "audio/engine/CaptureInput.h"
#include "audio/engine/EngineFlags.h"
#include "core/WorkerThreads.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>
#include <vector>

namespace ambiro
{

/** The engine's test sounds: the embedded sound for the current layout (or
    the file `TEMP_TestSound` names) and the head-tracking sound, played
    through the capture path so that they are rendered like a game.

    A sound is decoded into memory when it starts: the capture thread only
    copies samples from the player, it never decodes a file. Message thread,
    except the watchers, which run on the engine's worker threads and post
    their results to the message thread.
*/
class EngineTestSound : private juce::ChangeListener
{
public:
    /** Runs a call on the message thread while the engine exists. */
    using Poster = std::function<void (std::function<void()>)>;

    EngineTestSound (juce::ValueTree state, EngineFlags& flags, CaptureInput& captureInput, WorkerThreads& workers,
                     Poster postToMessageThread);
    ~EngineTestSound() override;

    /** The device is starting: the player is prepared for the base rate. */
    void prepareToPlay (int blockSize, double baseSampleRate);
    void releaseResources();

    /** A fresh road gets a fresh player; the one it replaces is kept until
        the capture closes, since the capture thread may still hold it.
    */
    void installPlayer (int blockSize, double sampleRate);

    /** Follows the virtual device's volume, as the monitor does for games. */
    void setGain (float amplitude);

    /** Starts a test sound, or stops the one playing (the next starts from the top). */
    void toggle (bool headTracking);

    /** Detaches the sound from the player (the layout changed). */
    void stop();

    /** While the sound plays the visualiser's sensitivity is bypassed; a
        watcher turns that off again once it ends.
    */
    void watchUntilEnd();

    /** Calls `quit` from a worker once the sound ends (unless the engine stops first). */
    void quitWhenEnded (std::function<void()> quit);

    /** The capture closed: players replaced meanwhile can go. */
    void releaseRetiredPlayers() { retiredPlayers.clear(); }

    /** Teardown, in two steps around the device's shutdown: first the
        capture path lets go of the player, then everything is freed.
    */
    void detachFromCapture();
    void free();

    juce::AudioTransportSource* getPlayer() const noexcept { return player.get(); }

    /** `SurroundType` as the number of channels to play: 8 when it is 0 or less. */
    static int getSurroundType (const juce::ValueTree& state);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    std::unique_ptr<juce::AudioFormatReader> createReader (bool headTracking);
    void start (std::unique_ptr<juce::AudioFormatReader> reader);

    juce::ValueTree state;
    EngineFlags& flags;
    CaptureInput& captureInput;
    WorkerThreads& workers;
    Poster postToMessageThread;
    juce::AudioFormatManager formatManager;

    juce::AudioBuffer<float> samples;
    std::unique_ptr<juce::MemoryAudioSource> reader;
    // Shared with the watchers, which may outlast a replacement.
    std::shared_ptr<juce::AudioTransportSource> player;
    std::vector<std::shared_ptr<juce::AudioTransportSource>> retiredPlayers;

    JUCE_DECLARE_NON_COPYABLE (EngineTestSound)
};

} // namespace ambiro
