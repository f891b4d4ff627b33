/*
 * Dresses and lays out the home screen for one skin: it hands out look-and-feels, fonts and
 * colours, places the controls in pixel bands, and adds its own tree reactions to those of the
 * base controller. The looks are attached once at construction. After that, updateLocalisedTexts
 * is the shared path for theme, user and visibility changes: it renews fonts and colours and ends
 * in resized, because measured text widths drive part of the layout.
 */
#include "ui/home/QuenorHomeView.h"

#include "core/CurrentHeadset.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "ui/toolkit/AlertLNF.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/IconButtonLNF.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/ModeButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/RadioButtonLNF.h"
#include "ui/toolkit/SocialMediaButtonLNF.h"
#include "ui/toolkit/TextLNF.h"
#include "ui/toolkit/TitlebarButtonLooks.h"
#include "ui/toolkit/ToggleSwitchLooks.h"
#include "ui/toolkit/ViewStyling.h"
#include "ui/toolkit/WheelStyling.h"

namespace ambiro
{

namespace K = StateKeys;

namespace
{
// Measured with the font the look-and-feel draws with, and rounded up so that the last pixel is
// not cut: 41.2 gives 42.
int textWidth (juce::Label& label)
{
    return (int) std::ceil (label.getLookAndFeel().getLabelFont (label).getStringWidthFloat (label.getText()));
}

int textWidth (juce::ComboBox& box)
{
    return (int) std::ceil (box.getLookAndFeel().getComboBoxFont (box).getStringWidthFloat (box.getText()));
}

int fontHeight (juce::Label& label)
{
    return (int) std::ceil (label.getLookAndFeel().getLabelFont (label).getHeight());
}

/** The settings button's alert: an 8 x 8 red dot. */
std::unique_ptr<juce::Drawable> makeAlertDot()
{
    auto dot = std::make_unique<juce::DrawablePath>();
    juce::Path circle;
    circle.addEllipse (0.0f, 0.0f, 8.0f, 8.0f);
    dot->setPath (circle);
    dot->setFill (juce::Colour (0xffff3b30));
    return dot;
}

/** The in-app panel's close glyph: two diagonal strokes across a unit square. */
juce::Path makeCrossGlyph()
{
    juce::Path cross;
    cross.startNewSubPath (0.0f, 0.0f);
    cross.lineTo (1.0f, 1.0f);
    cross.startNewSubPath (1.0f, 0.0f);
    cross.lineTo (0.0f, 1.0f);

    juce::Path glyph;
    // Turns the two lines into a closed outline a quarter of the square thick, which can be filled
    // like any other shape.
    juce::PathStrokeType (0.25f).createStrokedPath (glyph, cross);
    return glyph;
}

// performLayout sets the bounds of the components behind the items at once, so the box can be a
// temporary. The order of the items is their order on screen.
void layOut (juce::FlexBox::Direction direction, juce::Rectangle<int> area, juce::Array<juce::FlexItem> items)
{
    juce::FlexBox box;
    box.flexDirection = direction;
    box.items = std::move (items);
    box.performLayout (area);
}
} // namespace

/** Paints the skin's home background picture. */
class QuenorHomeView::MainBackground final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        // Without a picture nothing is painted.
        if (auto* picture = getQuenorSkinDrawable (QuenorSkinDrawable::skinHomeBackground))
            picture->drawAt (g, 0.0f, 0.0f, 1.0f);
    }
};

/** Paints the badge behind the three mode buttons, in the light theme only. */
class QuenorHomeView::Footer final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        // Reads the shared theme and not the tree. The component is buffered to an image, so a
        // theme switch needs a repaint before it shows.
        if (currentUITheme.load() != UIThemes::light)
            return;

        if (auto* picture = getQuenorSkinDrawable (QuenorSkinDrawable::skinFooterBadge))
            picture->drawAt (g, 0.0f, 0.0f, 1.0f);
    }
};

QuenorHomeView::QuenorHomeView (juce::ValueTree stateTree, Services servicesToUse)
    : HomeViewCon (std::move (stateTree), std::move (servicesToUse))
    , mainBackground (std::make_unique<MainBackground>())
    , footer (std::make_unique<Footer>())
{
    addSkinReactions();
    // The looks are attached before updateLocalisedTexts, which colours them for the theme and
    // measures text with their fonts.
    applyLooks();
    refreshFromStateTree();
    updateLocalisedTexts();

    if (services.checkCompanionApp)
        services.checkCompanionApp (tree);
}

