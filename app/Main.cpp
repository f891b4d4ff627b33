// The program's entry point: the framework's GUI application start with our
// application object, after the X error policy is in place.

#include "app/MainApplication.h"
#include "app/QuitSignalWatcher.h"
#include "platform/X11ErrorPolicy.h"

JUCE_CREATE_APPLICATION_DEFINE (ambiro::MainApplication)

int main (int argc, char* argv[])
{
    // Before the framework opens its display, so that it saves this handler
    // and puts it back when it shuts down: an X error never ends the program.
    ambiro::installX11ErrorPolicy();

    // From the first moment on, SIGTERM and SIGINT are kept for the
    // application's ordinary quit instead of ending the process half started.
    const ambiro::QuitSignalWatcher quitSignals;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
