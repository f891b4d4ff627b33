// The engine's seven commands.

#include "audio/engine/AudioComponent.h"

#include "core/StateKeys.h"

#include <map>
#include <utility>

namespace ambiro
{

// Offers the engine's actions to JUCE's command system: one method lists the ids, one supplies
// their texts and one carries them out. A new command needs an entry in the list, in the text
// table and in the switch. Commands act along three paths: some play a sound and leave a watcher
// behind, some write to the state tree, and the limiter and LFE toggles flip engine flags
// directly.
void AudioComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray ({ AudioTest, PlayTestSound, PlayHeadTrackingSound, ToggleLimiter, ToggleLFE, ToggleHeadphoneEQ,
                         InitHeadphoneEQ });
}

void AudioComponent::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    // Built once, on the first call; lookup is by id, so the order here need not match the list
    // above.
    static const std::map<juce::CommandID, std::pair<const char*, const char*>> texts {
        { AudioTest, { "AudioTest", "Play test file and exit" } },
        { PlayTestSound, { "PlayTestSound", "Play Test Sound" } },
        { PlayHeadTrackingSound, { "PlayHeadTrackingSound", "Play Head Tracking Sound" } },
        { ToggleHeadphoneEQ, { "ToggleHeadphoneEQ", "Toggle Headphone EQ" } },
        { InitHeadphoneEQ, { "InitHeadphoneEQ", "Init HPEQ" } },
        { ToggleLimiter, { "ToggleLimiter", "Toggle Limiter" } },
        { ToggleLFE, { "ToggleLFE", "Toggle LFE" } },
    };

    // An unknown id leaves result untouched.
    if (const auto it = texts.find (id); it != texts.end())
        result.setInfo (it->second.first, it->second.second, "Audio", 0);
}

bool AudioComponent::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case AudioTest:
        {
            state.setProperty (StateKeys::DetectAudioConfig, false, nullptr);
            state.setProperty (StateKeys::DoConvolution, true, nullptr);
            playTestSound();

            // The player is captured by value, so the wait stays with this test's player even if
            // the member is replaced later.
            workers.start (
                [this, player = testSoundPlayer]
                {
                    // Polls about every 100 ms; with a null player the loop ends at once and the
                    // quit below follows immediately.
                    while (player != nullptr && player->isPlaying() && workers.sleep (100))
                    {
                    }

                    // The wait also ends when the workers are stopping, and then no quit is
                    // requested.
                    if (! workers.isStopping())
                        services.quit();
                });
            return true;
        }

        case PlayTestSound:
            playTestSound();
            state.setProperty (StateKeys::TEMP_BypassVisualizerSensitivity, true, nullptr);
            startTestSoundWatcher();
            return true;

        case PlayHeadTrackingSound:
            playHeadTrackingSound();
            state.setProperty (StateKeys::TEMP_BypassVisualizerSensitivity, true, nullptr);
            startTestSoundWatcher();
            return true;

        case ToggleHeadphoneEQ:
            // A missing property counts as false, so the first toggle stores true.
            state.setProperty (StateKeys::TEMP_UseHeadphoneEQ,
                               ! static_cast<bool> (state.getProperty (StateKeys::TEMP_UseHeadphoneEQ, false)),
                               nullptr);
            return true;

        case InitHeadphoneEQ:
            initHeadphoneEq();
            return true;

        case ToggleLimiter:
            flags.limiterEnabled = ! flags.limiterEnabled;
            return true;

        case ToggleLFE:
            flags.lfeFilterEnabled = ! flags.lfeFilterEnabled;
            return true;

        // False tells JUCE that this target did not handle the id.
        default:
            return false;
    }
}

} // namespace ambiro
