#include "ui/eq/EqualiserWindow.h"

namespace ambiro
{

EqualiserWindow::EqualiserWindow (SixBandEqualiser& equaliser)
    : juce::DocumentWindow (
        juce::translate ("Equaliser"),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);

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
