/*
 * Keeps one lazily made command manager in a function-local static and sends invocations to it on
 * the message thread. A call from another thread posts itself to the message queue and runs again
 * there, so creating, using and deleting the manager this way needs no lock. Clearing temp files
 * is only queued here, as a command for whichever target handles it.
 */
#include "core/Commands.h"

#include <memory>

namespace ambiro
{
namespace
{
std::unique_ptr<juce::ApplicationCommandManager>& getCommandManagerOwner()
{
    static std::unique_ptr<juce::ApplicationCommandManager> owner;
    return owner;
}
} // namespace

juce::ApplicationCommandManager* getCommandManager()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& owner = getCommandManagerOwner();

    if (owner == nullptr)
        owner = std::make_unique<juce::ApplicationCommandManager>();

    return owner.get();
}

juce::ApplicationCommandManager* getCommandManagerIfExists()
{
    return getCommandManagerOwner().get();
}

void deleteCommandManager()
{
    JUCE_ASSERT_MESSAGE_THREAD
    getCommandManagerOwner().reset();
}

void invokeCommandAsync (juce::CommandID commandId)
{
    // The manager and every command target live on the message thread: an
    // invocation from anywhere else is handed over to it first.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([commandId] { invokeCommandAsync (commandId); });
        return;
    }

    // Makes the manager if there is none, so an invocation that arrives after deleteCommandManager
    // creates a new one.
    getCommandManager()->invokeDirectly (commandId, true);
}

int deleteTempFiles (const juce::File& folder)
{
    int deleted = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();

        // The prefix is tested first, so deleteFile never touches a file with another name.
        if (file.getFileName().startsWithIgnoreCase ("temp_") && file.deleteFile())
            ++deleted;
    }

    return deleted;
}

void clearTempFilesAsync()
{
    juce::MessageManager::callAsync ([] { invokeCommandAsync (CommandIds::ClearTempFiles); });
}

} // namespace ambiro