// JUCE expects no component to refer to a look-and-feel when that look is destroyed, so the looks
// are detached here. Null makes a component fall back to its parent's look.
QuenorHomeView::~QuenorHomeView()
{
    for (auto* slider : { &volumeSlider, &outputSlider })
        slider->setLookAndFeel (nullptr);

    for (auto* box : { &currentUserSelector, &currentOutputSelector })
        box->setLookAndFeel (nullptr);

    // Reaches direct children only; controls nested in overlays are detached one by one below.
    for (int i = 0; i < getNumChildComponents(); ++i)
        getChildComponent (i)->setLookAndFeel (nullptr);

    // The overlays' own buttons carry the skin's shared looks too.
    for (int step = firstTourStep; step <= lastTourStep; ++step)
        for (auto* b : { &getTourDialog (step)->actionButton, &getTourDialog (step)->linkButton,
                         &getTourDialog (step)->closeButton })
            b->setLookAndFeel (nullptr);

    notificationDialogBox.closeButton.setLookAndFeel (nullptr);
    notificationRibbonInternal.urlButton.setLookAndFeel (nullptr);
    notificationRibbonInternal.changeViewStateButton.setLookAndFeel (nullptr);
    inAppMessageComponent.button.setLookAndFeel (nullptr);
    inAppMessageComponent.closeButton.setLookAndFeel (nullptr);

    headsetMenu->closeHeadphoneWindowButton.setLookAndFeel (nullptr);
    headsetMenu->universalProfileButton.setLookAndFeel (nullptr);
    headsetMenu->searchBarEditor.setLookAndFeel (nullptr);
}

int QuenorHomeView::getTheme() const
{
    // A tree without a theme counts as light.
    return tree.getProperty (K::UITheme, UIThemes::light);
}

void QuenorHomeView::applyLooks()
{
    applyFrameLooks();
    applyControlLooks();
    applyHeadsetLooks();
    applyDialogLooks();
}

void QuenorHomeView::applyFrameLooks()
{
    sonarTextButton.setLookAndFeel (getQuenorSonarButtonLNF());
    discordButton.setLookAndFeel (getQuenorDiscordButtonLNF());
    twitchButton.setLookAndFeel (getQuenorTwitchButtonLNF());
    twitterButton.setLookAndFeel (getQuenorTwitterButtonLNF());
    instagramButton.setLookAndFeel (getQuenorInstagramButtonLNF());
    facebookButton.setLookAndFeel (getQuenorFacebookButtonLNF());

    addAndMakeVisible (*mainBackground);
    // The picture is kept as an image, so repainting a control above it does not draw the whole
    // picture again.
    mainBackground->setBufferedToImage (true);
    mainBackground->toBack();
    // The background spans almost the whole view, so it lets clicks pass through.
    mainBackground->setInterceptsMouseClicks (false, false);

    auto* logo = getQuenorLogoButtonLNF();
    // Stored as a function, so the logo is looked up on each call and not fixed here.
    logo->logoSource = [] { return getQuenorSkinDrawable (QuenorSkinDrawable::skinLogo); };
    logoButton.setLookAndFeel (logo);

    setUpHomeLinkButtons (notificationRibbonInternal, tree);

    closeWindowButton.setLookAndFeel (getQuenorCloseWindowButtonLNF());
    minimizeWindowButton.setLookAndFeel (getQuenorMinimizeWindowButtonLNF());

    // This skin shows the text button instead; both buttons were wired to the same click.
    settingsButton.setVisible (false);
    settingsTextButton.setLookAndFeel (getQuenorSettingsButtonLNF());
    alertButton.setLookAndFeel (&LookAndFeelSingletons::get<QuenorAlertButtonLNF> (makeAlertDot()));

    // The two labels are hidden as components and handed to the button's look as its captions, so
    // they still have to carry the current text.
    auto* headTrackingLook = getQuenorHeadTrackingButtonLNF (tree);
    headTrackingLook->lowerCaptionLabel = &headTrackingStatusLabel;
    headTrackingLook->upperCaptionLabel = &headTrackingLabel;
    headTrackingButton.setLookAndFeel (headTrackingLook);
    headTrackingLabel.setVisible (false);
    headTrackingStatusLabel.setVisible (false);
}

