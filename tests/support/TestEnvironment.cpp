#include "tests/support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace juce
{
// Defined by JUCE's Linux message loop; the public runDispatchLoopUntil is
// unavailable because the program is built without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace ambiro::test
{

juce::File makeUniqueTempFolder (const juce::String& prefix)
{
    // mkdtemp creates the folder atomically: test programs run in parallel (also
    // from several checkouts), and two of them picking the same "next free"
    // name would share one folder.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    if (::mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::abort();
    }

    return juce::File (juce::String (pattern));
}

ScopedTestHome::ScopedTestHome()
{
    if (const auto* existing = std::getenv ("AMBIRO_HOME"); existing != nullptr && *existing != 0)
    {
        folder = juce::File (existing);
        return;
    }

    folder = makeUniqueTempFolder ("ambiro-test-home");
    ownsFolder = true;
    ::setenv ("AMBIRO_HOME", folder.getFullPathName().toRawUTF8(), 1);

    // Libraries keep their own files under the user's data, cache and
    // configuration folders (the browser engine its website data, fontconfig
    // its cache, the sound-server client its runtime link): in a test they go
    // to the private folder too, never to the real user's home.
    for (const auto* variable : { "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME" })
    {
        const auto sub = folder.getChildFile (juce::String (variable).toLowerCase());
        sub.createDirectory();
        ::setenv (variable, sub.getFullPathName().toRawUTF8(), 1);
    }
}

ScopedTestHome::~ScopedTestHome()
{
    if (ownsFolder)
    {
        folder.deleteRecursively();
        ::unsetenv ("AMBIRO_HOME");
    }
}

void pumpMessages (int milliseconds)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}

bool pumpMessagesUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

    while (! predicate())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return predicate();

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

juce::File getArtifactFolder()
{
    const auto* dir = std::getenv ("AMBIRO_ARTIFACT_DIR");
    auto folder = (dir != nullptr && *dir != 0)
                      ? juce::File (dir)
                      : juce::File::getCurrentWorkingDirectory().getChildFile ("test-artifacts");
    folder.createDirectory();
    return folder;
}

juce::File getFixtureFolder()
{
    return juce::File (AMBIRO_SOURCE_DIR).getChildFile ("tests/fixtures");
}

} // namespace ambiro::test
