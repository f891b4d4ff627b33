#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

/** Grabs the screen as saveScreenScreenshot does, again and again with
    messages dispatched in between, until the pixel at `where` (screen
    coordinates) has the colour `expected`, within 2 per channel, or the time
    runs out: for what another process draws in its own time, such as the
    embedded browser's page. True when the colour came; the last grab is kept
    as "<name>.png" either way. Message thread.
*/
bool saveScreenScreenshotOnceShowing (const juce::String& name, juce::Point<int> where, juce::Colour expected,
                                      int timeoutMilliseconds);

/** The same, until `shows` accepts the grabbed picture of the whole screen. */
bool saveScreenScreenshotOnceShowing (const juce::String& name, const std::function<bool (const juce::Image&)>& shows,
                                      int timeoutMilliseconds);

/** Lays the pictures out with ImageMagick's montage as a contact sheet
    "<name>" in the artefact folder, labelled by file name, `columns` to a row,
    each cell `geometry` (for example "310x309+4+4"). Returns an empty string
    when the sheet was written, else what went wrong.
*/
juce::String writeContactSheet (const juce::StringArray& pictures, int columns, const juce::String& geometry,
                                const juce::String& name);

} // namespace ambiro::test