void QuenorHomeView::applyControlLooks()
{
    activateButton.setLookAndFeel (getQuenorToggleSwitchMainLNF (tree));
    personalizeButton.setLookAndFeel (getQuenorPersonalizeButtonLNF (tree));

    for (auto* label : { &volumeLabel, &outputVolumeLabel, &userLabel, &outputLabel })
    {
        label->setBorderSize ({});
        label->setLookAndFeel (getQuenorTextLNFReg14 (tree));
        label->setJustificationType (juce::Justification::centred);
    }

    // These two override the centring the loop has just set, so they must come after it.
    userLabel.setJustificationType (juce::Justification::centredLeft);
    outputLabel.setJustificationType (juce::Justification::centredRight);

    // Each slider has a look object of its own, because the look points at the one label that
    // belongs to that slider.
    volumeLevelLook.valueLabel = &volumeLevelLabel;
    outputLevelLook.valueLabel = &outputLevelLabel;
    volumeSlider.setLookAndFeel (&volumeLevelLook);
    outputSlider.setLookAndFeel (&outputLevelLook);

    applyMediumFont (volumeLevelLabel);
    applyMediumFont (outputLevelLabel);

    currentUserSelector.setLookAndFeel (&userSelectorLook);
    currentOutputSelector.setLookAndFeel (&outputSelectorLook);

    addAndMakeVisible (*footer);
    footer->setBufferedToImage (true);
    footer->setInterceptsMouseClicks (false, false);
    // Each call puts the footer directly behind that one button, so the last call settles its
    // final depth.
    footer->toBehind (&modeAwakenButton);
    footer->toBehind (&modeCloseCombatButton);
    footer->toBehind (&modeAmbiroButton);

    modeCloseCombatButton.setLookAndFeel (getQuenorModeCloseCombatButtonRoundLNF());
    modeAmbiroButton.setLookAndFeel (getQuenorModeAmbiroButtonRoundLNF());
    modeAwakenButton.setLookAndFeel (getQuenorModeAwakenButtonRoundLNF());
}

void QuenorHomeView::applyHeadsetLooks()
{
    headsetAlertIcon.setLookAndFeel (getQuenorAlertIconLargeLNF (tree));

    auto* headsetLook = getQuenorHeadsetImageButtonLNF (tree);
    currentHeadsetImage.setLookAndFeel (headsetLook);
    currentHeadsetImage.setBufferedToImage (true);
    currentHeadsetImage.toBehind (&currentHeadsetLabel);

    // The name starts hidden and is given to the picture's look as its hover label.
    currentHeadsetLabel.setVisible (false);
    currentHeadsetLabel.setBorderSize ({});
    currentHeadsetLabel.setJustificationType (juce::Justification::centredBottom);
    currentHeadsetLabel.setLookAndFeel (getQuenorTextLNFReg9 (tree));
    // The label lies over the picture, so it lets the mouse through itself; otherwise the picture
    // would lose the hover and clicks there.
    currentHeadsetLabel.setInterceptsMouseClicks (false, true);
    headsetLook->hoverLabel = &currentHeadsetLabel;
    headsetLook->followButtonState (currentHeadsetImage);

    styleQuenorDirectionWheel (directionWheel);
    // Needs the footer to be a child already, so applyControlLooks has to run before this method.
    directionWheel.toBehind (footer.get());

    headsetMenu->background = getQuenorSkinDrawable (QuenorSkinDrawable::skinViewBackground);
    headsetMenu->sidePanel = getQuenorSkinDrawable (QuenorSkinDrawable::skinHomeSidePanel);
    headsetMenu->closeHeadphoneWindowButton.setLookAndFeel (getQuenorBackButtonLNF (tree));
    headsetMenu->universalProfileButton.setLookAndFeel (getQuenorBackButtonLNF (tree));
    headsetMenu->searchBarEditor.setLookAndFeel (getQuenorTextEditorLNF (tree));
    // Fully transparent but still visible to JUCE, so it keeps taking clicks over the wheel;
    // setVisible (false) would stop them.
    surroundConfigButton.setAlpha (0.0f);
}

void QuenorHomeView::applyDialogLooks()
{
    const auto closeLook = getQuenorCloseWindowButtonLNF();
    notificationDialogBox.closeButton.setLookAndFeel (closeLook);
    notificationDialogBox.fillColour = juce::Colour (0x7f000000);
    notificationDialogBox.outlineColour = juce::Colour (0xfff7b00b);
    notificationDialogBox.outlineThickness = 1;
    notificationDialogBox.cornerSize = 8.0f;
    notificationDialogBox.showPointer = false;
    styleQuenorInfoEditor12 (notificationDialogBox.messageTextEditor, tree);

    // A long notice grows the box to twice its text's height.
    notificationDialogBox.messageTextEditor.onTextChange = [this] { placeNotificationBox(); };

    // One row per dialog: where its pointer sits, how far along the edge, and how large it is. The
    // reference lets the loop write straight into the live box.
    struct Pointer
    {
        DialogBox& box;
        bool top, bottom;
        float offset, size;
    };

    const Pointer pointers[] = {
        { headsetDialogBox, true, false, 35.0f, 20.0f },     { headTrackingDialogBox, true, false, 225.0f, 20.0f },
        { modesDialogBox, false, true, 222.0f, 17.0f },      { sonarDialogBox, true, false, 2.0f, 20.0f },
        { personalizeDialogBox, true, false, 55.0f, 20.0f }, { vcamDialogBox, false, false, 0.0f, 20.0f },
        { webcamSetupDialogBox, false, false, 0.0f, 20.0f },
    };

    for (const auto& p : pointers)
    {
        p.box.pointerOnTop = p.top;
        p.box.pointerOnBottom = p.bottom;
        // A row with neither edge set, as for the two camera dialogs, shows no pointer, although
        // its size is still stored.
        p.box.showPointer = p.top || p.bottom;
        p.box.pointerOffset = p.offset;
        p.box.pointerSize = p.size;
        p.box.cornerSize = 8.0f;
    }

    webcamSetupDialogBox.accentLineTop = true;
    webcamSetupDialogBox.animation.framesPerSecond = 24;

    // The component keeps only a pointer to the effect; each glow belongs to its own highlighter.
    // The colours follow in applyDialogThemeColours.
    for (auto* highlighter : { &headsetHighlighter, &modesHighlighter, &sonarHighlighter, &headTrackingHighlighter,
                               &tutorialHighlighterPersonalize })
        highlighter->setComponentEffect (&highlighter->glow);

    inAppMessageComponent.closeButton.setLookAndFeel (&LookAndFeelSingletons::get<QuenorFloatingCloseButtonLNF> (
        juce::Colours::black, juce::Colour (0xff676767), makeCrossGlyph()));
}

