#pragma once

#include "ui/setup/FTUIWelcomeView.h"
#include "ui/toolkit/QuenorSkin.h"

namespace ambiro
{

/** The welcome page in the Quenor skin: looks and layout. Message thread only. */
class QuenorFTUIWelcomeView final
    : public FTUIWelcomeViewCon
    , public QuenorViewBase
{
public:
    QuenorFTUIWelcomeView (juce::ValueTree tree, SetupServices services);
    ~QuenorFTUIWelcomeView() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void updateLocalisedTexts() override;
    juce::Rectangle<int> getPreferredBounds() const override;

    void clearEntryError() override;
    void showEntryError() override;

private:
    const int entrySizeArgument = 40;
};

} // namespace ambiro
