#pragma once

#include "ui/settings/SettingsUsersView.h"
#include "ui/toolkit/ComboBoxLNF.h"
#include "ui/toolkit/QuenorSkin.h"

namespace ambiro
{

/** The skin's users page (`ViewId` 5): the user selector, the profile
    selector, the HRTF ID and the image count with its meter, the account
    button, and Add User and Retake at the right. A user on the generic HRTF
    sees neither the profile selector nor the image count. 620 x 617.
    Message thread only.
*/
class QuenorSettingsUsersView final
    : public SettingsUsersViewCon
    , public QuenorViewBase
{
public:
    QuenorSettingsUsersView (juce::ValueTree tree, Services services);
    ~QuenorSettingsUsersView() override;

    void updateLocalisedTexts() override;
    juce::Rectangle<int> getPreferredBounds() const override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void layoutChanged() override;

    QuenorComboBoxLeftSettingsLNF userLook, profileLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorSettingsUsersView)
};

} // namespace ambiro
