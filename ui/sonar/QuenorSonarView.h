#pragma once

#include "ui/sonar/SonarViewCon.h"
#include "ui/toolkit/QuenorSkin.h"

namespace ambiro
{

/** The skin's Sonar screen: a cyan ring with the round mode button over it,
    in a square of 125, 175 or 225 pixels (`SonarWindowSize`).
    Message thread only.
*/
class QuenorSonarView final
    : public SonarViewCon
    , public QuenorViewBase
{
public:
    explicit QuenorSonarView (juce::ValueTree tree);
    ~QuenorSonarView() override;

    void updateLocalisedTexts() override;
    juce::Rectangle<int> getPreferredBounds() const override;
    void resized() override;
    void visibilityChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorSonarView)
};

} // namespace ambiro
