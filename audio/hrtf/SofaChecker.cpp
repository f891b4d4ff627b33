/*
 * Runs a separate program on a block of SOFA data and turns the way it ends into a verdict.
 * check() copies the data into an anonymous file, spawns the program with that file as standard
 * input and a pipe as both output streams, reads the pipe, then reaps the child. Reading and
 * waiting share one deadline, and a child that outlives it is killed. Exit status, signal and last
 * printed line together decide the verdict. The program's path is the only state shared between
 * calls, guarded by a mutex.
 */
#include "audio/hrtf/SofaChecker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace ambiro
{
namespace
{
// Only the start of the output is kept, so lastLine() finds the last line within these bytes.
constexpr size_t maxReportBytes = 4096;

std::mutex& programLock()
{
    static std::mutex lock;
    return lock;
}

// An empty File means no override. Hold programLock() while using the reference.
juce::File& programOverride()
{
    static juce::File program;
    return program;
}

/** A file descriptor, closed when it goes. */
class Descriptor
{
public:
    explicit Descriptor (int fd = -1) noexcept : value (fd) { }
    ~Descriptor() { reset(); }

    // The source is left at -1, so its destructor does not close the descriptor that is now owned
    // here.
    Descriptor (Descriptor&& other) noexcept : value (std::exchange (other.value, -1)) { }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int get() const noexcept { return value; }
    bool isValid() const noexcept { return value >= 0; }

    void reset (int fd = -1) noexcept
    {
        if (value >= 0)
            ::close (value);

        value = fd;
    }

private:
    int value;
};

bool writeAll (int fd, const char* data, size_t size)
{
    // write() may take fewer bytes than asked, so the loop moves on by what was taken and repeats
    // an interrupted call.
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        size -= (size_t) written;
    }

    return true;
}

/** The data as an anonymous in-memory file, positioned at its start. */
Descriptor makeInputFile (const juce::MemoryBlock& data)
{
    Descriptor fd (memfd_create ("ambiro-sofa", MFD_CLOEXEC));

    // The child's standard input shares this descriptor's offset: without the seek back it would
    // start at the end and read nothing. On failure the caller gets -1.
    if (! fd.isValid() || ! writeAll (fd.get(), static_cast<const char*> (data.getData()), data.getSize())
        || ::lseek (fd.get(), 0, SEEK_SET) != 0)
        fd.reset();

    return fd;
}

/** Spawn attributes: default signal handling and no blocked signals in the
    child, whatever the program has set up.
*/
class SpawnSetup
{
public:
    SpawnSetup (int inputFd, int outputFd)
    {
        posix_spawn_file_actions_init (&actions);
        posix_spawnattr_init (&attributes);

        // The child performs these actions in order, so the copies to 0, 1 and 2 must be made
        // before everything above 2 is closed. Copies made by dup2 do not carry the close-on-exec
        // flag and so stay open in the checker.
        ok = posix_spawn_file_actions_adddup2 (&actions, inputFd, STDIN_FILENO) == 0
             && posix_spawn_file_actions_adddup2 (&actions, outputFd, STDOUT_FILENO) == 0
             && posix_spawn_file_actions_adddup2 (&actions, outputFd, STDERR_FILENO) == 0;

#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
        // Nothing else of the program's reaches the checker.
        ok = ok && posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1) == 0;
#endif

        // Blocked and ignored signals are inherited across exec. An ignored SIGXCPU, for instance,
        // would let the checker run on past its soft CPU limit.
        sigset_t none, all;
        sigemptyset (&none);
        sigfillset (&all);
        ok = ok && posix_spawnattr_setsigmask (&attributes, &none) == 0
             && posix_spawnattr_setsigdefault (&attributes, &all) == 0
             && posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }

    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);
    }

    bool ok = false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

juce::String describeSignal (int signal)
{
    // Gives the name without its prefix, SEGV for 11, or null for a number it does not know.
    const auto* name = sigabbrev_np (signal);
    return "the checker was ended by signal " + juce::String (signal)
           + (name != nullptr ? " (SIG" + juce::String (name) + ")" : juce::String());
}

/** The last non-empty line of what the checker printed. */
juce::String lastLine (const std::string& output)
{
    auto lines = juce::StringArray::fromLines (juce::String::fromUTF8 (output.data(), (int) output.size()));
    lines.removeEmptyStrings();
    return lines.isEmpty() ? juce::String() : lines[lines.size() - 1].trim();
}

/** Reads what the child prints until it closes its output or time runs out. */
bool readReport (int fd, std::string& output, std::chrono::steady_clock::time_point deadline)
{
    char chunk[1024];

    for (;;)
    {
        const auto remaining
            = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());

        if (remaining.count() <= 0)
            return false;

        pollfd request { fd, POLLIN, 0 };
        // Waits in slices of at most 100 ms, which also keeps the value within poll()'s int.
        const auto ready = ::poll (&request, 1, (int) std::min<long long> (remaining.count(), 100));

        if (ready < 0 && errno != EINTR)
            return false;

        if (ready <= 0)
            continue;

        // Output past the cap is still read, then dropped, since a full pipe would block the
        // child. With 4000 bytes kept, a chunk of 1024 adds only 96.
        const auto count = ::read (fd, chunk, sizeof (chunk));

        if (count == 0)
            return true;

        if (count < 0)
        {
            if (errno == EINTR || errno == EAGAIN)
                continue;

            return true;
        }

        // A babbling checker cannot fill our memory.
        if (output.size() < maxReportBytes)
            output.append (chunk, std::min ((size_t) count, maxReportBytes - output.size()));
    }
}

