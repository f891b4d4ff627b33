/*
 * Lays out the head-tracking page at fixed positions, shifted by measured text widths where a
 * control follows a caption. The constructor gives the controls their looks, three of them owned
 * by this object, then refreshes the texts and sets the size. Each text refresh also restyles the
 * info line from the display state, re-applies the theme and calls resized, so the order is texts,
 * colours, layout. The destructor takes the looks back before the owned ones are destroyed.
 */
#include "ui/settings/QuenorSettingsHeadTrackingView.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "ui/settings/QuenorSettingsFrame.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/IconButtonLNF.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorCameraInfoLine.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/TextLNF.h"
#include "ui/toolkit/ToggleSwitchLooks.h"

#include <cmath>

namespace ambiro
{
namespace
{
const juce::Rectangle<int> previewArea { 280, 179, 266, 200 };
const juce::Rectangle<int> infoArea { 258, 200, 290, 60 };
// Leaves 10 around infoArea on three sides and 35 below it. That is room for the link, which at
// its lowest runs from y 265 to 287 inside a box that ends at 295.
const juce::Rectangle<float> infoOutlineArea { 248.0f, 190.0f, 310.0f, 105.0f };

int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}
} // namespace

// treeToUse is copied to the base, not moved, as the three looks are built from it afterwards.
QuenorSettingsHeadTrackingView::QuenorSettingsHeadTrackingView (juce::ValueTree treeToUse, Services servicesToUse)
    : QuenorCameraPage (treeToUse, std::move (servicesToUse), infoOutlineArea), aspectLook (treeToUse),
      cameraLook (treeToUse), sliderLook (treeToUse)
{
    styleQuenorSettingsFrame (*this, settingsHeadTrackingView);

    aspectLook.fontSize = 15.0f;
    cameraLook.fontSize = 12.0f;
    currentAspectRatioSelector.setLookAndFeel (&aspectLook);
    camera.cameraDeviceSelector.setLookAndFeel (&cameraLook);
    learnMoreVCamButton.setLookAndFeel (getQuenorLinkButton11ptFontLNF (tree));
    autoDetectButton.setLookAndFeel (getQuenorTertiaryButtonLNF (tree));
    headTrackingHelpButton.setLookAndFeel (getQuenorHelpButtonSmallLNF());
    calibrateHelpButton.setLookAndFeel (getQuenorHelpButtonSmallLNF());
    calibrateButton.setLookAndFeel (getQuenorPrimaryButtonSettingsLNF (tree));
    camera.flipCameraToggle.setLookAndFeel (getQuenorTertiaryButtonLNF (tree));
    doHeadTrackingToggle.setLookAndFeel (getQuenorSecondaryToggleSwitchRightLNF (tree));
    aspectRatioLabel.setLookAndFeel (getQuenorTextLNFReg16 (tree));
    lambdaOnlyLabel.setLookAndFeel (getQuenorTextLNFMed16 (tree));
    aspectRatioLabel.setJustificationType (juce::Justification::centredLeft);
    lambdaOnlyLabel.setJustificationType (juce::Justification::centredLeft);

    htInfoTextEditor.setLookAndFeel (getQuenorTextEditorLNF (tree));
    styleQuenorCentredEntryEditor (htInfoTextEditor, tree);
    // Set after the shared entry style, so that the wrapping multi-line mode and the justification
    // chosen here are the ones that hold.
    htInfoTextEditor.setMultiLine (true, true);
    htInfoTextEditor.setJustification (juce::Justification::centred);

    lambdaSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    lambdaSlider.setLookAndFeel (&sliderLook);
    sliderLook.valueLabel = &lambdaLevelLabel;

    updateLocalisedTexts();
    setSize (620, 617);
}

QuenorSettingsHeadTrackingView::~QuenorSettingsHeadTrackingView()
{
    // The controls are inherited and outlive aspectLook, cameraLook and sliderLook, so none may
    // still point at them when they are destroyed.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &currentAspectRatioSelector, &camera.cameraDeviceSelector, &learnMoreVCamButton, &autoDetectButton,
             &headTrackingHelpButton, &calibrateHelpButton, &calibrateButton, &camera.flipCameraToggle,
             &doHeadTrackingToggle, &aspectRatioLabel, &lambdaOnlyLabel, &htInfoTextEditor, &lambdaSlider })
        c->setLookAndFeel (nullptr);
}

