// Entry point of every GoogleTest executable: JUCE is initialised with the
// main thread as its message thread, and AMBIRO_HOME points every data and
// log folder into a private temporary directory that is removed at exit.

#include "platform/X11ErrorPolicy.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // The embedded browser runs WebKit in a copy of this executable started
    // with the framework's child argument: the framework's start runs that
    // side and returns when the browser closes.
    if (argc >= 2 && juce::String (argv[1]) == "--juce-gtkwebkitfork-child")
        return juce::JUCEApplicationBase::main (argc, (const char**) argv);

    ::testing::InitGoogleTest (&argc, argv);

    // Outside a standalone application the framework installs no X error
    // handler of its own: Xlib's default would end the run on the first
    // error (a window gone between two requests), as it would the program.
    ambiro::installX11ErrorPolicy();

    ambiro::test::ScopedTestHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    const auto result = RUN_ALL_TESTS();

    // Anything still queued (for example posts made by the last test) is
    // dispatched before JUCE shuts down, so no callback outlives its target.
    ambiro::test::pumpMessages (20);
    return result;
}
