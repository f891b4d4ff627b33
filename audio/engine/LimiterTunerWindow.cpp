/*
 * Builds the component on the first request to show it, then only toggles its visibility, so
 * hiding keeps the same instance until close().
 */
#include "audio/engine/LimiterTunerWindow.h"

namespace ambiro
{

LimiterTunerWindow::LimiterTunerWindow (juce::ValueTree tree, Factory make)
    : state (std::move (tree)), factory (std::move (make))
{
}

void LimiterTunerWindow::show (bool shouldShow)
{
    if (window == nullptr)
    {
        if (! shouldShow || factory == nullptr)
            return;

        window = factory (state);

        // The pointer stays null, so the next show (true) asks the factory again.
        if (window == nullptr)
            return;
    }

    window->setVisible (shouldShow);
}

} // namespace ambiro
