#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ambiro
{

/** The limiter's tuning window, made on first showing by the interface's
    factory (the engine draws nothing of its own). Message thread.
*/
class LimiterTunerWindow
{
public:
    using Factory = std::function<std::unique_ptr<juce::Component> (juce::ValueTree)>;

    LimiterTunerWindow (juce::ValueTree state, Factory factory);

    /** Shows or hides the window; without a factory nothing shows. */
    void show (bool shouldShow);

    juce::Component* get() const noexcept { return window.get(); }

    void close() { window.reset(); }

private:
    juce::ValueTree state;
    Factory factory;
    std::unique_ptr<juce::Component> window;

    JUCE_DECLARE_NON_COPYABLE (LimiterTunerWindow)
};

} // namespace ambiro
