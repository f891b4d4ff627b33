/*
 * Translates command ids into writes to the state tree, switches in the shared flags, calls on the
 * test sound and calls to the hooks. One table feeds both the list of commands and their
 * descriptions, while perform() has its own switch, so a new command needs an entry in each. The
 * sound commands first start playback and then put a watcher on the player, which acts when the
 * sound ends.
 */
#include "audio/engine/EngineCommands.h"

#include "core/Commands.h"
#include "core/StateKeys.h"

namespace ambiro
{
namespace
{
/** The commands in the order getAllCommands lists them. */
constexpr CommandEntry commandTable[] = {
    { CommandIds::AudioTest, "AudioTest", "Play test file and exit" },
    { CommandIds::PlayTestSound, "PlayTestSound", "Play Test Sound" },
    { CommandIds::PlayHeadTrackingSound, "PlayHeadTrackingSound", "Play Head Tracking Sound" },
    { CommandIds::ToggleLimiter, "ToggleLimiter", "Toggle Limiter" },
    { CommandIds::ToggleLFE, "ToggleLFE", "Toggle LFE" },
    { CommandIds::ToggleHeadphoneEQ, "ToggleHeadphoneEQ", "Toggle Headphone EQ" },
    { CommandIds::InitHeadphoneEQ, "InitHeadphoneEQ", "Init HPEQ" },
};
} // namespace

EngineCommands::EngineCommands (juce::ValueTree tree, EngineFlags& f, EngineTestSound& sound, Hooks h)
    : state (std::move (tree)), flags (f), testSound (sound), hooks (std::move (h))
{
}

void EngineCommands::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& entry : commandTable)
        commands.add (entry.id);
}

void EngineCommands::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    // An id outside the table leaves result as the caller passed it.
    if (const auto* entry = findCommandEntry (commandTable, id))
        result.setInfo (entry->shortName, entry->description, "Audio", 0);
}

bool EngineCommands::perform (juce::CommandID id)
{
    switch (id)
    {
        case CommandIds::AudioTest:
            runAudioTest();
            return true;

        case CommandIds::PlayTestSound:
            playWithVisualiserBypass (false);
            return true;

        case CommandIds::PlayHeadTrackingSound:
            playWithVisualiserBypass (true);
            return true;

        case CommandIds::ToggleHeadphoneEQ:
            // A missing property counts as off, so the first toggle stores true.
            state.setProperty (StateKeys::TEMP_UseHeadphoneEQ,
                               ! static_cast<bool> (state.getProperty (StateKeys::TEMP_UseHeadphoneEQ, false)),
                               nullptr);
            return true;

        case CommandIds::InitHeadphoneEQ:
            hooks.initHeadphoneEq();
            return true;

        case CommandIds::ToggleLimiter:
            // The read and the write are two separate atomic operations, so the toggle relies on
            // the message thread being the one that writes this flag.
            flags.limiterEnabled = ! flags.limiterEnabled;
            return true;

        case CommandIds::ToggleLFE:
            flags.lfeFilterEnabled = ! flags.lfeFilterEnabled;
            return true;

        default:
            return false;
    }
}

void EngineCommands::runAudioTest()
{
    // Plays the test sound with rendering on and ends the program with it.
    state.setProperty (StateKeys::DetectAudioConfig, false, nullptr);
    // Both properties are set before playback starts, so the sound does not begin under the old
    // settings.
    state.setProperty (StateKeys::DoConvolution, true, nullptr);
    testSound.toggle (false);
    // Called after toggle(), because the watcher ends as soon as it finds the player not playing
    // and would otherwise quit at once.
    testSound.quitWhenEnded (hooks.quit);
}

void EngineCommands::playWithVisualiserBypass (bool headTracking)
{
    if (headTracking)
        hooks.playHeadTrackingSound();
    else
        testSound.toggle (false);

    // Set before the watcher starts, since the watcher's last step sets this property back to
    // false.
    state.setProperty (StateKeys::TEMP_BypassVisualizerSensitivity, true, nullptr);
    testSound.watchUntilEnd();
}

} // namespace ambiro
