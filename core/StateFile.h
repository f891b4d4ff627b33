#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace ambiro
{

/** What loadStateFile found. */
struct StateFileLoadResult
{
    enum class Status
    {
        missing, // no file (or a folder of that name): start from defaults
        loaded,  // the file was read in full
        corrupt  // the file could not be read and was moved aside
    };

    Status status = Status::missing;
    juce::ValueTree tree;    // the loaded tree; invalid unless status is loaded
    juce::String problem;    // why the file was refused
    juce::File movedAsideTo; // where a refused file now lives
};

/** Reads the state file into a detached tree, restoring `UserArray` from its
    JSON text.

    A file that is truncated, holds implausible sizes, trailing bytes or a user
    list that is not a JSON array is refused as a whole and renamed to a ".bad"
    file beside it, so that the next save cannot overwrite the users it may
    still hold. Writes no log line; the caller reports the result.
*/
StateFileLoadResult loadStateFile (const juce::File& file);

/** Strict reader of the framework's binary tree format: refuses, instead of
    allocating for, counts and lengths that the remaining bytes cannot hold.
    Returns nothing and sets the problem text for bad data.
*/
std::optional<juce::ValueTree> readTreeStrictly (const void* data, size_t numBytes, juce::String& problem);

/** The tree as the state file keeps it: no "TEMP_" keys, none of the keys that
    are never saved, and the user list as JSON text under `JSON_UserArray`.
*/
juce::ValueTree makeSavedCopy (const juce::ValueTree& state);

/** Writes the state file from the state tree when saving is allowed: not before
    `TEMP_TreeIsGrown` exists and never while `TEMP_DontSaveOnExit` is true.
    The window position, when given, is written to the tree first. Logs the
    outcome; returns true only when the file was written.
*/
bool saveStateFile (juce::ValueTree state, const juce::File& file,
                    std::optional<juce::Point<int>> mainWindowPosition = std::nullopt);

} // namespace ambiro
