/*
 * Checks the search for a running program by name, first against a small process folder built on
 * disk and then against the system's own list. The built folder makes the awkward cases
 * repeatable: cut-off names, script arguments and entries that are not processes.
 */
#include "platform/ProcessList.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
/** A process folder in miniature: numbered folders with comm and cmdline. */
juce::File makeProcFolder()
{
    // createTempFile only picks an unused name, so the folder still has to be created.
    auto proc = juce::File::createTempFile ("proc");
    proc.createDirectory();

    const auto addProcess = [&] (const char* pid, const juce::String& comm, const juce::String& cmdline)
    {
        auto folder = proc.getChildFile (pid);
        folder.createDirectory();
        folder.getChildFile ("comm").replaceWithText (comm + "\n", false, false, "\n");
        juce::MemoryOutputStream args;
        // The "|" stands for the boundary between arguments. Each argument is written with a
        // closing zero byte, as Linux does in cmdline.
        for (const auto& arg : juce::StringArray::fromTokens (cmdline, "|", {}))
        {
            args << arg;
            args.writeByte (0);
        }
        folder.getChildFile ("cmdline").replaceWithData (args.getData(), args.getDataSize());
    };

    addProcess ("17", "Overwatch.exe", "C:\\Games\\Overwatch.exe|-dx12");
    addProcess ("230", "a_very_long_gam", "/opt/game/a_very_long_game_binary");
    addProcess ("4412", "python3", "/usr/bin/python3|/home/u/companion.py");
    addProcess ("self", "Hidden.exe", "Hidden.exe"); // not a process folder
    return proc;
}
} // namespace

TEST (ProcessList, MatchesNamesIgnoringCase)
{
    const auto proc = makeProcFolder();

    struct Case
    {
        const char* name;
        bool expected;
    };

    // The extension is part of the name, so "overwatch" fails. "companion.py" is only an argument
    // of python3 and does not count as a program.
    const Case cases[] = {
        { "Overwatch.exe", true },           { "OVERWATCH.EXE", true },      { "overwatch", false },
        { "a_very_long_game_binary", true }, // comm holds only the first 15 bytes
        { "a_very_long_gam", true },         { "a_very_long_other", false }, { "python3", true },
        { "companion.py", false },           { "Hidden.exe", false },        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isProcessRunning (c.name, proc), c.expected) << c.name;

    proc.deleteRecursively();
}

TEST (ProcessList, FindsThisProcessInTheRealProcessList)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName();
    EXPECT_TRUE (isProcessRunning (self));
    EXPECT_TRUE (isProcessRunning (self.toUpperCase()));
    // The random number keeps the name from matching a real program by chance.
    EXPECT_FALSE (isProcessRunning ("no-such-program-" + juce::String (juce::Random().nextInt64())));
    // A process folder that does not exist gives false.
    EXPECT_FALSE (isProcessRunning ("x", juce::File ("/nonexistent/proc")));
}

} // namespace ambiro
