/*
 * Builds the skin's audio page on top of the shared settings frame. The constructor sets the
 * looks, then refreshes the texts and sets the size; the text refresh also re-applies the slider
 * theme and ends in resized and repaint. In resized the frame is laid out first and yields the
 * content area, then one column reserves slots that nested boxes split up.
 */
#include "ui/settings/QuenorSettingsAudioView.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "ui/settings/QuenorSettingsFrame.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/TextLNF.h"
#include "ui/toolkit/ToggleSwitchLooks.h"
#include "ui/toolkit/WheelStyling.h"

namespace ambiro
{
namespace Keys = StateKeys;

// stateTree has been moved into the base by the time distanceLook is built, so the look takes the
// inherited tree instead.
QuenorSettingsAudioView::QuenorSettingsAudioView (juce::ValueTree stateTree, Services servicesToUse)
    : QuenorSettingsPage (std::move (stateTree), std::move (servicesToUse)), distanceLook (tree)
{
    setName ("settingsAudioView");

    applyDistanceSliderTheme();
    distanceLook.leftText = localise ("SA_DISTANCE_SLIDER_LABEL_LEFT");
    distanceLook.rightText = localise ("SA_DISTANCE_SLIDER_LABEL_RIGHT");
    distanceLook.labelFont = getQuenorRegularFont (14.0f, 1);
    distanceLook.valueLabel = &distanceLevelLabel;
    distanceSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    distanceSlider.setLookAndFeel (&distanceLook);

    styleQuenorSettingsFrame (*this, settingsAudioView);

    autoDetectButton.setLookAndFeel (getQuenorPrimaryToggleSwitchRightLNF (tree));
    for (auto [button, channels] : getLayoutButtons())
    {
        juce::ignoreUnused (channels);
        styleQuenorSurroundButton (*button);
    }
    testSoundButton.setLookAndFeel (getQuenorPrimaryButtonFTUILNF (tree));
    distanceOnlyLabel.setJustificationType (juce::Justification::centredLeft);
    distanceOnlyLabel.setLookAndFeel (getQuenorTextLNFMed16 (tree));
    // Alpha 0 hides the tile but leaves it open to the mouse, which its tooltip needs; setVisible
    // (false) would end that too.
    configDummyButton.setAlpha (0.0f);

    updateLocalisedTexts();
    setSize (620, 617);
}

QuenorSettingsAudioView::~QuenorSettingsAudioView()
{
    // The slider belongs to the base and outlives distanceLook, a member here, so it must drop the
    // pointer first.
    distanceSlider.setLookAndFeel (nullptr);
}

void QuenorSettingsAudioView::applyDistanceSliderTheme()
{
    applyQuenorDistanceSliderThemeColours (distanceLook, tree);
}

void QuenorSettingsAudioView::updateLocalisedTexts()
{
    SettingsAudioView::updateLocalisedTexts();
    headlineLabel.setText (localise ("SET_AUDIO_BUTTON_QUENOR"), juce::dontSendNotification);
    refreshQuenorSettingsFrameTexts (*this);

    const auto language = (int) tree.getProperty (Keys::UILanguage, 1);
    const auto font = getQuenorBoldFont (18.0f, language);
    for (auto [button, channels] : getLayoutButtons())
    {
        juce::ignoreUnused (channels);
        button->font = font;
        styleQuenorSurroundButton (*button);
    }

    distanceLook.leftText = localise ("SA_DISTANCE_SLIDER_LABEL_LEFT");
    distanceLook.rightText = localise ("SA_DISTANCE_SLIDER_LABEL_RIGHT");
    applyDistanceSliderTheme();
    resized();
    repaint();
}

void QuenorSettingsAudioView::visibilityChanged()
{
    updateLocalisedTexts();
    SettingsAudioViewCon::visibilityChanged();
}

void QuenorSettingsAudioView::paint (juce::Graphics& g)
{
    paintSettingsPage (*this, g);
}

void QuenorSettingsAudioView::resized()
{
    const auto content = layoutQuenorSettingsFrame (*this);
    const auto top = content.getY();

    using Item = juce::FlexItem;
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (Item (autoDetectButton).withWidth (252.0f).withHeight (22.0f).withMargin ({ 0, 0, 36, 0 }));
    // The 2ch tile stands in for the whole tile row here. On a 617-high page the slots start at y
    // 130, 188, 326 and 378: each adds the previous height and bottom margin, as 130 + 22 + 36 =
    // 188.
    column.items.add (
        Item (surroundConfig2chButton).withWidth (375.0f).withHeight (120.0f).withMargin ({ 0, 0, 18, 0 }));
    column.items.add (Item (testSoundButton).withWidth (116.0f).withHeight (34.0f).withMargin ({ 0, 0, 18, 114 }));
    column.items.add (Item (distanceOnlyLabel).withWidth (335.0f).withHeight (84.0f).withMargin ({ 0, 0, 6, 2 }));
    column.performLayout (
        juce::Rectangle<int> (240, top, juce::jmax (0, getWidth() - 205), juce::jmax (0, getHeight() - top)));

    autoDetectButton.setTopLeftPosition (autoDetectButton.getX() - 6, autoDetectButton.getY());

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    for (auto [button, channels] : getLayoutButtons())
    {
        juce::ignoreUnused (channels);
        row.items.add (Item (*button).withWidth (120.0f).withFlex (1.0f).withMargin ({ 0, 5, 0, 0 }));
    }
    // Splits the 375-wide slot, shifted 15 to the left, among the tiles: three of 120 with a right
    // margin of 5 fill it exactly. The slot is read before the layout overwrites the 2ch tile's
    // own bounds.
    row.performLayout (surroundConfig2chButton.getBounds().translated (-15, 0));

    // The dummy tile covers the row while detection is on, carrying its tooltip.
    configDummyButton.setBounds (surroundConfig2chButton.getBounds().getUnion (surroundConfig7d1Button.getBounds()));

    juce::FlexBox distance;
    distance.flexDirection = juce::FlexBox::Direction::column;
    distance.items.add (
        Item (distanceOnlyLabel).withWidth (335.0f).withHeight (22.0f).withFlex (1.0f).withMargin ({ 0, 0, 6, 2 }));
    distance.items.add (
        Item (distanceSlider).withWidth (330.0f).withHeight (44.0f).withFlex (1.0f).withMargin ({ 0, 0, 0, 5 }));
    // The label's 84-high slot is shared with the slider: 22 + 6 + 44 leaves 12 spare and equal
    // flex gives each 6, so the label ends up 28 high and the slider 50.
    distance.performLayout (distanceOnlyLabel.getBounds());

    // Empty bounds keep these out of sight even if they are made visible; distanceLevelLabel must
    // still exist because distanceLook.valueLabel points at it.
    for (auto* hidden : std::initializer_list<juce::Component*> {
             &communicationLabel, &currentCommunicationSelector, &pregainLabel, &pregainOnlyLabel, &pregainLevelLabel,
             &pregainSlider, &surroundConfigLabel, &distanceLabel, &distanceLevelLabel })
        hidden->setBounds ({});
}

} // namespace ambiro
