/*
 * Draws one titled screen, in one of two shapes chosen by isSonar: a full-size screen or a small
 * square overlay. The constructor gives the inherited buttons their looks, sets the texts and
 * finally the size, which runs resized and so places the children. A language change goes through
 * updateLocalisedTexts, which reads the language from the state tree and finds the title through
 * getViewTitleKey. Painting fetches the background at each call and keeps no pointer to it.
 */
#include "ui/toolkit/QuenorTitledView.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/SonarButtonLNF.h"
#include "ui/toolkit/TitlebarButtonLooks.h"

namespace ambiro
{

juce::String getViewTitleKey (int viewId)
{
    namespace Keys = LocalisationKeys;

    // Built once, on the first call, and then only searched. Both head-tracking screens share one
    // key.
    static const std::map<int, const char*> titles {
        { homeView, Keys::HV_ACTIVATE_BUTTON },
        { settingsGeneralView, Keys::SG_STR_HEADLINE_GENERAL },
        { settingsAudioView, Keys::SA_STR_HEADLINE_AUDIO },
        { settingsHeadTrackingView, Keys::SHT_HEADLINE_LABEL },
        { settingsUsersView, Keys::SUS_STR_HEADLINE_USER },
        { settingsSonarView, Keys::SS_STR_HEADLINE_SONAR },
        { settingsTutorialsView, Keys::STU_HEADLINE_LABEL },
        { settingsUpdatesView, Keys::SUP_STR_HEADLINE_UPDATES },
        { ftuiWelcomeView, Keys::FW_INFO_TEXT_EDITOR },
        { ftuiPinView, Keys::FP_HEADLINE_LABEL },
        { ftuiQrView, Keys::FQ_HEADLINE_LABEL },
        { ftuiHeadTrackingView, Keys::SHT_HEADLINE_LABEL },
        { ftuiFinishView, Keys::FF_HEADLINE_LABEL },
        { sonarView, Keys::SS_MAP_SECTION_LABEL },
        { webStoreView, Keys::SET_STORE_BUTTON },
        { autoUpdateView, Keys::AU_HEADLINE_LABEL },
    };

    const auto it = titles.find (viewId);
    return it != titles.end() ? juce::String (it->second) : juce::String();
}

/** Draws the skin's logo into the logo button. */
class QuenorTitledView::LogoLook final : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool) override
    {
        // The hover and pressed flags are not passed on, so the logo is drawn alike in both
        // states.
        drawIconButton (g, button, getQuenorSkinDrawable (QuenorSkinDrawable::skinLogo), false, false);
    }

    // Empty, so that no button text is painted over the logo.
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }
};

QuenorTitledView::QuenorTitledView (juce::ValueTree stateTree, int id)
    : ViewBase (std::move (stateTree)), viewId (id), logoLook (std::make_unique<LogoLook>())
{
    setName ("view" + juce::String (viewId));

    // The skin's own title-bar looks, as its screens use them.
    closeWindowButton.setLookAndFeel (getQuenorCloseWindowButtonLNF());
    minimizeWindowButton.setLookAndFeel (getQuenorMinimizeWindowButtonLNF());
    logoButton.setLookAndFeel (logoLook.get());
    logoButton.setVisible (! isSonar());

    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, QuenorPalette::white);
    titleLabel.setInterceptsMouseClicks (false, false);
    // At scale 1 a long title is never squeezed sideways to fit.
    titleLabel.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (titleLabel);

    updateLocalisedTexts();
    // Last, because setSize calls resized at once and the children must be ready to be placed.
    setSize (getPreferredBounds().getWidth(), getPreferredBounds().getHeight());
}

QuenorTitledView::~QuenorTitledView()
{
    // The button belongs to a base class and outlives logoLook, so it must let go of the look
    // first.
    logoButton.setLookAndFeel (nullptr);
}

bool QuenorTitledView::isSonar() const noexcept
{
    return viewId == sonarView;
}

void QuenorTitledView::updateLocalisedTexts()
{
    const auto language = (int) tree.getProperty (StateKeys::UILanguage, UILanguages::english);
    // The font depends on the language as well as the screen, so it is set again along with the
    // text.
    titleLabel.setFont (getQuenorBoldFont (isSonar() ? 18.0f : 28.0f, language));
    titleLabel.setText (localise (getViewTitleKey (viewId)), juce::dontSendNotification);
    sonarTextButton.setTooltip (localise ("HV_SONAR_WINDOW_BUTTON_TOOLTIP"));
}

juce::Rectangle<int> QuenorTitledView::getPreferredBounds() const
{
    return isSonar() ? juce::Rectangle<int> (sonarSide, sonarSide) : juce::Rectangle<int> (620, 617);
}

void QuenorTitledView::paint (juce::Graphics& g)
{
    if (auto* background = getQuenorSkinDrawable (QuenorSkinDrawable::skinViewBackground))
    {
        // The overlay stretches the drawing to its square; a full screen draws it unscaled.
        if (isSonar())
            background->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination, 1.0f);
        else
            background->draw (g, 1.0f);
    }
    else
    {
        g.fillAll (QuenorPalette::grey22);
    }
}

void QuenorTitledView::resized()
{
    ViewBase::resized();
    const auto w = getWidth(), h = getHeight();

    if (isSonar())
    {
        // The overlay is too small for a notice: the full screens show them.
        sonarTextButton.setBounds (6, 5, 16, 16);
        notificationRibbonInternal.setBounds ({});
        titleLabel.setBounds (0, h / 2 - 12, w, 24);
        return;
    }

    sonarTextButton.setBounds (w - 50 - 28, 3, 19, 19);
    logoButton.setBounds (24, 22, 167, 19);
    notificationRibbonInternal.setBounds (24, 64, juce::jmax (0, w - 48), 40);
    // At 620 x 617 this is x 24, y 268, 572 wide and 80 high; jmax stops a view narrower than 48
    // from giving a negative width.
    titleLabel.setBounds (24, h / 2 - 40, juce::jmax (0, w - 48), 80);
}

} // namespace ambiro
