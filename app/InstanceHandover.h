#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

namespace ambiro
{

/** Keeps the program to one running instance per user and data folder.

    The first instance holds a lock file and listens on a Unix socket in the
    user's runtime folder. A later start finds the lock taken, asks the running
    instance over the socket to show itself, and ends. Only peers of the same
    user are listened to.
*/
class InstanceHandover
{
public:
    enum class Role
    {
        primary,    // this process is the one instance and listens for later starts
        handedOver, // another instance runs and was asked to show itself
        failed      // another instance holds the lock but did not answer
    };

    /** The folder for the lock and the socket: $XDG_RUNTIME_DIR, else the data folder. */
    static juce::File getDefaultRuntimeFolder();

    /** key tells apart instances that use different data folders. */
    InstanceHandover (juce::File runtimeFolder, const juce::String& key);
    ~InstanceHandover();

    /** Claims the instance. When primary, onAnotherStart runs on the listener
        thread for every later start that asks to be shown; the callee posts
        what it needs to the message thread.
    */
    Role claim (std::function<void()> onAnotherStart);

    juce::File getSocketFile() const { return socketFile; }

private:
    bool bindAndListen();
    bool askRunningInstanceToShow() const;
    void listen();
    void serve (int connection);

    const juce::File lockFile;
    const juce::File socketFile;
    int lockFd = -1;
    int listenFd = -1;
    std::function<void()> onAnotherStart;
    std::atomic<bool> stopping { false };
    std::thread listener;

    JUCE_DECLARE_NON_COPYABLE (InstanceHandover)
};

} // namespace ambiro
