#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <sys/types.h>

namespace ambiro::test
{

/** A real program started for an end-to-end test, with its standard output
    captured. Unlike juce::ChildProcess it can be asked to quit with SIGTERM,
    which is how a desktop session ends a program.
*/
class RunningProgram
{
public:
    /** Starts the program with AMBIRO_HOME pointing at the given folder. */
    RunningProgram (const juce::File& program, const juce::File& home);
    ~RunningProgram();

    bool isRunning() const;

    /** The program's process id. */
    pid_t getProcessId() const noexcept { return pid; }

    /** Sends SIGTERM. */
    void requestQuit() const;

    /** Sends a signal (SIGINT is what Ctrl+C in a terminal sends). */
    void sendSignal (int signalNumber) const;

    /** The signal that ended the program (0 when it exited or still runs). */
    int getTerminatingSignal() const noexcept { return terminatingSignal; }

    /** Waits for the exit and returns the exit code (-1 on a time-out or a signal death). */
    int waitForExit (int timeoutMs);

    /** Everything the program wrote to its standard output so far. */
    juce::String readOutput();

private:
    pid_t pid = -1;
    int outputFd = -1;
    int exitCode = -1, terminatingSignal = 0;
    bool exited = false;
    juce::String output;
};

/** Runs a tool to its end (at most 5 s) and returns its output, trimmed. */
juce::String runTool (const juce::StringArray& arguments);

/** Waits until the file contains the text; false after the time-out. */
bool waitForFileText (const juce::File& file, const juce::String& text, int timeoutMs);

/** Runs a tool (no shell) and returns its trimmed standard output. */
juce::String runTool (const juce::StringArray& arguments);

/** The process's shown windows (X window ids). */
juce::StringArray shownWindowsOf (pid_t pid);

/** An X window's place on the screen and its size, from xwininfo. */
juce::Rectangle<int> windowBoundsOf (const juce::String& window);

/** The English text that tesseract reads in that part of a screen grab (in
    the grab's pixels), lowercased, its lines and runs of spaces joined into
    single spaces; empty when the part is outside the picture or a tool failed.
    The part is scaled up and turned to dark on light first: the program's
    12-16 px light-on-dark text is below what the recogniser reads reliably.
    Any thread; runs two tools and waits for them.
*/
juce::String readTextInPicture (const juce::File& picture, juce::Rectangle<int> part);

} // namespace ambiro::test
