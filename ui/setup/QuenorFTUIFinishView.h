#pragma once

#include "ui/setup/FTUIFinishView.h"
#include "ui/toolkit/QuenorSkin.h"

namespace ambiro
{

/** The finish page in the Quenor skin: looks, layout and the ear picture.
    Message thread only.
*/
class QuenorFTUIFinishView final
    : public FTUIFinishViewCon
    , public QuenorViewBase
{
public:
    explicit QuenorFTUIFinishView (juce::ValueTree tree);
    ~QuenorFTUIFinishView() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void updateLocalisedTexts() override;
    juce::Rectangle<int> getPreferredBounds() const override;

    /** The stylised ear (114 x 167): concentric white outlines. */
    static juce::Path makeEarPicture();
};

} // namespace ambiro
