/*
 * Writes pictures as PNG files into the artefact folder: a component rendered in process, the
 * screen grabbed by a child process, or a sheet that another child process assembles from existing
 * pictures. The two waiting overloads share one loop: the pixel version wraps its comparison in a
 * predicate and hands it to the picture version, which grabs, judges and pumps messages until the
 * picture is accepted or the time is up.
 */
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

#include <cstdlib>

namespace ambiro::test
{

juce::File saveComponentScreenshot (juce::Component& component, const juce::String& name)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const auto file = getArtifactFolder().getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so an older picture has to go first; otherwise
    // the new PNG would land behind the old bytes.
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return {};

    return file;
}

juce::File saveScreenScreenshot (const juce::String& name)
{
    const auto file = getArtifactFolder().getChildFile (name + ".png");
    juce::ChildProcess import;

    if (! import.start (juce::StringArray { "import", "-window", "root", file.getFullPathName() }))
        return {};

    import.waitForProcessToFinish (20000);
    return file.existsAsFile() ? file : juce::File();
}

bool saveScreenScreenshotOnceShowing (const juce::String& name, const std::function<bool (const juce::Image&)>& shows,
                                      int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

    for (;;)
    {
        // A failed grab loads as an invalid image, which counts as "not yet" and is retried. The
        // deadline is looked at only after a grab was judged, so a time-out of 0 still gets one
        // try.
        const auto picture = juce::ImageFileFormat::loadFrom (saveScreenScreenshot (name));
        if (picture.isValid() && shows (picture))
            return true;
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;
        pumpMessages (250);
    }
}

bool saveScreenScreenshotOnceShowing (const juce::String& name, juce::Point<int> where, juce::Colour expected,
                                      int timeoutMilliseconds)
{
    const auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 2; };
    return saveScreenScreenshotOnceShowing (
        name,
        [&] (const juce::Image& picture)
        {
            const auto seen = picture.getPixelAt (where.x, where.y);
            return close (seen.getRed(), expected.getRed()) && close (seen.getGreen(), expected.getGreen())
                   && close (seen.getBlue(), expected.getBlue());
        },
        timeoutMilliseconds);
}

juce::String writeContactSheet (const juce::StringArray& pictures, int columns, const juce::String& geometry,
                                const juce::String& name)
{
    juce::StringArray command {
        "montage",   "-label", "%t",          "-pointsize", "11",    "-tile",  juce::String (columns) + "x",
        "-geometry", geometry, "-background", "#101010",    "-fill", "#dddddd"
    };
    command.addArray (pictures);
    const auto sheet = getArtifactFolder().getChildFile (name);
    sheet.deleteFile();
    command.add (sheet.getFullPathName());

    juce::ChildProcess montage;

    if (! montage.start (command))
        return "montage did not start";

    // Reading until montage closes its output keeps a full pipe from blocking the child before the
    // wait below.
    const auto output = montage.readAllProcessOutput();
    montage.waitForProcessToFinish (120000);

    if (montage.getExitCode() != 0)
        return "montage failed: " + output;

    return sheet.existsAsFile() ? juce::String() : "montage wrote no " + name;
}

} // namespace ambiro::test