// Restyles the tour boxes, the notification text and the highlighters for the current theme and
// language. A theme that is neither light nor dark leaves a box's fill as it was.
void QuenorHomeView::applyDialogThemeColours()
{
    const auto theme = getTheme();
    const auto language = getFontLanguage (tree);

    for (int step = firstTourStep; step <= lastTourStep; ++step)
    {
        auto& box = *getTourDialog (step);

        // The tour's boxes: a dark bubble framed in the accent in the light
        // theme, a flat grey one in the dark theme.
        if (theme == UIThemes::light)
            box.fillColour = juce::Colour (0xf21a1a1a);
        else if (theme == UIThemes::dark)
            box.fillColour = QuenorPalette::grey22;

        applyHomeButtonLookAndFeels (tree, box);
        styleQuenorInfoEditorWhite16 (box.messageTextEditor, tree);
        box.setFonts (getQuenorRegularFont (16.0f, language), getQuenorBoldFont (16.0f, language));
        box.repaint();
    }

    styleQuenorInfoEditorWhite16 (notificationDialogBox.messageTextEditor, tree);

    // Every theme but the light one draws the highlight without a frame colour.
    const auto frame = theme == UIThemes::light ? QuenorPalette::accent : juce::Colour (0x00ffffff);

    // Outline and glow share one colour, so a fully transparent frame hides both.
    for (auto* highlighter : { &headsetHighlighter, &modesHighlighter, &sonarHighlighter, &headTrackingHighlighter,
                               &tutorialHighlighterPersonalize })
    {
        highlighter->colour = frame;
        highlighter->glow.setGlowProperties (2.0f, frame);
        highlighter->lineThickness = 1.0f;
        highlighter->repaint();
    }
}

void QuenorHomeView::placeNotificationBox()
{
    // The height never falls below 120: a 40 px text gives 120, a 75 px text gives 150. Position
    // and width are fixed.
    const auto textHeight = notificationDialogBox.messageTextEditor.getTextHeight();
    notificationDialogBox.setBounds (440, 176, 190, juce::jmax (120, 2 * textHeight));
}

// These are fixed pixel positions that do not follow the controls they surround, so moving a
// control means changing them too. In a 620 px wide view the headset picture spans x 491 to 597,
// inside its highlighter's 465 to 615. A y of -12 starts a highlighter above the view's top edge,
// where that part is clipped.
void QuenorHomeView::placeTourParts()
{
    headsetDialogBox.setBounds (132, 221, 485, 185);
    headsetHighlighter.setBounds (465, 97, 150, 150);
    modesDialogBox.setBounds (32, 300, 535, 205);
    modesHighlighter.setBounds (167, 477, 286, 120);
    sonarDialogBox.setBounds (65, 32, 500, 192);
    sonarHighlighter.setBounds (485, -12, 74, 74);
    personalizeDialogBox.setBounds (93, 26, 427, 185);
    tutorialHighlighterPersonalize.setBounds (359, -12, 126, 70);
    headTrackingDialogBox.setBounds (42, 356, 535, 205);
    headTrackingHighlighter.setBounds (235, 237, 150, 150);
    webcamSetupDialogBox.setBounds (62, 75, 495, 449);
    vcamDialogBox.setBounds (42, 356, 535, 205);
    placeNotificationBox();
}

