/*
 * Shows five sliders that edit properties of a value tree. setState() loads the sliders from the
 * tree, and a later move writes the value back under the key at the same index. The window creates
 * the panel, hands over its ownership, places itself and passes in the tree last. Until then the
 * sliders have no valid tree, so their callbacks write nothing.
 */
#include "ui/eq/LimiterTuning.h"

namespace ambiro
{

LimiterTuningComponent::LimiterTuningComponent()
{
    static const char* const names[] = { "Threshold", "Trim", "Attack", "Release", "Knee" };

    // One index links slider, label, caption and key, so the captions must stand in the order of
    // getKeys().
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        auto& slider = sliders[i];
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setRange (0.0, 10.0, 0.01);
        slider.onValueChange = [this, i]
        {
            if (state.isValid())
                state.setProperty (LimiterControlParameters::getKeys()[i], sliders[i].getValue(), nullptr);
        };

        labels[i].setText (names[i], juce::dontSendNotification);

        addAndMakeVisible (slider);
        addAndMakeVisible (labels[i]);
    }

    setSize (400, 400);
}

LimiterTuningComponent::~LimiterTuningComponent() = default;

void LimiterTuningComponent::setState (juce::ValueTree newState)
{
    state = std::move (newState);

    const auto& keys = LimiterControlParameters::getKeys();

    // The range clamps what is loaded: a stored 12 sets the slider to 10, and the asynchronous
    // callback then writes 10 into the tree.
    for (size_t i = 0; i < sliders.size(); ++i)
        sliders[i].setValue (static_cast<double> (state.getProperty (keys[i], 0.0)), juce::sendNotificationAsync);
}

void LimiterTuningComponent::resized()
{
    auto area = getLocalBounds();
    const auto labelWidth = juce::jmin (area.getWidth(), 100);

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        // Rows shrink rather than overrun: a height of 220 gives four rows of 50 and a last one of
        // 20.
        auto row = area.removeFromTop (juce::jmin (area.getHeight(), 50));
        labels[i].setBounds (row.removeFromLeft (labelWidth));
        sliders[i].setBounds (row);
    }
}

//==============================================================================
LimiterTuningWindow::LimiterTuningWindow (juce::ValueTree state)
    : juce::DocumentWindow ("Limiter", juce::Colour (0xff555555), juce::DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (true);

    auto panel = std::make_unique<LimiterTuningComponent>();
    auto* panelPtr = panel.get();
    setContentOwned (panel.release(), true);

    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                          ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea
                          : juce::Rectangle<int> (0, 0, 1024, 768);
    setTopLeftPosition (area.getX() + juce::roundToInt (0.3 * area.getWidth()),
                        area.getY() + juce::roundToInt (0.2 * area.getHeight()));

    panelPtr->setState (std::move (state));
}

LimiterTuningComponent& LimiterTuningWindow::getPanel()
{
    // The cast holds because the constructor installs this type as the content; replacing the
    // content would break it.
    return *static_cast<LimiterTuningComponent*> (getContentComponent());
}

} // namespace ambiro
