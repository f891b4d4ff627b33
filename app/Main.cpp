#include <juce_gui_basics/juce_gui_basics.h>

class PlaceholderApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Ambiro"; }
    const juce::String getApplicationVersion() override { return AMBIRO_VERSION_STRING; }
    void initialise (const juce::String&) override { quit(); }
    void shutdown() override { }
};

START_JUCE_APPLICATION (PlaceholderApplication)
