/*
 * Looks for a running program by walking the numbered folders of a proc file system. Each process
 * is tested by its command name, then its executable link, then its first argument, and the first
 * match ends the search. Nothing is cached, so every call reads the folders afresh.
 */
#include "platform/ProcessList.h"

namespace ambiro
{
namespace
{
// The kernel cuts command names (comm) to this many bytes.
constexpr int commandNameLength = 15;

bool namesMatch (const juce::String& candidate, const juce::String& wanted)
{
    // An empty candidate stands for a file that could not be read, for instance because the
    // process ended during the walk, and must not match.
    return candidate.isNotEmpty() && candidate.equalsIgnoreCase (wanted);
}

juce::String readSmallFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    juce::MemoryBlock block;
    in.readIntoMemoryBlock (block, 4096);
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
}

bool processMatches (const juce::File& processFolder, const juce::String& wanted)
{
    // The kernel ends comm with a newline, which would spoil both the comparison and the length
    // test below.
    const auto command = readSmallFile (processFolder.getChildFile ("comm")).trimCharactersAtEnd ("\n");

    if (namesMatch (command, wanted))
        return true;

    // A long name only shows its first bytes in comm.
    if (command.getNumBytesAsUTF8() == (size_t) commandNameLength
        && wanted.getNumBytesAsUTF8() > command.getNumBytesAsUTF8() && wanted.startsWithIgnoreCase (command))
        return true;

    const auto exe = processFolder.getChildFile ("exe");
    if (exe.isSymbolicLink())
    {
        // The kernel adds " (deleted)", ten characters, to the link's target when the executable
        // was removed or replaced while running, as an update does.
        auto target = exe.getLinkedTarget().getFileName();
        if (target.endsWith (" (deleted)"))
            target = target.dropLastCharacters (10);
        if (namesMatch (target, wanted))
            return true;
    }

    // argv[0] up to its first NUL; loaders such as Wine put the program's own path there.
    const auto arguments = readSmallFile (processFolder.getChildFile ("cmdline"));
    const auto firstArgument = juce::String (arguments.toRawUTF8());
    // Cutting at both kinds of slash reduces a Unix path as well as a Windows one:
    // "C:\Apps\Player.exe" gives "Player.exe".
    return namesMatch (firstArgument.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false),
                       wanted);
}
} // namespace

bool isProcessRunning (const juce::String& executableName, const juce::File& procFolder)
{
    if (executableName.isEmpty())
        return false;

    for (const auto& entry : juce::RangedDirectoryIterator (procFolder, false, "*", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getFileName();
        // Process folders are named by their number; others, such as "sys", are skipped.
        if (name.containsOnly ("0123456789") && processMatches (entry.getFile(), executableName))
            return true;
    }

    return false;
}

bool isProcessRunning (const juce::String& executableName)
{
    return isProcessRunning (executableName, juce::File ("/proc"));
}

} // namespace ambiro
