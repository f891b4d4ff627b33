#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ambiro::test
{

/** Creates a new empty folder "<prefix>-XXXXXX" in the temporary folder,
    atomically (safe when test programs run in parallel).
*/
juce::File makeUniqueTempFolder (const juce::String& prefix);

/** Creates a private temporary folder, points AMBIRO_HOME (and the user's
    data and cache folders, XDG_DATA_HOME and XDG_CACHE_HOME) at it for the
    lifetime of the object (unless the caller already set AMBIRO_HOME) and
    removes it afterwards.
*/
class ScopedTestHome
{
public:
    ScopedTestHome();
    ~ScopedTestHome();

    juce::File getFolder() const { return folder; }

private:
    juce::File folder;
    bool ownsFolder = false;
};

/** Dispatches pending messages on the calling (message) thread for the given time. */
void pumpMessages (int milliseconds);

/** Dispatches messages until the predicate is true or the time-out passes.
    Returns the predicate's last value.
*/
bool pumpMessagesUntil (const std::function<bool()>& predicate, int timeoutMilliseconds = 5000);

/** A folder for test artefacts (screenshots and the like): AMBIRO_ARTIFACT_DIR
    when set, else "test-artifacts" in the working directory.
*/
juce::File getArtifactFolder();

/** The folder holding the repository's test fixtures. */
juce::File getFixtureFolder();

} // namespace ambiro::test
