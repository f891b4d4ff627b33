#pragma once

#include "ui/settings/SettingsUpdatesView.h"
#include "ui/toolkit/QuenorSkin.h"

namespace ambiro
{

/** The skin's updates page (`ViewId` 8): the update information, the status
    line and thin bar of a running update, the two update buttons and the
    program's version. 620 x 617. Message thread only.
*/
class QuenorSettingsUpdatesView final
    : public SettingsUpdatesViewCon
    , public QuenorViewBase
{
public:
    QuenorSettingsUpdatesView (juce::ValueTree tree, Services services);
    ~QuenorSettingsUpdatesView() override;

    void updateLocalisedTexts() override;
    juce::Rectangle<int> getPreferredBounds() const override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorSettingsUpdatesView)
};

} // namespace ambiro
