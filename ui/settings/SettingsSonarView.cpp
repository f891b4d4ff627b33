/*
 * Builds the widgets of the sonar settings page and fills in their localised texts; it neither
 * reads nor writes any setting itself. The constructor configures the toggles and sliders, sets
 * the texts and makes everything visible, while `updateLocalisedTexts` can be run again whenever
 * the texts have to be fetched anew. The three getters group related buttons into arrays with a
 * fixed order, so that callers can treat a choice as an index.
 */
#include "ui/settings/SettingsSonarView.h"

#include "core/Localisation.h"

namespace ambiro
{

// Opaque ARGB values in the order of `getSwatches`: entry 3, 0xffff0000, belongs to the red button
// at index 3. Reordering one list without the other would pair buttons with the wrong colours.
const std::array<juce::uint32, 10> SettingsSonarView::swatchColours { 0xffffffff, 0xff000000, 0xff495d67, 0xffff0000,
                                                                      0xffff6700, 0xffffe321, 0xff008000, 0xff50f8f1,
                                                                      0xff00a1e2, 0xff662c96 };

SettingsSonarView::SettingsSonarView (juce::ValueTree stateTree) : SettingsViewBase (std::move (stateTree))
{
    // These two flip their own state on a click; the size, location and colour buttons are not set
    // up that way here.
    for (auto* toggle : { &doSonarToggle, &ribbonShowButton })
        toggle->setClickingTogglesState (true);

    updateLocalisedTexts();

    mapSensitivitySlider.setSliderStyle (juce::Slider::LinearHorizontal);
    mapTransparencySlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // Both sliders move in steps of 0.001 and clamp to their range, so a value set from outside
    // these limits is shown as the nearest end: 0.7 on the transparency slider becomes 0.6.
    mapSensitivitySlider.setRange (0.634, 0.944, 0.001);
    mapTransparencySlider.setRange (0.15, 0.6, 0.001);

    for (auto* component : std::initializer_list<juce::Component*> {
             &doSonarToggle, &mapSectionLabel, &overlayWarningLabel, &mapSensitivityLabel, &mapSensitivitySlider,
             &mapSensitivityLevelLabel, &mapTransparencyLabel, &mapTransparencySlider, &mapTransparencyLevelLabel,
             &mapSizeLabel, &widnowSizeSmallButton, &widnowSizeMediumButton, &widnowSizeLargeButton,
             &ribbonSectionLabel, &ribbonShowButton, &ribbonShowLabel, &ribbonLocationLabel, &ribbonTopButton,
             &ribbonRightButton, &ribbonBottomButton, &ribbonLeftButton, &ribbonColorLabel })
        addAndMakeVisible (component);

    // Taken from the getter, so a swatch added there also becomes visible here.
    for (auto* swatch : getSwatches())
        addAndMakeVisible (swatch);

    // The captions let clicks through to what lies beneath them. The two level labels beside the
    // sliders are not in this list and keep the default behaviour.
    for (auto* label : { &mapSectionLabel, &overlayWarningLabel, &mapSensitivityLabel, &mapTransparencyLabel,
                         &ribbonSectionLabel, &ribbonShowLabel, &ribbonLocationLabel, &ribbonColorLabel })
        label->setInterceptsMouseClicks (false, true);
}

SettingsSonarView::~SettingsSonarView() = default;

// The pointers refer to members of this page and are valid only as long as it lives.
std::array<juce::TextButton*, 10> SettingsSonarView::getSwatches() noexcept
{
    return { &ribbonWhiteButton, &ribbonBlackButton, &ribbonGreyButton, &ribbonRedButton,  &ribbonOrangeButton,
             &ribbonYellowButton, &ribbonGreenButton, &ribbonAquaButton, &ribbonBlueButton, &ribbonPurpleButton };
}

// Clockwise from the top: 0 top, 1 right, 2 bottom, 3 left.
std::array<juce::TextButton*, 4> SettingsSonarView::getLocationButtons() noexcept
{
    return { &ribbonTopButton, &ribbonRightButton, &ribbonBottomButton, &ribbonLeftButton };
}

std::array<juce::TextButton*, 3> SettingsSonarView::getSizeButtons() noexcept
{
    return { &widnowSizeSmallButton, &widnowSizeMediumButton, &widnowSizeLargeButton };
}

// The swatches, the level labels and `doSonarToggle` get no text here.
void SettingsSonarView::updateLocalisedTexts()
{
    SettingsViewBase::updateLocalisedTexts();
    headlineLabel.setText (localise ("SS_STR_HEADLINE_SONAR"), juce::dontSendNotification);

    const auto label = [] (juce::Label& l, const char* key, const char* tooltipKey = nullptr)
    {
        l.setText (localise (key), juce::dontSendNotification);
        // Without a tooltip key the present tooltip is left as it is, not cleared.
        if (tooltipKey != nullptr)
            l.setTooltip (localise (tooltipKey));
    };
    const auto button = [] (juce::Button& b, const char* key, const char* tooltipKey = nullptr)
    {
        b.setButtonText (localise (key));
        if (tooltipKey != nullptr)
            b.setTooltip (localise (tooltipKey));
    };

    label (mapSectionLabel, "SS_MAP_SECTION_LABEL");
    label (overlayWarningLabel, "SS_OVERLAY_WARNING_LABEL");
    label (mapSensitivityLabel, "SS_MAP_SENSITIVITY_LABEL", "SS_MAP_SENSITIVITY_SLIDER_TOOLTIP");
    // The slider shares its tooltip key with the label above; the transparency pair below uses a
    // separate key for each.
    mapSensitivitySlider.setTooltip (localise ("SS_MAP_SENSITIVITY_SLIDER_TOOLTIP"));
    label (mapTransparencyLabel, "SS_MAP_TRANSPARENCY_LABEL", "SS_MAP_TRANSPARENCY_LABEL_TOOLTIP");
    mapTransparencySlider.setTooltip (localise ("SS_MAP_TRANSPARENCY_SLIDER_TOOLTIP"));
    label (mapSizeLabel, "SS_MAP_SIZE_LABEL");
    button (widnowSizeSmallButton, "SS_MAP_SIZE_SMALL_BUTTON");
    button (widnowSizeMediumButton, "SS_MAP_SIZE_MEDIUM_BUTTON");
    button (widnowSizeLargeButton, "SS_MAP_SIZE_LARGE_BUTTON");
    label (ribbonSectionLabel, "SS_RIBBON_SECTION_LABEL");
    // Only a tooltip is set, as the button's caption is the separate `ribbonShowLabel`.
    ribbonShowButton.setTooltip (localise ("SS_RIBBON_SHOW_BUTTON_TOOLTIP"));
    label (ribbonShowLabel, "SS_RIBBON_SHOW_LABEL");
    label (ribbonLocationLabel, "SS_RIBBON_LOCATION_LABEL", "SS_RIBBON_LOCATION_LABEL_TOOLTIP");
    button (ribbonTopButton, "SS_RIBBON_TOP_BUTTON", "SS_RIBBON_TOP_BUTTON_TOOLTIP");
    button (ribbonRightButton, "SS_RIBBON_RIGHT_BUTTON", "SS_RIBBON_RIGHT_BUTTON_TOOLTIP");
    button (ribbonBottomButton, "SS_RIBBON_BOTTOM_BUTTON", "SS_RIBBON_BOTTOM_BUTTON_TOOLTIP");
    button (ribbonLeftButton, "SS_RIBBON_LEFT_BUTTON", "SS_RIBBON_LEFT_BUTTON_TOOLTIP");
    label (ribbonColorLabel, "SS_RIBBON_COLOR_LABEL", "SS_RIBBON_COLOR_LABEL_TOOLTIP");
}

} // namespace ambiro