/** Waits for the child until the deadline; kills it after. Returns its wait status, or -1 when it was killed. */
int waitForChild (pid_t child, std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        int status = 0;
        const auto result = ::waitpid (child, &status, WNOHANG);

        if (result == child)
            return status;

        // So -1 also stands for a failed waitpid(), where nothing was killed.
        if (result < 0 && errno != EINTR)
            return -1;

        if (std::chrono::steady_clock::now() >= deadline)
        {
            ::kill (child, SIGKILL);

            // Reaps the killed child, which would otherwise remain as a zombie.
            while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
            {
            }

            return -1;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}
} // namespace

//==============================================================================
SofaChecker::Limits SofaChecker::Limits::forDataSize (size_t numBytes) noexcept
{
    // The cap keeps the arithmetic below well inside int. For 100 MiB the limits come to 35 CPU
    // seconds, 1312 MB and 140 s of wall time; for 10 MiB, to 12, 592 and the minimum of 60.
    const auto megabytes = (int) std::min<size_t> (numBytes >> 20, 4096);
    Limits limits;
    limits.cpuSeconds = 10 + megabytes / 4;
    limits.memoryMegabytes = 512 + 8 * megabytes;
    // Kept well above the CPU limit, so a checker that spins normally meets SIGXCPU first and
    // counts as malformed, not as unavailable.
    limits.wallSeconds = std::max (60, 4 * limits.cpuSeconds);
    return limits;
}

juce::File SofaChecker::getProgram()
{
    {
        const std::scoped_lock lock (programLock());

        if (programOverride() != juce::File())
            return programOverride();
    }

    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (programName);
}

void SofaChecker::setProgram (const juce::File& program)
{
    const std::scoped_lock lock (programLock());
    programOverride() = program;
}

SofaChecker::Result SofaChecker::check (const juce::MemoryBlock& data)
{
    return check (getProgram(), data, Limits::forDataSize (data.getSize()));
}

SofaChecker::Result SofaChecker::check (const juce::File& program, const juce::MemoryBlock& data, const Limits& limits)
{
    if (! program.existsAsFile())
        return { Verdict::unavailable, "the SOFA checker " + program.getFullPathName() + " is missing" };

    const auto input = makeInputFile (data);
    int outputPipe[2] = { -1, -1 };

    // Close-on-exec keeps children spawned by other threads from holding the write end open, which
    // would delay the end of the output.
    if (! input.isValid() || ::pipe2 (outputPipe, O_CLOEXEC) != 0)
        return { Verdict::unavailable,
                 "no input or output for the SOFA checker: " + juce::String (std::strerror (errno)) };

    Descriptor readEnd (outputPipe[0]), writeEnd (outputPipe[1]);
    SpawnSetup setup (input.get(), writeEnd.get());

    if (! setup.ok)
        return { Verdict::unavailable, "the SOFA checker's process could not be set up" };

    const auto path = program.getFullPathName().toStdString();
    const auto cpu = std::to_string (limits.cpuSeconds), memory = std::to_string (limits.memoryMegabytes);
    // These pointers refer to the strings above, which must live until posix_spawn() returns.
    const char* const arguments[]
        = { path.c_str(), "--cpu-seconds", cpu.c_str(), "--memory-mb", memory.c_str(), "-", nullptr };
    // A fixed environment: nothing of ours changes what the checker does,
    // and the C library's fatal messages go to the output we read.
    const char* const environment[] = { "LIBC_FATAL_STDERR_=1", nullptr };

    pid_t child = 0;
    const auto spawned = posix_spawn (&child, path.c_str(), &setup.actions, &setup.attributes,
                                      const_cast<char* const*> (arguments), const_cast<char* const*> (environment));

    // posix_spawn() returns its error number, so errno is not consulted.
    if (spawned != 0)
        return { Verdict::unavailable,
                 "the SOFA checker could not be started: " + juce::String (std::strerror (spawned)) };

    writeEnd.reset(); // the child holds the only write end now: its exit ends the output

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (limits.wallSeconds);
    std::string output;
    // Read before waiting, as a child blocked on a full pipe would not exit. A timeout needs no
    // handling here: waitForChild() has the same deadline and kills a child still running.
    readReport (readEnd.get(), output, deadline);
    const auto status = waitForChild (child, deadline);
    const auto line = lastLine (output);

    // Not a real wait status, so it is sorted out before the macros below decode it.
    if (status == -1)
        return { Verdict::unavailable,
                 "the SOFA checker did not finish in " + juce::String (limits.wallSeconds) + " s" };

    if (WIFSIGNALED (status))
        return { Verdict::malformed,
                 describeSignal (WTERMSIG (status)) + (line.isNotEmpty() ? ": " + line : juce::String()) };

    if (WIFEXITED (status) && WEXITSTATUS (status) == 0 && line == "usable")
        return { Verdict::usable, line };

    // Keeps only the reason: "refused: the file is too large" becomes "the file is too large".
    // Without that prefix the detail is empty.
    if (WIFEXITED (status) && WEXITSTATUS (status) == 1)
        return { Verdict::malformed, line.fromFirstOccurrenceOf ("refused: ", false, false) };

    // Reached by exit status 2, by unexpected statuses, and by status 0 without "usable" as the
    // last line.
    return { Verdict::unavailable, "the SOFA checker failed (status "
                                       + juce::String (WIFEXITED (status) ? WEXITSTATUS (status) : -1) + "): " + line };
}

} // namespace ambiro
