// The program's entry point: the framework's GUI application start with our application object.

#include "app/MainApplication.h"

START_JUCE_APPLICATION (ambiro::MainApplication)
