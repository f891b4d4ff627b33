#pragma once

#include "ui/settings/QuenorSettingsPage.h"
#include "ui/settings/SettingsSonarViewCon.h"
#include "ui/toolkit/AlertLNF.h"
#include "ui/toolkit/SliderLNF.h"

#include <array>
#include <memory>

namespace ambiro
{

/** The Accessibility page in the skin Quenor: the two sections laid out in
    one column, the slider figures drawn in the thumbs' bubbles, ten colour
    swatches. Message thread only.
*/
class QuenorSettingsSonarView final : public QuenorSettingsPage<SettingsSonarViewCon>
{
public:
    explicit QuenorSettingsSonarView (juce::ValueTree tree, Services services = Services::makeDefault());
    ~QuenorSettingsSonarView() override;

    void updateLocalisedTexts() override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::array<std::unique_ptr<QuenorColorButtonLNF>, 10> swatchLooks;
    QuenorSettingsLevelSliderLNF sensitivityLook, transparencyLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorSettingsSonarView)
};

} // namespace ambiro
