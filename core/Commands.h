#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** Ids of the commands on the global command manager. They are shared by every
    part of the program, so the numbers never change.
*/
namespace CommandIds
{
enum : juce::CommandID
{
    // The audio component's seven (1 to 7).
    AudioTest = 1,
    PlayTestSound = 2,
    PlayHeadTrackingSound = 3,
    ToggleHeadphoneEQ = 4,
    InitHeadphoneEQ = 5,
    ToggleLimiter = 6,
    ToggleLFE = 7,
    ToggleAmbiro = 8,
    EnableAmbiro = 9,
    DisableAmbiro = 10,
    ToggleSonar = 11,
    ToggleSurround = 12,
    IterateGameMode = 14,
    SaveLocalUserData = 16,
    AlertNoNetwork = 17,
    AlertPullsExhausted = 19, // handled by the main component
    AlertPushExhausted = 20,
    AlertDeprecatedProduct = 27,
    AlertUpdateAvailable = 30,
    AlertNoHTDependencies = 31,
    AlertNeedPullAndPullsExhausted = 32, // handled by the main component
    InitUserSettings = 33,
    ApplyCurrentUserSettings = 34,
    ApplyDefaultSettings = 35,
    ExitFTUI = 36,
    ClearTempFiles = 37,
};
}

/** One row of a command target's table: the id and the texts the command
    manager shows for it.
*/
struct CommandEntry
{
    juce::CommandID id;
    const char* shortName;
    const char* description;
};

/** The row of `id` in a target's table, or nullptr. */
template <size_t numEntries>
const CommandEntry* findCommandEntry (const CommandEntry (&table)[numEntries], juce::CommandID id) noexcept
{
    for (const auto& entry : table)
        if (entry.id == id)
            return &entry;

    return nullptr;
}

/** The one command manager of the process, created on first use. Message thread only. */
juce::ApplicationCommandManager* getCommandManager();

/** The command manager when it exists, without creating one. */
juce::ApplicationCommandManager* getCommandManagerIfExists();

/** Deletes the command manager; a later getCommandManager makes a new one. */
void deleteCommandManager();

/** Invokes a command through the global manager; it runs later from the
    message loop. Any thread: from another thread the invocation is posted.
*/
void invokeCommandAsync (juce::CommandID commandId);

/** Deletes every file (never a folder) directly inside the folder whose name
    begins "temp_" in any letter case. Returns how many files were deleted;
    files that cannot be deleted stay.
*/
int deleteTempFiles (const juce::File& folder);

/** Posts an asynchronous invocation of `ClearTempFiles` to the message queue. */
void clearTempFilesAsync();

} // namespace ambiro
