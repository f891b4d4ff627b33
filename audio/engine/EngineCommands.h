#pragma once

#include "audio/engine/EngineFlags.h"
#include "audio/engine/EngineTestSound.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ambiro
{

/** The engine's seven commands (their ids are in core/Commands.h): the
    test sounds, the headphone correction, and the limiter and LFE switches
    kept for experiments. Message thread.
*/
class EngineCommands
{
public:
    /** What the commands need of the engine beyond its tree, flags and test sound. */
    struct Hooks
    {
        std::function<void()> playHeadTrackingSound;
        std::function<void()> initHeadphoneEq;
        std::function<void()> quit;
    };

    EngineCommands (juce::ValueTree state, EngineFlags& flags, EngineTestSound& testSound, Hooks hooks);

    static void getAllCommands (juce::Array<juce::CommandID>& commands);
    static void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result);

    /** Runs the command; false for one that is not the engine's. */
    bool perform (juce::CommandID id);

private:
    void runAudioTest();
    void playWithVisualiserBypass (bool headTracking);

    juce::ValueTree state;
    EngineFlags& flags;
    EngineTestSound& testSound;
    Hooks hooks;

    JUCE_DECLARE_NON_COPYABLE (EngineCommands)
};

} // namespace ambiro
