/*
 * Runs command-line tools as child processes and turns their text output into values for the
 * tests. runCommand does the work: it spawns the program, reads its standard output up to a
 * deadline, reaps it and returns the text only on a clean exit. The sink helpers build pactl
 * arguments, pass through pactl() to runCommand and parse the result, so a failed command reaches
 * them as an empty text. startReplacementServer stands apart, since its daemon has to outlive the
 * call.
 */
#include "tests/platform/Pactl.h"

#include "platform/VirtualDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

// Passed on to posix_spawnp, so the child sees the same environment as this process, PULSE_SERVER
// included.
extern char** environ;

namespace ambiro::test
{

namespace
{
/** A descriptor closed exactly once. */
struct Descriptor
{
    // A negative value means there is nothing to close.
    explicit Descriptor (int fd = -1) noexcept : value (fd) { }
    ~Descriptor()
    {
        if (value >= 0)
            ::close (value);
    }
    // A copy would close the same descriptor number a second time.
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int value;
};

/** Reads the child's output until it ends or the deadline passes. */
bool readUntilEnd (int fd, juce::MemoryOutputStream& output, juce::uint32 deadline)
{
    char chunk[4096];

    for (;;)
    {
        // Checked on each pass, so a child that never stops printing still meets the deadline.
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline)
            return false;

        pollfd request { fd, POLLIN, 0 };
        // Waits in slices of at most 100 ms, or less near the end: with 30 ms left it waits 30 ms.
        const auto ready = ::poll (&request, 1, (int) juce::jmin<juce::uint32> (deadline - now, 100));
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;

        const auto count = ::read (fd, chunk, sizeof (chunk));
        // Zero bytes mean that the last write end of the pipe is closed, which is the normal end.
        if (count == 0)
            return true;
        if (count < 0)
        {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        output.write (chunk, (size_t) count);
    }
}
} // namespace

// The framework's ChildProcess closes its output pipe twice once its output
// has been read (through the stream, then the descriptor), which can close a
// descriptor another thread opened in between: a sound-server client loop's
// wake-up pipe, in the tests that run the engine in this process. Commands
// are therefore started here with posix_spawn and a pipe closed once.
juce::String runCommand (const juce::StringArray& arguments, int timeoutMs)
{
    if (arguments.isEmpty())
        return {};

    int fds[2];
    // O_CLOEXEC keeps both ends out of programs that other threads start. The copy that dup2 makes
    // for the child's standard output does not carry the flag.
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return {};
    // The write end is closed by hand after the spawn and its value set to -1, so the destructor
    // skips it. While this process held it open, the reader would never see the end of the output.
    Descriptor readEnd (fds[0]), writeEnd (fds[1]);

    std::vector<std::string> strings;
    for (const auto& a : arguments)
        strings.push_back (a.toStdString());
    // Pointers are taken only once all strings are stored, because a growing vector moves its
    // strings and would leave earlier pointers dangling.
    std::vector<char*> argv;
    for (auto& a : strings)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, writeEnd.value, STDOUT_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto started = ::posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);
    ::close (std::exchange (writeEnd.value, -1));

    if (! started)
        return {};

    juce::MemoryOutputStream output;
    const auto finished
        = readUntilEnd (readEnd.value, output, juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs);
    // The wait below still runs after a kill, so that the child does not remain as a zombie.
    if (! finished)
        ::kill (pid, SIGKILL);

    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }

    // Output read before a time-out or a failing exit is dropped, so callers never parse half a
    // listing.
    if (! finished || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return {};
    return output.toUTF8();
}

juce::String pactl (const juce::StringArray& arguments)
{
    juce::StringArray command { "pactl" };
    command.addArray (arguments);
    return runCommand (command);
}

int loadNullSink (const juce::String& name, const juce::String& description, int channels,
                  const juce::String& extraProperties)
{
    juce::StringArray arguments { "load-module", "module-null-sink", "sink_name=" + name,
                                  "channels=" + juce::String (channels) };

    if (channels == 8)
        arguments.add (juce::String ("channel_map=") + VirtualDevice::channelMap);

    // There is no shell here: the server's module parser reads these quotes. "Headphones A"
    // becomes device.description="Headphones A" inside single quotes, which keeps the space within
    // the value.
    arguments.add ("sink_properties='device.description=\"" + description + "\" " + extraProperties + "'");

    const auto output = pactl (arguments).trim();
    // containsOnly also accepts an empty text, which would turn into index 0, so emptiness is
    // checked separately.
    return output.containsOnly ("0123456789") && output.isNotEmpty() ? output.getIntValue() : -1;
}

int loadMarkedVirtualSink (const juce::String& name)
{
    return loadNullSink (name, VirtualDevice::description, 8,
                         juce::String (VirtualDevice::markerProperty) + "=" + VirtualDevice::marker);
}

juce::String getSinkField (const juce::String& sinkName, const juce::String& field)
{
    // Each "Name:" line switches inSink on or off, so a field counts only after the wanted sink's
    // name and before the next one.
    const auto listing = juce::StringArray::fromLines (pactl ({ "list", "sinks" }));
    bool inSink = false;

    for (const auto& line : listing)
    {
        const auto trimmed = line.trim();

        if (trimmed.startsWith ("Name:"))
            inSink = trimmed.fromFirstOccurrenceOf ("Name:", false, false).trim() == sinkName;
        else if (inSink && trimmed.startsWith (field + ":"))
            return trimmed.fromFirstOccurrenceOf (":", false, false).trim();
    }

    return {};
}

juce::StringArray listSinkNames()
{
    juce::StringArray names;

    for (const auto& line : juce::StringArray::fromLines (pactl ({ "list", "short", "sinks" })))
    {
        const auto columns = juce::StringArray::fromTokens (line, "\t", "");

        // Columns are separated by tabs with the name in the second; an empty line has too few and
        // is skipped.
        if (columns.size() > 1)
            names.add (columns[1]);
    }

    return names;
}

juce::String getDefaultSinkName()
{
    return pactl ({ "get-default-sink" }).trim();
}

bool startReplacementServer()
{
    // Killed when the test program ends.
    static struct Holder
    {
        ~Holder()
        {
            if (process != nullptr)
                process->kill();
        }

        std::unique_ptr<juce::ChildProcess> process;
    } holder;

    // The earlier daemon goes first, because both would use the same socket path.
    if (holder.process != nullptr)
        holder.process->kill();

    holder.process = std::make_unique<juce::ChildProcess>();
    auto& daemon = *holder.process;

    // PULSE_SERVER has to hold a "unix:" address: unix:/tmp/t/native gives the socket
    // /tmp/t/native and the log /tmp/t/pulse2.log.
    const auto socket
        = juce::SystemStats::getEnvironmentVariable ("PULSE_SERVER", {}).fromFirstOccurrenceOf ("unix:", false, false);
    const auto folder = juce::File (socket).getParentDirectory();

    // True says that the process was started; nothing here waits for its socket to accept clients.
    return daemon.start (
        juce::StringArray { "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                            "--use-pid-file=no", "--system=no",
                            "--log-target=file:" + folder.getChildFile ("pulse2.log").getFullPathName(), "-L",
                            "module-native-protocol-unix socket=" + socket + " auth-anonymous=1" },
        0);
}

} // namespace ambiro::test