void QuenorHomeView::placeInAppMessagePanel()
{
    auto& panel = inAppMessageComponent;
    // An empty editor adds no height, so a message without a promo code gives a shorter panel
    // unless the minimum applies.
    const auto textHeight = [] (juce::TextEditor& editor) { return editor.isEmpty() ? 0 : editor.getTextHeight(); };

    // As tall as its texts, its button and their gaps need, at least 99.
    const auto needed
        = textHeight (panel.messageEditorTop) + textHeight (panel.messageEditorBottom)
          + textHeight (panel.promoCodeEditor) + 3 * juce::roundToInt (panel.itemMargin)
          + juce::roundToInt (panel.buttonMinimumHeight + panel.buttonTopMargin + panel.promoBottomMargin);
    const auto height = juce::jmax (99, needed);

    // The content starts 10 px down and ends 10 px before the panel's right edge. That centres the
    // 20 px close button, placed at (84, 0), on the content's top right corner at (94, 10).
    panel.contentArea = { 0, 10, 94, height };
    panel.setBounds (20, 195, 104, 10 + height);
    panel.closeButton.setBounds (84, 0, 20, 20);
    // setBounds calls resized only when the size changes; this call also lays the panel out again
    // when new texts need the same height.
    panel.resized();
}

void QuenorHomeView::refreshInAppMessage()
{
    // With no message queued, a default InAppMessage supplies the colours used below.
    const auto message = getInAppMessageQueue().peek().value_or (InAppMessage {});
    auto& panel = inAppMessageComponent;

    panel.backgroundColour = message.backgroundColour;
    panel.borderColour = message.borderColour;

    // The cast gives the three pointers one common type, which the braced list needs.
    for (auto* editor : { &panel.messageEditorTop, &panel.messageEditorBottom,
                          static_cast<juce::TextEditor*> (&panel.promoCodeEditor) })
        editor->setJustification (juce::Justification::centred);

    const auto language = getFontLanguage (tree);

    for (auto* editor : { &panel.messageEditorTop, &panel.messageEditorBottom })
    {
        editor->applyFontToAllText (getQuenorRegularFont (10.0f, language));
        editor->applyColourToAllText (message.headerTextColour);
    }

    panel.promoCodeEditor.applyFontToAllText (getQuenorBoldFont (9.0f, language));
    panel.promoCodeEditor.applyColourToAllText (message.promoCodeColour);

    auto* buttonLook = getQuenorInAppMessageButtonLNF (tree);
    buttonLook->fillNormal = buttonLook->fillOver = buttonLook->fillDown = buttonLook->fillOn
        = message.ctaBackgroundColour;
    // The resting outline has the fill's colour and so does not stand out; pressed and switched-on
    // states are marked by an outline in the text colour.
    buttonLook->outlineNormal = buttonLook->outlineOver = message.ctaBackgroundColour;
    buttonLook->textNormal = buttonLook->textDown = buttonLook->textOn = message.ctaTextColour;
    buttonLook->outlineDown = buttonLook->outlineOn = message.ctaTextColour;
    panel.button.setLookAndFeel (buttonLook);

    panel.resized();
    panel.repaint();
    // Runs after the fonts are applied, because placeInAppMessagePanel takes the panel's height
    // from the measured texts.
    resized();
    repaint();
}

void QuenorHomeView::applyThemeColours()
{
    const auto theme = getTheme();

    applyQuenorLevelSliderThemeColours (volumeLevelLook, tree);
    applyQuenorLevelSliderThemeColours (outputLevelLook, tree);
    userSelectorLook.applyTheme (theme);
    outputSelectorLook.applyTheme (theme);

    // The headset look is recoloured only if it is found; the frame then has no outline and a
    // black fill.
    if (auto* headsetLook = LookAndFeelSingletons::find<QuenorHeadsetImageButtonLNF>())
    {
        headsetLook->frameOutline = juce::Colours::transparentBlack;
        // Theme value 1 gets an opaque fill, other values an alpha of 0x3f, about a quarter.
        headsetLook->frameFill = juce::Colour (0xff000000).withAlpha ((juce::uint8) (theme == 1 ? 0xff : 0x3f));
    }

    if (auto* personalise = LookAndFeelSingletons::find<QuenorPersonalizeButtonLNF>())
        personalise->applyGenericHrtfDays (tree.getProperty (K::GenericHRTFdayCounter, 0));
}

// Runs on hiding as well as on showing, and brings texts and layout up to date before the base
// class reacts.
void QuenorHomeView::visibilityChanged()
{
    updateLocalisedTexts();
    HomeViewCon::visibilityChanged();
}

