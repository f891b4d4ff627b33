#pragma once

#include "ui/settings/QuenorSettingsPage.h"
#include "ui/settings/SettingsGeneralViewCon.h"

namespace ambiro
{

/** The General page in the skin Quenor, and the owner of the skin-wide
    theme switch: when `UITheme` changes it re-themes every Quenor look
    (applyQuenorTheme) and repaints the page. The language selector and the
    fixed shortcut labels are not placed in this skin. Message thread only.
*/
class QuenorSettingsGeneralView final : public QuenorSettingsPage<SettingsGeneralViewCon>
{
public:
    explicit QuenorSettingsGeneralView (juce::ValueTree tree, Services services = Services::makeDefault());
    ~QuenorSettingsGeneralView() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void updateLocalisedTexts() override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Sets the theme value from `UITheme`, re-themes every look and this page's frame. */
    void applyTheme();

private:
    void styleShortcutEditor (KeyMapAlertWindow& editor);
    void layoutShortcutRow (juce::Label& slot, juce::TextButton& editButton, juce::Label& nameLabel, int wG, int wK);

    static constexpr float rowHeight = 27.0f, spacing = 32.0f, sideInset = 10.0f;
    static constexpr int labelGap = 9;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorSettingsGeneralView)
};

} // namespace ambiro
