#pragma once

#include "ui/setup/FTUIQRView.h"
#include "ui/toolkit/QuenorSkin.h"

namespace ambiro
{

/** The ear-photo page in the Quenor skin: looks and layout. Message thread only. */
class QuenorFTUIQRView final
    : public FTUIQRViewCon
    , public QuenorViewBase
{
public:
    QuenorFTUIQRView (juce::ValueTree tree, SetupServices services);
    ~QuenorFTUIQRView() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void updateLocalisedTexts() override;
    juce::Rectangle<int> getPreferredBounds() const override;

private:
    void applyStyles();

    const float textColumnWidth = 400.0f;
};

} // namespace ambiro
