#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro::test
{

/** Renders a component (with its children) and writes it as "<name>.png" into
    the artefact folder. Returns the file written, or an empty File on failure.
*/
juce::File saveComponentScreenshot (juce::Component& component, const juce::String& name);

/** Grabs the whole X screen with ImageMagick's import (under Xvfb) into
    "<name>.png" in the artefact folder. Returns the file, or an empty File.
*/
juce::File saveScreenScreenshot (const juce::String& name);

} // namespace ambiro::test
