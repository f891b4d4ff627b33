#pragma once

#include "ui/setup/FTUIPINView.h"
#include "ui/setup/QuenorSetupEntryPage.h"

namespace ambiro
{

/** The PIN page in the Quenor skin: looks and layout. Message thread only. */
class QuenorFTUIPINView final : public QuenorSetupEntryPage<FTUIPINViewCon>
{
public:
    QuenorFTUIPINView (juce::ValueTree tree, SetupServices services);
    ~QuenorFTUIPINView() override;

    void visibilityChanged() override;
    void resized() override;
    void updateLocalisedTexts() override;

    void clearEntryError() override;
    void showEntryError() override;

    /** The info text: the sentence, a blank line and the address in bold. */
    void composePinInfoText();

private:
    const float pinEntryWidth = 82.0f;
};

} // namespace ambiro