void QuenorHomeView::updateLocalisedTexts()
{
    HomeViewCon::updateLocalisedTexts();

    // Called by the base class's constructor before this class exists.
    if (footer == nullptr)
        return;

    // Set after the base call, so this skin's own wording for the user caption is the one that
    // stays.
    userLabel.setText (localise (LocalisationKeys::HV_USER_LABEL_QUENOR), juce::dontSendNotification);

    const auto language = getFontLanguage (tree);

    for (auto* readout : { &volumeLevelLabel, &outputLevelLabel })
        readout->setFont (getQuenorMediumFont (25.0f, language));

    headsetMenu->titleFont = getQuenorBoldFont (28.0f, language);
    headsetMenu->getBrandSelector().setFont (getQuenorRegularFont (19.0f, language));
    headsetMenu->getHeadsetSelector().nameFont = getQuenorRegularFont (14.0f, language);

    styleQuenorDirectionWheel (directionWheel);
    // Nothing has changed in the tree here: the call runs the CurrentHeadset handlers by hand, and
    // before the layout below measures the headset label.
    valueTreePropertyChanged (tree, K::CurrentHeadset);
    applyThemeColours();
    applyDialogThemeColours();
    // Comes after all texts and fonts are set, because the widths of labels and selectors are
    // measured in it.
    resized();
    repaint();
}

void QuenorHomeView::setAlertBadgeVisible (bool visible)
{
    alertButton.setVisible (visible);
    resized();
    repaint();
}

void QuenorHomeView::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& key)
{
    HomeViewCon::valueTreePropertyChanged (changed, key);

    // The base class gets every change. The skin's reactions touch components without a lock, so
    // they run only on the message thread, and only for this tree node itself, not for its
    // children.
    if (changed != tree || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    skinReactions.react (key);
}

void QuenorHomeView::addSkinReactions()
{
    skinReactions.add ({ K::CurrentUser, K::UITheme }, [this] (auto&) { reactToThemeOrUser(); });
    skinReactions.add ({ K::ShowHomeViewTutorial },
                       [this] (auto&)
                       {
                           const bool tutorial = tree.getProperty (K::ShowHomeViewTutorial, false);

                           // Brings the picture above its siblings for the tour without taking the
                           // keyboard focus.
                           if (tutorial)
                               currentHeadsetImage.toFront (false);

                           // Outside the tour, a headset uid of two characters or fewer shows the
                           // alert, and three or more hide it.
                           headsetAlertIcon.setVisible (! tutorial && readCurrentHeadset (tree).uid.length() <= 2);
                       });
    skinReactions.add ({ K::GenericHRTFdayCounter },
                       [this] (auto&)
                       {
                           if (auto* personalise = LookAndFeelSingletons::find<QuenorPersonalizeButtonLNF>())
                           {
                               // The look holds the day count, so the button has to be repainted
                               // to show it.
                               personalise->applyGenericHrtfDays (tree.getProperty (K::GenericHRTFdayCounter, 0));
                               personalizeButton.repaint();
                           }
                       });
    skinReactions.add ({ K::TEMP_ribbonShow, K::TEMP_internalRibbonShow },
                       [this] (auto&)
                       {
                           const bool ribbon
                               = static_cast<bool> (tree.getProperty (K::TEMP_ribbonShow, false))
                                 || static_cast<bool> (tree.getProperty (K::TEMP_internalRibbonShow, false));
                           // placeSelectorsAndLevels subtracts this from the top of both selector
                           // bands, so it takes effect through the resized call that follows.
                           ribbonOffset = ribbon ? 20 : 0;
                           resized();
                           repaint();
                       });
}

void QuenorHomeView::reactToThemeOrUser()
{
    // The skin's shared theme may follow the key only after this
    // reaction: the looks are applied again once the change is through.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<QuenorHomeView> (this)]
        {
            // The view may be deleted before the posted call runs; the safe pointer is null then.
            if (auto* view = safe.getComponent())
            {
                view->updateLocalisedTexts();

                // Children that paint from the shared theme, such as the buffered footer, would
                // otherwise keep their old picture.
                for (auto* child : view->getChildren())
                    child->repaint();
            }
        });
    // Runs before the posted pass, so whatever depends on the tree alone changes at once.
    updateLocalisedTexts();
}

