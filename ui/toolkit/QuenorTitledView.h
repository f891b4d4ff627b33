#pragma once

#include "ui/toolkit/QuenorSkin.h"

namespace ambiro
{

/** The localisation key of each screen's title, by ViewId; empty for none. */
juce::String getViewTitleKey (int viewId);

/** A screen of the skin whose own view is not built in: the screen's title
    on the skin's view background, with the title bar, the Sonar button, the
    logo and the internal ribbon of every view. 620 x 617, the Sonar screen a
    square of the Sonar side. Message thread only.
*/
class QuenorTitledView final
    : public ViewBase
    , public QuenorViewBase
{
public:
    QuenorTitledView (juce::ValueTree tree, int viewId);
    ~QuenorTitledView() override;

    void updateLocalisedTexts() override;
    juce::Rectangle<int> getPreferredBounds() const override;

    void paint (juce::Graphics&) override;
    void resized() override;

    int getViewId() const noexcept { return viewId; }
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }

private:
    class LogoLook;

    bool isSonar() const noexcept;

    const int viewId;
    juce::Label titleLabel;
    std::unique_ptr<LogoLook> logoLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorTitledView)
};

} // namespace ambiro
