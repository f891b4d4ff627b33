// ambiro-sofa-check: opens one SOFA file with libmysofa the way the program
// does, inside a process of its own, so that a file on which the library
// crashes or runs away ends this process and not the program.
//
//   ambiro-sofa-check [--cpu-seconds N] [--memory-mb N] (FILE | -)
//
// "-" reads the file from standard input. The limits are applied to this
// process before anything is read. Prints "usable" or "refused: <reason>" and
// exits with 0 (usable), 1 (refused) or 2 (nothing was checked: bad
// arguments or unreadable input). Links libmysofa and the standard library
// only.

#include "audio/hrtf/SofaValidation.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define AMBIRO_CHECKER_SANITIZED 1
#else
    #define AMBIRO_CHECKER_SANITIZED 0
#endif

#if defined(__SANITIZE_ADDRESS__)
// libmysofa leaks a little of every file it refuses; the process ends right
// after, so a leak report would only turn a verdict into an error.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
#endif

namespace
{
constexpr int exitUsable = 0, exitRefused = 1, exitNotChecked = 2;

struct Options
{
    long cpuSeconds = 30;
    long memoryMegabytes = 1024;
    const char* input = nullptr;
};

bool parseNumber (const char* text, long& value)
{
    char* end = nullptr;
    errno = 0;
    const auto parsed = std::strtol (text, &end, 10);

    if (errno != 0 || end == text || *end != 0 || parsed <= 0 || parsed > 1000000)
        return false;

    value = parsed;
    return true;
}

bool parseArguments (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);

        if ((argument == "--cpu-seconds" || argument == "--memory-mb") && i + 1 < argc)
        {
            if (! parseNumber (argv[++i], argument == "--cpu-seconds" ? options.cpuSeconds : options.memoryMegabytes))
                return false;
        }
        else if (options.input == nullptr && (argument == "-" || argument.rfind ("--", 0) != 0))
        {
            options.input = argv[i];
        }
        else
        {
            return false;
        }
    }

    return options.input != nullptr;
}

void setLimit (int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit { soft, hard };
    setrlimit (resource, &limit);
}

void applyLimits (const Options& options)
{
    // Past the soft CPU limit the kernel sends SIGXCPU, past the hard one SIGKILL.
    setLimit (RLIMIT_CPU, (rlim_t) options.cpuSeconds, (rlim_t) options.cpuSeconds + 1);
    // A crash leaves no core file behind.
    setLimit (RLIMIT_CORE, 0, 0);

#if ! AMBIRO_CHECKER_SANITIZED
    // Sanitizers reserve terabytes of address space: their builds run without this limit.
    const auto bytes = (rlim_t) options.memoryMegabytes << 20;
    setLimit (RLIMIT_AS, bytes, bytes);
#endif
}

enum class Reading
{
    complete,
    tooLarge,
    failed
};

Reading readAll (int fd, std::vector<char>& data)
{
    struct stat info
    {
    };

    if (fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
    {
        if (info.st_size > ambiro::SofaLimits::maxFileBytes)
            return Reading::tooLarge;

        data.reserve ((size_t) info.st_size);
    }

    char chunk[65536];

    for (;;)
    {
        const auto count = read (fd, chunk, sizeof (chunk));

        if (count == 0)
            return Reading::complete;

        if (count < 0)
        {
            if (errno == EINTR)
                continue;

            return Reading::failed;
        }

        if ((int64_t) (data.size() + (size_t) count) > ambiro::SofaLimits::maxFileBytes)
            return Reading::tooLarge;

        data.insert (data.end(), chunk, chunk + count);
    }
}

int report (int code, const std::string& text)
{
    std::printf ("%s\n", text.c_str());
    std::fflush (stdout);
    return code;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;

    if (! parseArguments (argc, argv, options))
        return report (exitNotChecked, "usage: ambiro-sofa-check [--cpu-seconds N] [--memory-mb N] (FILE | -)");

    applyLimits (options);

    try
    {
        std::vector<char> data;
        const auto fromStandardInput = std::strcmp (options.input, "-") == 0;
        const auto fd = fromStandardInput ? STDIN_FILENO : open (options.input, O_RDONLY | O_CLOEXEC);

        const auto reading = fd >= 0 ? readAll (fd, data) : Reading::failed;

        if (fd >= 0 && ! fromStandardInput)
            close (fd);

        if (reading == Reading::tooLarge)
            return report (exitRefused, "refused: the file is too large");

        if (reading != Reading::complete)
            return report (exitNotChecked, "cannot read the input");

        const auto reason = ambiro::checkSofaData (data.data(), data.size());
        return reason.empty() ? report (exitUsable, "usable") : report (exitRefused, "refused: " + reason);
    }
    catch (const std::bad_alloc&)
    {
        return report (exitRefused, "refused: the file needs more memory than allowed");
    }
}