void QuenorHomeView::resized()
{
    // Goes straight to ViewBase, so a layout added to a class in between would not run from here.
    ViewBase::resized();

    // Called by the base classes' constructors before this class exists.
    if (footer == nullptr)
        return;

    const auto w = getWidth();
    const auto h = getHeight();

    mainBackground->setBounds (0, 1, w, h - 2);
    placeTitleRow();

    // Below the title row: the 80 px band, then the remaining area whose bottom
    // 49 px are the selector band and the 68 px above them the level band.
    Bands bands;
    // For a view of 620 x 617: bandTop is 61, remainingTop 141, selectorTop 141 + 476 - 49 = 568,
    // levelTop 500 and wheelHeight 427.
    bands.bandTop = 12 + 25 + 24;
    bands.remainingTop = bands.bandTop + 80;
    // The lower limits matter in a very low view: at a height of 150 only 9 px remain, so the
    // selector and level bands both start at 141 and the wheel height is 0, not negative.
    const auto remainingHeight = juce::jmax (0, h - bands.remainingTop);
    bands.selectorTop = bands.remainingTop + juce::jmax (0, remainingHeight - 49);
    bands.levelTop = juce::jmax (bands.remainingTop, bands.selectorTop - 68);
    bands.wheelHeight = bands.selectorTop - bands.remainingTop;

    placeHeadsetAndWheel (bands);

    footer->setBounds (168, 491, 286, 90);
    placeTourParts();
    placeInAppMessagePanel();
    notificationRibbonInternal.setBounds (0, h - 25, w, 25);
    notificationRibbon.setBounds (0, h - 25, w, 25);
    // Twice the headset menu's 620 x 617 in both directions; what lies outside the view is
    // clipped.
    hazeOverlay.setBounds (0, 0, 1240, 1234);
    headsetMenu->setBounds (0, 0, 620, 617);

    placeSocialLinks (bands.bandTop);
    placeSelectorsAndLevels (bands);
    // Must come last: besides the mode buttons it gives the level sliders their final bounds,
    // starting from what placeSelectorsAndLevels has just set.
    placeModeButtons();
}

void QuenorHomeView::placeTitleRow()
{
    // From the right edge, each slot followed by a 16 px gap.
    auto row = juce::Rectangle<int> (0, 12, getWidth(), 25).withTrimmedRight (16);
    // Each removal shortens the row from the right, so the order of these lines is the order on
    // screen. At a width of 620 the close button spans x 584 to 604, minimise 548 to 568, sonar
    // 512 to 532, settings 478 to 496 and personalise 382 to 462.
    closeWindowButton.setBounds (row.removeFromRight (20));
    row.removeFromRight (16);
    minimizeWindowButton.setBounds (row.removeFromRight (20));
    row.removeFromRight (16);
    sonarTextButton.setBounds (row.removeFromRight (20));
    row.removeFromRight (16);
    settingsTextButton.setBounds (row.removeFromRight (18));
    row.removeFromRight (16);
    personalizeButton.setBounds (row.removeFromRight (80).withHeight (22));
    // Taken from the settings button's bounds, so that button must be placed first.
    alertButton.setBounds (settingsTextButton.getX() + 4, settingsTextButton.getY(), settingsTextButton.getWidth() + 6,
                           settingsTextButton.getHeight() + 6);

    logoButton.setBounds (20, 2, 245, 64);
    activateButton.setBounds (135, 66, 350, 44);
}

void QuenorHomeView::placeHeadsetAndWheel (const Bands& bands)
{
    // The headset picture at the right of the band, 15 below its top plus
    // as much of the band as 45 px.
    currentHeadsetImage.setBounds (getWidth() - 23 - 106, bands.bandTop + 15 + juce::jmin (80, 45), 106, 106);
    // 46 px in centres the 15 px icon on the 106 px picture: (106 - 15) / 2 is 45.5.
    headsetAlertIcon.setBounds (currentHeadsetImage.getX() + 46, currentHeadsetImage.getY() + 40, 15,
                                currentHeadsetImage.getHeight());

    const auto labelWidth = textWidth (currentHeadsetLabel);
    const auto labelHeight = fontHeight (currentHeadsetLabel);
    // The label's centre lies 42 px below the picture's, which keeps it near the lower edge, 53 px
    // from the centre. It takes the size of its text, so it needs a new layout when the name
    // changes.
    currentHeadsetLabel.setBounds (juce::Rectangle<int> (labelWidth, labelHeight)
                                       .withCentre (currentHeadsetImage.getBounds().getCentre().translated (0, 42)));

    // A 440 px wide area starting at x 90, widened by 26 px on each side. Vertically it is also
    // raised: at a height of 617 it runs from 70 to 549.
    directionWheel.setBounds (90 - 26, bands.remainingTop - 71, 440 + 52, bands.wheelHeight + 52);
    surroundConfigButton.setBounds (90 + 50, bands.remainingTop + 5, 440 - 100, bands.wheelHeight - 100);

    // The head-tracking button is a square 20 px wider than the wheel's centre circle, so a
    // diameter of 50 gives 70. It is centred on the wheel's bounds, which must be set before this.
    const auto side = juce::roundToInt (directionWheel.centreDiameter) + 20;
    headTrackingButton.setBounds (
        juce::Rectangle<int> (side, side).withCentre (directionWheel.getBounds().getCentre()));
}

void QuenorHomeView::placeSocialLinks (int bandTop)
{
    juce::Array<juce::FlexItem> social;

    // Margins are given as top, right, bottom, left, so each link leaves a 9 px gap after it.
    for (auto* b : { &discordButton, &twitchButton, &twitterButton, &instagramButton, &facebookButton })
        social.add (juce::FlexItem (*b).withWidth (22.0f).withHeight (22.0f).withMargin ({ 0, 9, 0, 0 }));

    layOut (juce::FlexBox::Direction::row, { 20, bandTop, 94, 80 }, social);
}

