/*
 * Starts a program as a child process with its standard output on a pipe, follows it to its exit,
 * and reads files and the screen for the tests. A failed start leaves pid at -1, which the methods
 * that signal or wait check first. waitForExit reaps the child and records how it ended; from then
 * on no signal is sent to that process id.
 */
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ambiro::test
{

RunningProgram::RunningProgram (const juce::File& program, const juce::File& home)
{
    int fds[2];

    // Close-on-exec keeps both pipe ends out of the new program; the dup2 below gives it a
    // standard output without that flag.
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return;

    // The child sees the private home through its environment.
    juce::StringArray environment;

    // An inherited AMBIRO_HOME is left out, since with two entries of one name the child might
    // read the wrong one.
    for (char** e = environ; *e != nullptr; ++e)
        if (! juce::String (*e).startsWith ("AMBIRO_HOME="))
            environment.add (*e);

    environment.add ("AMBIRO_HOME=" + home.getFullPathName());

    std::vector<std::string> envStrings;
    for (const auto& e : environment)
        envStrings.push_back (e.toStdString());

    // Pointers are taken only once envStrings is complete: growing it could move the strings and
    // leave earlier pointers dangling.
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    auto path = program.getFullPathName().toStdString();
    char* argv[] = { path.data(), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);

    if (::posix_spawn (&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
    ::close (fds[1]);
    // Closing the parent's write end lets reading reach the end once the child is gone;
    // non-blocking mode lets readOutput return while it still runs.
    outputFd = fds[0];
    ::fcntl (outputFd, F_SETFL, O_NONBLOCK);
}

RunningProgram::~RunningProgram()
{
    // The wait after SIGKILL reaps the child so that no zombie stays. After waitForExit has reaped
    // it, its id may belong to another process.
    if (pid > 0 && ! exited)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }

    if (outputFd >= 0)
        ::close (outputFd);
}

bool RunningProgram::isRunning() const
{
    return pid > 0 && ! exited && ::kill (pid, 0) == 0 && ::waitpid (pid, nullptr, WNOHANG) == 0;
}

void RunningProgram::requestQuit() const
{
    sendSignal (SIGTERM);
}

void RunningProgram::sendSignal (int signalNumber) const
{
    if (pid > 0 && ! exited)
        ::kill (pid, signalNumber);
}

int RunningProgram::waitForExit (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! exited && pid > 0)
    {
        int status = 0;
        const auto result = ::waitpid (pid, &status, WNOHANG);

        if (result == pid)
        {
            // A child can be reaped once, so the result is kept for later calls. Exit code 3 gives
            // 3 and signal 0; a death by SIGTERM gives -1 and signal 15.
            exited = true;
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            terminatingSignal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
            break;
        }

        if (juce::Time::getMillisecondCounter() >= deadline)
            return -1;

        juce::Thread::sleep (20);
    }

    return exitCode;
}

juce::String RunningProgram::readOutput()
{
    char buffer[512];

    for (;;)
    {
        const auto got = ::read (outputFd, buffer, sizeof (buffer));

        // Zero means the end of the output, and a negative result includes a pipe that is empty
        // for now; both end this round.
        if (got <= 0)
            break;

        output += juce::String::fromUTF8 (buffer, (int) got);
    }

    return output;
}

bool waitForFileText (const juce::File& file, const juce::String& text, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // A file that does not exist yet reads as empty text, so the wait may begin before the program
    // creates it.
    while (! file.loadFileAsString().contains (text))
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (50);
    }

    return true;
}

juce::String runTool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;

    if (! process.start (arguments))
        return {};

    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (5000);
    return output.trim();
}

juce::StringArray shownWindowsOf (pid_t pid)
{
    return juce::StringArray::fromLines (
        runTool ({ "xdotool", "search", "--onlyvisible", "--pid", juce::String (pid) }));
}

juce::Rectangle<int> windowBoundsOf (const juce::String& window)
{
    juce::Rectangle<int> bounds;

    for (const auto& line : juce::StringArray::fromLines (runTool ({ "xwininfo", "-id", window })))
    {
        const auto field = line.trim();
        // For "Width: 620" the text after the colon parses to 620. Unmatched lines change nothing,
        // so a failed tool gives an empty rectangle.
        const auto value = field.fromFirstOccurrenceOf (":", false, false).getIntValue();

        if (field.startsWith ("Absolute upper-left X:"))
            bounds.setX (value);
        else if (field.startsWith ("Absolute upper-left Y:"))
            bounds.setY (value);
        else if (field.startsWith ("Width:"))
            bounds.setWidth (value);
        else if (field.startsWith ("Height:"))
            bounds.setHeight (value);
    }

    return bounds;
}

juce::String readTextInPicture (const juce::File& picture, juce::Rectangle<int> part)
{
    if (part.isEmpty() || ! picture.existsAsFile())
        return {};

    const auto prepared = juce::File::createTempFile (".png");
    const auto geometry = juce::String (part.getWidth()) + "x" + juce::String (part.getHeight()) + "+"
                          + juce::String (part.getX()) + "+" + juce::String (part.getY());
    runCommand ({ "convert", picture.getFullPathName(), "-crop", geometry, "+repage", "-colorspace", "Gray", "-resize",
                  "300%", "-negate", prepared.getFullPathName() },
                60000);

    // createTempFile only picks an unused name, so the file exists only if convert wrote it.
    const auto text = prepared.existsAsFile()
                          ? runCommand ({ "tesseract", prepared.getFullPathName(), "stdout", "-l", "eng" }, 120000)
                          : juce::String();
    prepared.deleteFile();

    auto words = juce::StringArray::fromTokens (text.toLowerCase(), " \t\r\n", {});
    words.removeEmptyStrings();
    return words.joinIntoString (" ");
}

} // namespace ambiro::test