void QuenorSettingsHeadTrackingView::updateLocalisedTexts()
{
    SettingsHeadTrackingView::updateLocalisedTexts();
    refreshQuenorSettingsFrameTexts (*this);

    const auto state = getDisplayState();
    styleQuenorCameraInfoLine (htInfoTextEditor, tree,
                               state == DisplayState::streamFailed || state == DisplayState::virtualCamera);

    // Read from the shared value on each text refresh, so a theme changed elsewhere reaches these
    // looks at the next refresh.
    const auto theme = currentUITheme.load();
    aspectLook.applyTheme (theme);
    cameraLook.applyTheme (theme);
    applyQuenorSettingsSliderThemeColours (sliderLook, tree);
    sliderLook.labelFont = getQuenorRegularFont (14.0f, UILanguages::english);
    sliderLook.leftText = localise ("SHT_HT_SENSITIVITY_SLIDER_LABEL_LEFT");
    sliderLook.middleText = localise ("SHT_HT_SENSITIVITY_SLIDER_LABEL_MIDDLE");
    sliderLook.rightText = localise ("SHT_HT_SENSITIVITY_SLIDER_LABEL_RIGHT");

    resized();
    repaint();
}

void QuenorSettingsHeadTrackingView::paint (juce::Graphics& g)
{
    paintSettingsPage (*this, g);

    // Drawn after the page background, which would otherwise cover it.
    paintInfoOutline (g);
}

void QuenorSettingsHeadTrackingView::resized()
{
    const auto content = layoutQuenorSettingsFrame (*this);
    const auto top = content.getY();

    // The switch follows the headline's text.
    const auto headlineWidth = textWidth (headlineLabel.getFont(), headlineLabel.getText());
    // A headline 130 wide gives x 240 + 99 + 130 = 469. One of 250 would give 589 and is held at
    // 560, so the 50-wide switch keeps 10 to the edge of a 620-wide page.
    doHeadTrackingToggle.setBounds (juce::jmin (getWidth() - 60, headlineLabel.getX() + 99 + headlineWidth),
                                    headlineLabel.getY() + 6, 50, 22);

    camera.cameraDeviceSelector.setBounds (235, top + 4, 208, 22);
    calibrateButton.setBounds (460, camera.cameraDeviceSelector.getY() - 8, 87, 34);
    calibrateHelpButton.setBounds (552, camera.cameraDeviceSelector.getY() - 1, 22, 22);
    camera.cameraPreview.setBounds (previewArea);
    camera.flipCameraToggle.setBounds (previewArea.getCentreX() - 58, previewArea.getBottom() + 10, 116, 34);
    htInfoTextEditor.setBounds (infoArea);
    // infoArea overlaps previewArea, so the text goes in front of the preview; false leaves the
    // keyboard focus alone.
    htInfoTextEditor.toFront (false);

    const auto linkWidth = textWidth (learnMoreVCamButton.getLookAndFeel().getTextButtonFont (learnMoreVCamButton, 22),
                                      learnMoreVCamButton.getButtonText());
    // Needs the editor's bounds set above, since wrapping decides the text height. A height of 32
    // puts the link at y 237, and from 60 on it stays at 265; a link 101 wide is centred from x
    // 353.
    learnMoreVCamButton.setBounds (infoArea.getX() + infoArea.getWidth() / 2 - linkWidth / 2,
                                   infoArea.getY() + juce::jmin (htInfoTextEditor.getTextHeight(), 60) + 5, linkWidth,
                                   22);

    // The aspect ratio: its label, then the selector right of the label's text.
    const auto y2 = 428;
    const auto aspectLabelWidth = juce::jmin (200, textWidth (getQuenorRegularFont (16.0f, tree.getProperty (StateKeys::UILanguage, 1)),
                                                             aspectRatioLabel.getText()) + 4);
    aspectRatioLabel.setBounds (242, y2, aspectLabelWidth, 40);
    currentAspectRatioSelector.setBounds (242 + aspectLabelWidth + 2 - 8 + 6, y2 + 11 - 2, 83, 22);
    autoDetectButton.setBounds (460, 434, 116, 34);

    lambdaOnlyLabel.setBounds (242, 484 + 5, 335, 22);
    lambdaSlider.setBounds (245, 484 + 5 + 22 + 9, 330, 44);
    // Sits 12 past the caption's text: a width of 180 gives x 434, and from 291 on it stays at
    // 545.
    headTrackingHelpButton.setBounds (juce::jmin (545, 242 + textWidth (getQuenorMediumFont (16.0f, tree.getProperty (StateKeys::UILanguage, 1)),
                                                                          lambdaOnlyLabel.getText()) + 12),
                                      493, 22, 22);
    // Takes no room on the page but has to exist, because sliderLook.valueLabel points at it.
    lambdaLevelLabel.setBounds ({});
}

} // namespace ambiro