void QuenorHomeView::placeSelectorsAndLevels (const Bands& bands)
{
    using Item = juce::FlexItem;
    using Dir = juce::FlexBox::Direction;

    // Text width plus space that grows with the box's height, at most 170. At a height of 24, a
    // 100 px text gives 100 + 9.6 + 15 = 124.6.
    const auto selectorWidth = [] (juce::ComboBox& box)
    { return juce::jmin ((float) textWidth (box) + box.getHeight() / 2.5f + 15.0f, 170.0f); };

    // The heights are set before the layout because selectorWidth reads them.
    currentUserSelector.setSize (currentUserSelector.getWidth(), 24);
    currentOutputSelector.setSize (currentOutputSelector.getWidth(), 24);

    // A shown ribbon lifts the two selector bands by ribbonOffset, while the level bands stay
    // where they are. The 13 px are added after the limit, so this selector can reach 183.
    layOut (
        Dir::column, { 7, bands.selectorTop - ribbonOffset, 100, 49 },
        { Item (userLabel).withMinWidth ((float) textWidth (userLabel)).withHeight (20.0f).withMargin ({ 0, 0, 0, 12 }),
          Item (currentUserSelector).withWidth (selectorWidth (currentUserSelector) + 13.0f).withHeight (24.0f) });

    // The slider's 120 px minimum is more than the 68 px band holds; placeModeButtons later takes
    // 90 px off again, leaving 30.
    layOut (Dir::column, { 0, bands.levelTop, 90, 68 },
            { Item (volumeLabel)
                  .withWidth ((float) textWidth (volumeLabel))
                  .withMinHeight ((float) fontHeight (volumeLabel))
                  .withMargin ({ 0, 0, 5, 0 }),
              Item (volumeSlider).withWidth (144.0f).withMinHeight (120.0f) });

    // Both items align to the right end of the area, x 600, so they grow to the left as their
    // texts get longer.
    layOut (Dir::column, { 100, bands.selectorTop - ribbonOffset, 500, 49 },
            { Item (outputLabel)
                  .withMinWidth ((float) textWidth (outputLabel))
                  .withHeight (20.0f)
                  .withAlignSelf (Item::AlignSelf::flexEnd),
              Item (currentOutputSelector)
                  .withWidth (selectorWidth (currentOutputSelector))
                  .withHeight (24.0f)
                  .withAlignSelf (Item::AlignSelf::flexEnd) });

    layOut (Dir::column, { 530, bands.levelTop, 90, 68 },
            { Item (outputVolumeLabel)
                  .withWidth ((float) textWidth (outputVolumeLabel))
                  .withMinHeight ((float) fontHeight (outputVolumeLabel))
                  .withMargin ({ 0, 0, 5, 0 }),
              Item (outputSlider).withWidth (146.0f).withMinHeight (120.0f) });
}

void QuenorHomeView::placeModeButtons()
{
    using Item = juce::FlexItem;

    // Three 60 px wide slots with 16 px on either side of the middle one: they start at x 204, 280
    // and 356, around the same centre as the wheel.
    layOut (juce::FlexBox::Direction::row, { 204, 492, 286, 90 },
            { Item (modeCloseCombatButton).withMinWidth (60.0f).withMinHeight (60.0f),
              Item (modeAmbiroButton).withMinWidth (60.0f).withMinHeight (60.0f).withMargin ({ 0, 16, 0, 16 }),
              Item (modeAwakenButton).withMinWidth (60.0f).withMinHeight (60.0f) });

    // The level sliders' final places, from the labels the layouts above placed.
    volumeLabel.setTopLeftPosition (userLabel.getX(), volumeLabel.getY());
    // Subtracts from the current height, so it relies on the level layout having just reset it;
    // run twice on its own, it would shrink the slider again.
    volumeSlider.setBounds (userLabel.getX() - 2, volumeSlider.getY(), volumeSlider.getWidth(),
                            volumeSlider.getHeight() - 90);
    // The right edges of the two captions on this side are lined up, mirroring the shared left
    // edge on the other side.
    outputVolumeLabel.setTopLeftPosition (outputLabel.getRight() - outputVolumeLabel.getWidth(),
                                          outputVolumeLabel.getY());
    // At its 146 px width the slider ends at 602, 2 px beyond the output caption, as the other
    // slider starts 2 px before the user caption.
    outputSlider.setBounds (456, outputSlider.getY(), outputSlider.getWidth(), outputSlider.getHeight() - 90);
}

} // namespace ambiro
