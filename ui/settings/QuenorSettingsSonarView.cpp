/*
 * Dresses the inherited sonar controls in the skin's looks and places them in one column. The
 * constructor attaches looks before the first layout, because resized measures button texts with
 * the fonts those looks supply. Text and theme refreshes go through updateLocalisedTexts, which
 * ends in a new layout and repaint. Layout has two stages: a flex column hands out slots, then
 * rows of buttons, switches and swatches and the slider blocks are fitted into them.
 */
#include "ui/settings/QuenorSettingsSonarView.h"

#include "core/ViewId.h"
#include "ui/settings/QuenorSettingsFrame.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/RadioButtonLNF.h"
#include "ui/toolkit/TextLNF.h"
#include "ui/toolkit/ToggleSwitchLooks.h"

namespace ambiro
{
namespace
{
using Item = juce::FlexItem;

// Measures the text with the font the button's own look gives for a height of 27, so the look must
// be attached before layout. The width is rounded up before the padding is added: a text 40.2 wide
// gives 41 + 26 = 67.
int buttonWidth (juce::TextButton& button)
{
    const auto font = button.getLookAndFeel().getTextButtonFont (button, 27);
    return (int) std::ceil (font.getStringWidthFloat (button.getButtonText())) + 26;
}

/** The buttons in a row in the slot, each as wide as its text plus 26, the
    first 5 in, 10 between them.
*/
void layoutButtonRow (std::initializer_list<juce::TextButton*> buttons, juce::Rectangle<int> slot)
{
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    size_t i = 0;
    for (auto* b : buttons)
    {
        // The counter is raised before the comparison, so it is 1 for the first button and equals
        // the list's size for the last. A lone button is both: 5 on its left, nothing on its
        // right.
        const auto last = ++i == buttons.size();
        row.items.add (Item (*b)
                           .withWidth ((float) buttonWidth (*b))
                           .withHeight (27.0f)
                           .withMargin ({ 0.0f, last ? 0.0f : 10.0f, 0.0f, i == 1 ? 5.0f : 0.0f }));
    }
    row.performLayout (slot);
}

/** A label above a slider in the slot. */
void layoutSliderBlock (juce::Label& label, juce::Slider& slider, juce::Rectangle<int> slot, float labelTop)
{
    // Both items grow equally into spare height. In a slot 70 high with labelTop 0, the basic
    // heights and the 2 below the label take 48; the spare 22 is split, giving a label of 35 and a
    // slider of 33.
    juce::FlexBox block;
    block.flexDirection = juce::FlexBox::Direction::column;
    block.items.add (
        Item (label).withWidth (335.0f).withHeight (24.0f).withFlex (1.0f).withMargin ({ labelTop, 0.0f, 2.0f, 2.0f }));
    block.items.add (
        Item (slider).withHeight (22.0f).withMaxWidth (292.0f).withFlex (1.0f).withMargin ({ 0.0f, 0.0f, 8.0f, 8.0f }));
    block.performLayout (slot);
}
} // namespace

QuenorSettingsSonarView::QuenorSettingsSonarView (juce::ValueTree stateTree, Services servicesToUse)
    : QuenorSettingsPage (std::move (stateTree), std::move (servicesToUse))
    , sensitivityLook (tree)
    , transparencyLook (tree)
{
    setName ("settingsSonarView");

    const auto swatches = getSwatches();
    // The array owns the looks and the buttons only refer to them. It has ten places, and
    // updateLocalisedTexts dereferences every one in the light and dark themes, so getSwatches
    // must return exactly ten buttons.
    for (size_t i = 0; i < swatches.size(); ++i)
    {
        swatchLooks[i] = std::make_unique<QuenorColorButtonLNF> (juce::Colour (swatchColours[i]));
        swatches[i]->setLookAndFeel (swatchLooks[i].get());
    }

    sensitivityLook.valueLabel = &mapSensitivityLevelLabel;
    transparencyLook.valueLabel = &mapTransparencyLevelLabel;
    for (auto* look : { &sensitivityLook, &transparencyLook })
        applyQuenorSettingsSliderThemeColours (*look, tree);
    mapSensitivitySlider.setLookAndFeel (&sensitivityLook);
    mapTransparencySlider.setLookAndFeel (&transparencyLook);
    for (auto* slider : { &mapSensitivitySlider, &mapTransparencySlider })
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    mapSectionLabel.setLookAndFeel (getQuenorTextLNFBold18 (tree));
    ribbonSectionLabel.setLookAndFeel (getQuenorTextLNFBold18 (tree));
    for (auto* label : { &mapSensitivityLabel, &mapTransparencyLabel, &mapSizeLabel, &ribbonLocationLabel,
                         &ribbonColorLabel, &ribbonShowLabel })
        label->setLookAndFeel (getQuenorTextLNFReg16 (tree));
    overlayWarningLabel.setLookAndFeel (getQuenorTextLNFReg14 (tree));
    doSonarToggle.setLookAndFeel (getQuenorSecondaryToggleSwitchRightLNF (tree));
    ribbonShowButton.setLookAndFeel (getQuenorSecondaryToggleSwitchRightLNF (tree));
    for (auto* b : getSizeButtons())
        b->setLookAndFeel (getQuenorRadioButtonLNF (tree));
    for (auto* b : getLocationButtons())
        b->setLookAndFeel (getQuenorRadioButtonLNF (tree));
    for (auto* label : { &mapSectionLabel, &mapSensitivityLabel, &mapTransparencyLabel, &ribbonSectionLabel,
                         &ribbonLocationLabel, &ribbonColorLabel })
        label->setJustificationType (juce::Justification::centredLeft);

    // The figures are drawn in the sliders' bubbles: the labels are not placed.
    mapSensitivityLevelLabel.setVisible (false);
    mapTransparencyLevelLabel.setVisible (false);

    styleQuenorSettingsFrame (*this, settingsSonarView);
    // Runs a first layout ahead of setSize, possibly while the page still has no size; the clamps
    // to zero in resized allow for that.
    updateLocalisedTexts();
    setSize (620, 617);
}

// The looks held as members here are destroyed before the inherited controls, since a derived
// class's members go ahead of its base. Any control given a look in the constructor must therefore
// be detached here as well.
QuenorSettingsSonarView::~QuenorSettingsSonarView()
{
    for (auto* swatch : getSwatches())
        swatch->setLookAndFeel (nullptr);
    mapSensitivitySlider.setLookAndFeel (nullptr);
    mapTransparencySlider.setLookAndFeel (nullptr);
    for (auto* c : std::initializer_list<juce::Component*> { &mapSectionLabel, &ribbonSectionLabel,
                                                             &mapSensitivityLabel, &mapTransparencyLabel, &mapSizeLabel,
                                                             &ribbonLocationLabel, &ribbonColorLabel, &ribbonShowLabel,
                                                             &overlayWarningLabel, &doSonarToggle, &ribbonShowButton })
        c->setLookAndFeel (nullptr);
    for (auto* b : getSizeButtons())
        b->setLookAndFeel (nullptr);
    for (auto* b : getLocationButtons())
        b->setLookAndFeel (nullptr);
}

void QuenorSettingsSonarView::updateLocalisedTexts()
{
    SettingsSonarView::updateLocalisedTexts();
    refreshQuenorSettingsFrameTexts (*this);

    for (auto* look : { &sensitivityLook, &transparencyLook })
        applyQuenorSettingsSliderThemeColours (*look, tree);

    if (currentUITheme == UIThemes::light || currentUITheme == UIThemes::dark)
        for (auto& look : swatchLooks)
            look->barColour = QuenorPalette::accent;

    resized();
    repaint();
}

// JUCE calls this on hiding as well as on showing. Refreshing on both means a language or theme
// changed while the page was hidden is taken up once it appears.
void QuenorSettingsSonarView::visibilityChanged()
{
    updateLocalisedTexts();
    SettingsSonarViewCon::visibilityChanged();
}

void QuenorSettingsSonarView::paint (juce::Graphics& g)
{
    paintSettingsPage (*this, g);
}

void QuenorSettingsSonarView::resized()
{
    layoutQuenorSettingsFrame (*this);

    const auto w = getWidth(), h = getHeight();
    const auto titleBar = juce::jmin (h, 40);
    const auto top = titleBar + juce::jmin (h - titleBar, 80);

    // The column's slots; several are placeholders laid out again below.
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // With maxWidth the item has no width of its own and stretches across the column up to that
    // limit; otherwise its width is fixed. Margins run top, right, bottom, left.
    const auto add =
        [&column] (juce::Component& c, float width, float height, juce::FlexItem::Margin margin, bool maxWidth = false)
    {
        auto item = Item (c).withHeight (height).withMargin (margin);
        column.items.add (maxWidth ? item.withMaxWidth (width) : item.withWidth (width));
    };
    // At full size the column starts at 120 and has 497 of height; these slots with their margins
    // use 489. Beyond that, flex items shrink by default, so a further row would squeeze the
    // others instead of running off the page.
    add (mapSectionLabel, 335, 24, { 0, 0, 0, 2 });
    add (overlayWarningLabel, 335, 46, { 0, 0, 0, 2 });
    add (mapSensitivityLabel, 335, 70, {});
    add (mapTransparencyLabel, 335, 76, {});
    add (mapSizeLabel, 335, 24, { 0, 0, 8, 2 });
    add (widnowSizeSmallButton, 376, 27, { 0, 0, 8, 2 }, true);
    add (ribbonShowButton, 335, 22, { 8, 0, 8, 2 });
    add (ribbonLocationLabel, 335, 24, { 0, 0, 8, 2 });
    add (ribbonTopButton, 470, 27, { 0, 0, 15, 2 }, true);
    add (ribbonColorLabel, 335, 24, { 0, 0, 8, 2 });
    add (ribbonWhiteButton, 300, 27, { 0, 0, 8, 2 });
    add (ribbonShowLabel, 335, 27, { 0, 0, 0, 4 });
    column.performLayout (juce::Rectangle<int> (240, top, juce::jmax (0, w - 205), juce::jmax (0, h - top)));

    // The Sonar header row: the section's name and its switch.
    {
        juce::FlexBox row;
        row.items.add (Item (mapSectionLabel).withWidth (120.0f).withHeight (22.0f));
        row.items.add (Item (doSonarToggle).withWidth (50.0f).withHeight (22.0f));
        row.performLayout (mapSectionLabel.getBounds());
    }

    layoutSliderBlock (mapSensitivityLabel, mapSensitivitySlider, mapSensitivityLabel.getBounds(), 0.0f);
    // The slot moves up by 8 and the label is pushed down by the same 8. The label thus still
    // starts at the original top, while the block ends 8 above the original bottom.
    layoutSliderBlock (mapTransparencyLabel, mapTransparencySlider, mapTransparencyLabel.getBounds().translated (0, -8),
                       8.0f);
    layoutButtonRow ({ &widnowSizeSmallButton, &widnowSizeMediumButton, &widnowSizeLargeButton },
                     widnowSizeSmallButton.getBounds());

    {
        juce::FlexBox row;
        row.items.add (Item (ribbonSectionLabel).withWidth (90.0f).withHeight (22.0f));
        row.items.add (Item (ribbonShowButton).withWidth (50.0f).withHeight (22.0f));
        row.performLayout (ribbonShowButton.getBounds());
    }

    layoutButtonRow ({ &ribbonTopButton, &ribbonBottomButton, &ribbonLeftButton, &ribbonRightButton },
                     ribbonTopButton.getBounds());

    {
        // Ten swatches 30 wide, each with a left margin of 8, ask for 380 in a slot of 300. Flex
        // items shrink by default, so each gives up 8 and ends 22 wide.
        juce::FlexBox row;
        for (auto* swatch : getSwatches())
            row.items.add (Item (*swatch).withWidth (30.0f).withHeight (23.8f).withFlex (1.0f).withMargin (
                { 0.0f, 0.0f, 0.0f, 8.0f }));
        row.performLayout (ribbonWhiteButton.getBounds());
    }
}

} // namespace ambiro
