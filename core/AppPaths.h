#pragma once

#include <juce_core/juce_core.h>

namespace ambiro
{

/** Every folder the program reads or writes.

    The data folder ("$XDG_DATA_HOME/Ambiro for Parvane", mode 0700) holds the
    state file, HRTF files, downloads and resources; the log folder
    ("$XDG_STATE_HOME/Ambiro for Parvane") holds the log. AMBIRO_HOME, when set,
    moves both below that one folder, which is how tests isolate themselves.
    Files are created with mode 0600.
*/
struct AppPaths
{
    static constexpr const char* folderName = "Ambiro for Parvane";

    /** The data folder, created (mode 0700) when missing. */
    static juce::File getDataFolder();

    /** The log folder, created (mode 0700) when missing. */
    static juce::File getLogFolder();

    /** The state file "ambiro.dat" in the data folder. */
    static juce::File getStateFile();

    /** The log file "ambiro_log.txt" in the log folder. */
    static juce::File getLogFile();

    /** Creates the folder (and its parents) when missing and restricts it to the user. */
    static bool ensurePrivateFolder (const juce::File& folder);

    /** Restricts an existing file to the user (mode 0600). */
    static bool makeFilePrivate (const juce::File& file);

    /** Writes data to a file atomically: a temporary file in the same folder,
        restricted to the user, flushed, then renamed over the target. The old
        file is untouched on any failure.
    */
    static bool writeFileAtomically (const juce::File& target, const void* data, size_t numBytes);

    /** True for names from outside that may become file names:
        [A-Za-z0-9._-]{1,128}, not starting with a dot.
    */
    static bool isPlainFileName (const juce::String& name);
};

} // namespace ambiro
