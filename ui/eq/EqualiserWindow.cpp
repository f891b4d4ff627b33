#include "ui/eq/EqualiserWindow.h"

#include "ui/eq/EqualiserEditor.h"

namespace ambiro
{

EqualiserWindow::EqualiserWindow (SixBandEqualiser& equaliser)
    : juce::DocumentWindow (
        juce::translate ("Equaliser"),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);

    if (! equaliser.hasEditor())
        equaliser.setEditorFactory ([] (SixBandEqualiser& processor) -> std::unique_ptr<juce::AudioProcessorEditor>
                                    { return std::make_unique<EqualiserEditor> (processor); });

    // Each window owns its own editor: the first becomes the processor's active
    // one, a further window gets a fresh editor rather than taking that one over.
    auto* editor = equaliser.getActiveEditor() == nullptr ? equaliser.createEditorIfNeeded() : equaliser.createEditor();
    setContentOwned (editor, true);
    setResizable (true, false);
    centreWithSize (getWidth(), getHeight());
}

EqualiserWindow::~EqualiserWindow()
{
    clearContentComponent();
}

void EqualiserWindow::closeButtonPressed()
{
    setVisible (false);

    if (onClose != nullptr)
        onClose();
}

} // namespace ambiro
