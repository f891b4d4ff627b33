#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ambiro
{

/** The panel in the middle of the update page: a headline, the download's
    progress bar, a status line under it and an information text. It is a
    display only: neither it nor its children take clicks.

    Its frame follows the theme read from `UITheme` when it is made (the
    panel is rebuilt with the views): theme 0 a black square with a grey
    outline, theme 1 a dark grey with rounded corners, any other value none.

    Message thread only.
*/
class AutoUpdateComponent final : public juce::Component
{
public:
    AutoUpdateComponent (juce::ValueTree tree, const juce::String& componentName);
    ~AutoUpdateComponent() override;

    /** Resets every text to its default in the current language. */
    void updateTexts();

    /** Shows a status line in the colour. */
    void setStatus (const juce::String& text, juce::Colour colour);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label headlineLabel { "headlineLabel" };
    juce::TextEditor infoTextEditor { "infoTextEditor" };
    juce::TextEditor statusTextEditor { "statusTextEditor" };

    /** The download's share done, 0 to 1: what the progress bar shows. */
    double progress = 0.0;
    juce::ProgressBar progressBar { progress };

    juce::Colour fillColour, outlineColour;
    juce::Colour statusColour, infoColour;
    int margin = 18;
    std::function<void (juce::Rectangle<int>, juce::Graphics&)> painter;
    juce::ValueTree tree;

private:
    static void setUpEditorColours (juce::TextEditor&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoUpdateComponent)
};

} // namespace ambiro
