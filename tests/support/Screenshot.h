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

/** Lays the pictures out with ImageMagick's montage as a contact sheet
    "<name>" in the artefact folder, labelled by file name, `columns` to a row,
    each cell `geometry` (for example "310x309+4+4"). Returns an empty string
    when the sheet was written, else what went wrong.
*/
juce::String writeContactSheet (const juce::StringArray& pictures, int columns, const juce::String& geometry,
                                const juce::String& name);

} // namespace ambiro::test
