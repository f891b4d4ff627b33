#include "core/AppPaths.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambiro
{
namespace
{
juce::String getEnvironment (const char* name)
{
    const auto* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

juce::File getXdgFolder (const char* variable, const char* fallbackBelowHome)
{
    if (const auto home = getEnvironment ("AMBIRO_HOME"); home.isNotEmpty())
        return juce::File (home);

    if (const auto xdg = getEnvironment (variable); juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackBelowHome);
}

/** Makes the folder and its missing parents; true once it exists, whoever
    made it. Several threads may make the same folders at once (the first
    downloads into an empty data folder), and juce::File::createDirectory
    then fails in all but one of them (mkdir's EEXIST), in a parent or the
    folder itself, although the folder is or will be there: every level is
    made here with that error taken as success.
*/
bool makeFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    const auto parent = folder.getParentDirectory();

    if (parent == folder || ! makeFolder (parent))
        return false;

    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0 || folder.isDirectory();
}
} // namespace

juce::File AppPaths::getDataFolder()
{
    auto folder = getXdgFolder ("XDG_DATA_HOME", ".local/share").getChildFile (folderName);
    ensurePrivateFolder (folder);
    return folder;
}

juce::File AppPaths::getLogFolder()
{
    auto folder = getXdgFolder ("XDG_STATE_HOME", ".local/state").getChildFile (folderName);
    ensurePrivateFolder (folder);
    return folder;
}

juce::File AppPaths::getStateFile() { return getDataFolder().getChildFile ("ambiro.dat"); }

juce::File AppPaths::getLogFile() { return getLogFolder().getChildFile ("ambiro_log.txt"); }

bool AppPaths::ensurePrivateFolder (const juce::File& folder)
{
    if (! makeFolder (folder))
        return false;

    return ::chmod (folder.getFullPathName().toRawUTF8(), 0700) == 0;
}

bool AppPaths::makeFilePrivate (const juce::File& file)
{
    return ::chmod (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

bool AppPaths::writeFileAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    const auto folder = target.getParentDirectory();

    if (! makeFolder (folder))
        return false;

    auto pattern = folder.getChildFile ("." + target.getFileName() + ".XXXXXX").getFullPathName().toStdString();
    const int fd = ::mkstemp (pattern.data());

    if (fd < 0)
        return false;

    ::fchmod (fd, 0600);

    auto remaining = numBytes;
    const auto* bytes = static_cast<const char*> (data);
    bool ok = true;

    while (remaining > 0)
    {
        const auto written = ::write (fd, bytes, remaining);

        if (written <= 0)
        {
            ok = false;
            break;
        }

        bytes += written;
        remaining -= (size_t) written;
    }

    ok = ok && ::fsync (fd) == 0;
    ok = (::close (fd) == 0) && ok;
    ok = ok && ::rename (pattern.c_str(), target.getFullPathName().toRawUTF8()) == 0;

    if (! ok)
        ::unlink (pattern.c_str());

    return ok;
}

bool AppPaths::isPlainFileName (const juce::String& name)
{
    if (name.isEmpty() || name.length() > 128 || name.startsWithChar ('.'))
        return false;

    return name.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-");
}

} // namespace ambiro
