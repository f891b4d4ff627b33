#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

namespace ambiro::test
{

juce::File saveComponentScreenshot (juce::Component& component, const juce::String& name)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const auto file = getArtifactFolder().getChildFile (name + ".png");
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

} // namespace ambiro::test
