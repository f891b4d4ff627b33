#pragma once

#include "ui/home/HomeViewCon.h"
#include "ui/toolkit/ComboBoxLNF.h"
#include "ui/toolkit/QuenorSkin.h"
#include "ui/toolkit/SliderLNF.h"

namespace ambiro
{

/** The home screen in the skin Quenor: the controller's components with the
    skin's looks, laid out at 620 x 617, re-themed and re-texted when the
    theme, the language or the user changes, and moved up while a
    notification ribbon shows.

    Message thread; the reactions to tree changes from other threads are
    posted there by the controller.
*/
class QuenorHomeView final
    : public HomeViewCon
    , public QuenorViewBase
{
public:
    explicit QuenorHomeView (juce::ValueTree tree, Services services = Services::makeDefault());
    ~QuenorHomeView() override;

    void visibilityChanged() override;
    void resized() override;
    void updateLocalisedTexts() override;
    juce::Rectangle<int> getPreferredBounds() const override { return { 0, 0, 620, 617 }; }
    void setAlertBadgeVisible (bool visible) override;
    void refreshInAppMessage() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    /** How far the two bottom selector rows move up (0, or 20 while a ribbon shows). */
    int getRibbonOffset() const noexcept { return ribbonOffset; }

private:
    class MainBackground;
    class Footer;

    /** Where the screen's bands start: the 80 px band below the title row,
        the wheel's area below it, and the level and selector bands at the bottom.
    */
    struct Bands
    {
        int bandTop = 0, remainingTop = 0, selectorTop = 0, levelTop = 0, wheelHeight = 0;
    };

    void addSkinReactions();
    void reactToThemeOrUser();
    void applyLooks();
    void applyFrameLooks();
    void applyControlLooks();
    void applyHeadsetLooks();
    void placeTitleRow();
    void placeHeadsetAndWheel (const Bands&);
    void placeSocialLinks (int bandTop);
    void placeSelectorsAndLevels (const Bands&);
    void placeModeButtons();
    void applyDialogLooks();
    void applyDialogThemeColours();
    void placeNotificationBox();
    void placeTourParts();
    void placeInAppMessagePanel();
    void applyThemeColours();
    int getTheme() const;

    std::unique_ptr<MainBackground> mainBackground;
    std::unique_ptr<Footer> footer;
    QuenorLevelSliderLNF outputLevelLook { tree };
    QuenorLevelSliderLNF volumeLevelLook { tree };
    QuenorComboBoxLeftLNF userSelectorLook { tree };
    QuenorComboBoxRightLNF outputSelectorLook { tree };
    int ribbonOffset = 0;

    /** The skin's own reactions to the tree, after the controller's. */
    StateReactions skinReactions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenorHomeView)
};

} // namespace ambiro
