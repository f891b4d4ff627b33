#pragma once

#include "ui/setup/FTUIWelcomeView.h"
#include "ui/setup/QuenorSetupEntryPage.h"

namespace ambiro
{

/** The welcome page in the Quenor skin: looks and layout. Message thread only. */
class QuenorFTUIWelcomeView final : public QuenorSetupEntryPage<FTUIWelcomeViewCon>
{
public:
    QuenorFTUIWelcomeView (juce::ValueTree tree, SetupServices services);
    ~QuenorFTUIWelcomeView() override;

    void visibilityChanged() override;
    void resized() override;
    void updateLocalisedTexts() override;

    void clearEntryError() override;
    void showEntryError() override;
};

} // namespace ambiro
