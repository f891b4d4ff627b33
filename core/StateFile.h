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
        missing,            // no file (or a folder of that name): start from defaults
        loaded,             // the file was read in full
        loadedWithoutUsers, // the file was read, but its user list could not be: a copy was kept
        corrupt             // the file could not be read and was moved aside
    };

    Status status = Status::missing;
    juce::ValueTree tree;         // the loaded tree; invalid unless the file was read
    juce::String problem;         // why the file or its user list was refused
    juce::File keptAs;            // the ".bad" file that keeps a refused file's bytes
    juce::StringArray outOfRange; // one line per value that was outside its key's range and left out
};

/** Reads the state file into a detached tree, restoring `UserArray` from its
    JSON text.

    A file that is truncated, holds implausible sizes or trailing bytes is
    refused as a whole and renamed to a ".bad" file beside it. A user list that
    is not a JSON array leaves `UserArray` void and the rest of the file in use;
    a ".bad" copy of the file keeps the list, since the next save writes the
    file without it. Values outside their key's range (SavedValueRanges) are
    left out, so those keys start with their start values. Writes no log line;
    the caller reports the result.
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
