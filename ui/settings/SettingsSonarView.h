#pragma once

#include "ui/settings/SettingsViewBase.h"
#include "ui/toolkit/AnimatedTextButton.h"
#include "ui/toolkit/ClickableLabel.h"

namespace ambiro
{

/** The Accessibility page's components (ViewId 6): the Sonar Map switch,
    its sensitivity, transparency and size, and the ribbon (edge panel)
    switch, its screen edge and colour. Message thread only.
*/
class SettingsSonarView : public SettingsViewBase
{
public:
    explicit SettingsSonarView (juce::ValueTree tree);
    ~SettingsSonarView() override;

    void updateLocalisedTexts() override;

    /** The swatches in the order of `EdgePanelColor` (0 white to 9 purple). */
    std::array<juce::TextButton*, 10> getSwatches() noexcept;

    /** Top, right, bottom and left (the order of `EdgePanelLocation`). */
    std::array<juce::TextButton*, 4> getLocationButtons() noexcept;

    /** Small, medium and large (the order of `SonarWindowSize`). */
    std::array<juce::TextButton*, 3> getSizeButtons() noexcept;

    /** The swatch colours, by `EdgePanelColor`. */
    static const std::array<juce::uint32, 10> swatchColours;

    AnimatedTextButton doSonarToggle { "doSonarToggle" };
    juce::Label mapSectionLabel { "mapSectionLabel" };
    juce::Label overlayWarningLabel { "overlayWarningLabel" };
    juce::Label mapSensitivityLabel { "mapSensitivityLabel" };
    juce::Slider mapSensitivitySlider { "mapSensitivitySlider" };
    ClickableLabel mapSensitivityLevelLabel { "mapSensitivityLevelLabel" };
    juce::Label mapTransparencyLabel { "mapTransparencyLabel" };
    juce::Slider mapTransparencySlider { "mapTransparencySlider" };
    ClickableLabel mapTransparencyLevelLabel { "mapTransparencyLevelLabel" };
    juce::Label mapSizeLabel { "mapSizeLabel" };
    juce::TextButton widnowSizeSmallButton { "widnowSizeSmallButton" };
    juce::TextButton widnowSizeMediumButton { "widnowSizeMediumButton" };
    juce::TextButton widnowSizeLargeButton { "widnowSizeLargeButton" };
    juce::Label ribbonSectionLabel { "ribbonSectionLabel" };
    AnimatedTextButton ribbonShowButton { "ribbonShowButton" };
    juce::Label ribbonShowLabel { "ribbonShowLabel" };
    juce::Label ribbonLocationLabel { "ribbonLocationLabel" };
    juce::TextButton ribbonTopButton { "ribbonTopButton" };
    juce::TextButton ribbonRightButton { "ribbonRightButton" };
    juce::TextButton ribbonBottomButton { "ribbonBottomButton" };
    juce::TextButton ribbonLeftButton { "ribbonLeftButton" };
    juce::Label ribbonColorLabel { "ribbonColorLabel" };
    juce::TextButton ribbonWhiteButton { "ribbonWhiteButton" };
    juce::TextButton ribbonBlackButton { "ribbonBlackButton" };
    juce::TextButton ribbonGreyButton { "ribbonGreyButton" };
    juce::TextButton ribbonRedButton { "ribbonRedButton" };
    juce::TextButton ribbonOrangeButton { "ribbonOrangeButton" };
    juce::TextButton ribbonYellowButton { "ribbonYellowButton" };
    juce::TextButton ribbonGreenButton { "ribbonGreenButton" };
    juce::TextButton ribbonAquaButton { "ribbonAquaButton" };
    juce::TextButton ribbonBlueButton { "ribbonBlueButton" };
    juce::TextButton ribbonPurpleButton { "ribbonPurpleButton" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsSonarView)
};

} // namespace ambiro
