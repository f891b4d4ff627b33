/*
 * Checks a web address and hands it to the desktop through a child process. Opening runs the check
 * first; then, under one lock, it drops finished children from a shared list, spawns xdg-open and
 * records the new process id. The id stays listed until a later call finds that child gone.
 */
#include "platform/ExternalUrl.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace ambiro
{
namespace
{
constexpr int maximumUrlLength = 8192;

bool hasControlCharacters (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
            return true;
    }
    return false;
}

/** Children we started and have not yet collected. xdg-open hands the address
    to the browser and exits soon, so each call collects the ones that have
    finished instead of waiting on any of them.
*/
void collectFinishedChildren (std::vector<pid_t>& children)
{
    children.erase (std::remove_if (children.begin(), children.end(),
                                    [] (pid_t pid)
                                    {
                                        int status = 0;
                                        // With WNOHANG, waitpid returns 0 while a child still
                                        // runs, so only those stay listed. The child's own id
                                        // means it has just been collected, and -1 that it cannot
                                        // be waited for; both drop the entry.
                                        return waitpid (pid, &status, WNOHANG) != 0;
                                    }),
                    children.end());
}
} // namespace

bool isOpenableExternalUrl (const juce::String& url)
{
    if (url.isEmpty() || url.length() > maximumUrlLength || hasControlCharacters (url))
        return false;

    // Without "://" the whole text counts as the scheme and fails the comparison below.
    const auto scheme = url.upToFirstOccurrenceOf ("://", false, false);
    if (! (scheme.equalsIgnoreCase ("http") || scheme.equalsIgnoreCase ("https")))
        return false;

    // Three slashes in a row leave the host empty, which is refused.
    const auto host = url.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);
    return host.isNotEmpty() && ! host.startsWithChar ('-');
}

bool openExternalUrl (const juce::String& url)
{
    if (! isOpenableExternalUrl (url))
    {
        // Only the scheme is logged: addresses can carry user ids.
        juce::Logger::writeToLog (
            "Refused to open an address that is not a plain http or https address (scheme \""
            + url.upToFirstOccurrenceOf (":", false, false)
                  .substring (0, 16)
                  .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.")
            + "\")");
        return false;
    }

    static std::mutex childrenLock;
    static std::vector<pid_t> children;

    const std::lock_guard<std::mutex> lock (childrenLock);
    collectFinishedChildren (children);

    // argv needs pointers to writable characters, so both strings are copied into buffers that
    // outlive the spawn call.
    std::string program ("xdg-open");
    std::string argument (url.toRawUTF8());
    char* const argv[] = { program.data(), argument.data(), nullptr };

    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message is built from that and not from
    // errno.
    if (const auto error = posix_spawnp (&pid, "xdg-open", nullptr, nullptr, argv, environ); error != 0)
    {
        juce::Logger::writeToLog ("Could not start xdg-open to open a web page: " + juce::String (strerror (error)));
        return false;
    }

    children.push_back (pid);
    return true;
}

} // namespace ambiro
