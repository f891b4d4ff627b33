/*
 * Lays out the General page and carries a change of theme to the looks. When UITheme changes,
 * valueTreePropertyChanged runs the base handler, then applyTheme copies the value into the shared
 * currentUITheme and re-themes the looks and this page's frame. Texts drive the layout:
 * updateLocalisedTexts sets them and calls resized, which measures the shortcut labels, lays out
 * one column and then splits some of its slots into rows. The key labels act as slots for the
 * shortcut rows and lose their text once those are placed.
 */
#include "ui/settings/QuenorSettingsGeneralView.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "ui/settings/QuenorSettingsFrame.h"
#include "ui/toolkit/AlertLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/TextLNF.h"
#include "ui/toolkit/TitlebarButtonLooks.h"
#include "ui/toolkit/ToggleSwitchLooks.h"
#include "ui/toolkit/ViewStyling.h"

namespace ambiro
{
namespace Keys = StateKeys;

namespace
{
int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

// Asks the look for the font, since the look draws the label and may not use the label's own font.
int labelTextWidth (juce::Label& label)
{
    return textWidth (label.getLookAndFeel().getLabelFont (label), label.getText());
}

int buttonTextWidth (juce::TextButton& button, int height)
{
    return textWidth (button.getLookAndFeel().getTextButtonFont (button, height), button.getButtonText());
}
} // namespace

QuenorSettingsGeneralView::QuenorSettingsGeneralView (juce::ValueTree stateTree, Services servicesToUse)
    : QuenorSettingsPage (std::move (stateTree), std::move (servicesToUse))
{
    setName ("settingsGeneralView");
    styleQuenorSettingsFrame (*this, settingsGeneralView);

    for (auto* toggle : { &activateButton, &startupButton, &closeOnXButton, &darkmodeButton })
        toggle->setLookAndFeel (getQuenorPrimaryToggleSwitchRightLNF (tree));

    for (auto* label : { &gameModeShortcutLabel, &sonarShortcutLabel })
    {
        // No border, so a label exactly as wide as its measured text has room for it.
        label->setBorderSize (juce::BorderSize<int> (0));
        label->setLookAndFeel (getQuenorTextLNFReg14grey (tree));
    }
    for (auto* label : { &gameModeShortcutKeysLabel, &sonarShortcutKeysLabel })
    {
        label->setBorderSize (juce::BorderSize<int> (0));
        label->setLookAndFeel (getQuenorTextLNFReg14blue (tree));
    }

    for (auto* button :
         { &editSonarKeMappingsButton, &editGameplayKeyMappingsButton, &applyDefaultSettingsButton, &tutorialButton })
        button->setLookAndFeel (getQuenorSecondaryButtonLNF (tree));

    styleShortcutEditor (sonarKeyEditor);
    styleShortcutEditor (gameModeKeyEditor);

    // Placed nowhere in this skin: their texts and behaviour stay.
    for (auto* component : std::initializer_list<juce::Component*> {
             &activateShortcutLabel, &deactivateShortcutLabel, &activateShortcutKeysLabel, &deactivateShortcutKeysLabel,
             &languageLabel, &languageSelector })
        component->setVisible (false);

    // The theme comes first so that the text refresh, which also measures and lays out, already
    // works with the themed looks.
    applyTheme();
    updateLocalisedTexts();
    setSize (620, 617);
}

QuenorSettingsGeneralView::~QuenorSettingsGeneralView() = default;

void QuenorSettingsGeneralView::styleShortcutEditor (KeyMapAlertWindow& editor)
{
    editor.setLookAndFeel (getQuenorKeyMapAlertWindowLNF());
    editor.setBounds (0, 100, 477, 207);
    editor.closeWindowButton.setLookAndFeel (getQuenorCloseWindowButtonLNF());
    // Depends on the bounds just set: 477 - 36 puts the button at x 441, which leaves 9 on its
    // right, the same as above it.
    editor.closeWindowButton.setBounds (editor.getWidth() - 36, 9, 27, 27);
    editor.titleLabel.setBounds (0, 36, editor.getWidth(), 108);
    editor.titleLabel.setJustificationType (juce::Justification::centredTop);
    editor.titleLabel.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 27.0f, juce::Font::bold));
    editor.messageEditor.setBounds (18, 81, 434, 48);
    editor.messageEditor.setJustification (juce::Justification::centredBottom);
    editor.keyComboButton.setLookAndFeel (getQuenorTextEntryButtonLNF (tree));
    editor.saveButton.setLookAndFeel (getQuenorSecondaryButtonLNF (tree));
    editor.messageColour = juce::Colour (0xffafafaf);
    editor.accentColour = QuenorPalette::accent;
    editor.setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xffafafaf));
}

void QuenorSettingsGeneralView::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& key)
{
    SettingsGeneralViewCon::valueTreePropertyChanged (changed, key);

    if (key == Keys::UITheme)
    {
        applyTheme();
        repaint();
    }
}

void QuenorSettingsGeneralView::applyTheme()
{
    // A missing property counts as light. The shared value is written before the calls below, so
    // whatever they read from it is current.
    currentUITheme = (int) tree.getProperty (Keys::UITheme, UIThemes::light);
    applyQuenorTheme();
    applySettingsHeaderFonts (settingsLabel, headlineLabel);
    applyTitleBarLookAndFeels (tree, closeWindowButton, minimizeWindowButton, backButton);
}

void QuenorSettingsGeneralView::updateLocalisedTexts()
{
    SettingsGeneralView::updateLocalisedTexts();
    refreshQuenorSettingsFrameTexts (*this);

    // The refusal line is the editor's only localised text: a face that covers Japanese.
    const auto language = (int) tree.getProperty (Keys::UILanguage, UILanguages::english);
    for (auto* editor : { &sonarKeyEditor, &gameModeKeyEditor })
        editor->refusalLabel.setFont (getQuenorRegularFont (13.0f, language));
    // Row and button widths are measured from the texts, and a new text does not by itself lay out
    // the page again.
    resized();
    repaint();
}

void QuenorSettingsGeneralView::visibilityChanged()
{
    updateLocalisedTexts();
    SettingsGeneralViewCon::visibilityChanged();
}

void QuenorSettingsGeneralView::paint (juce::Graphics& g)
{
    paintSettingsPage (*this, g);
}

void QuenorSettingsGeneralView::resized()
{
    const auto content = layoutQuenorSettingsFrame (*this);

    // Both shortcut rows take their widths from the game-mode texts. These must be read before
    // layoutShortcutRow, which empties the key label; on a later pass without a text refresh wK is
    // 0, and the edit button still gets its width from changeWidthToFitText.
    const auto wG = labelTextWidth (gameModeShortcutLabel);
    const auto wK = labelTextWidth (gameModeShortcutKeysLabel);
    // Two left margins of 10 plus both texts, which is what the row asks for: wG 120 and wK 60
    // give 200.
    const auto rowWidth = (float) (2 * 10 + wG + wK);
    const auto halfSpacing = spacing / 2.0f;

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // JUCE margins run top, right, bottom, left, hence the swap of the last two arguments.
    const auto item = [] (juce::Component& c, float w, float h, float left, float bottom)
    {
        return juce::FlexItem (c)
            .withWidth (w)
            .withHeight (h)
            .withMargin ({ 0.0f, 0.0f, bottom, left })
            .withAlignSelf (juce::FlexItem::AlignSelf::stretch);
    };
    // With the content top at 130 the items start at y 130, 168, 211, 270, 324, 378 and 432. The
    // two key labels reserve space for the shortcut rows, and the last item reserves it for two
    // buttons.
    column.items.add (item (activateButton, 234.0f, 22.0f, 0.0f, halfSpacing));
    column.items.add (item (sonarShortcutKeysLabel, rowWidth, rowHeight, sideInset, halfSpacing));
    column.items.add (item (gameModeShortcutKeysLabel, rowWidth, rowHeight, sideInset, spacing));
    column.items.add (item (startupButton, 225.0f, 22.0f, 0.0f, spacing));
    column.items.add (item (closeOnXButton, 229.0f, 22.0f, 0.0f, spacing));
    column.items.add (item (darkmodeButton, 225.0f, 22.0f, 0.0f, spacing));
    column.items.add (item (applyDefaultSettingsButton, 262.0f, 34.0f, 15.0f, 0.0f));
    column.performLayout (juce::Rectangle<int> (230, content.getY(), juce::jmax (0, getWidth() - 205),
                                                juce::jmax (0, getHeight() - content.getY())));

    // The shifts line up the switches' right edges: by the widths asked for, 221 + 234, 226 + 229
    // and 230 + 225 all end at x 455.
    activateButton.setTopLeftPosition (activateButton.getX() - 9, activateButton.getY());
    closeOnXButton.setTopLeftPosition (closeOnXButton.getX() - 4, closeOnXButton.getY());

    layoutShortcutRow (sonarShortcutKeysLabel, editSonarKeMappingsButton, sonarShortcutLabel, wG, wK);
    layoutShortcutRow (gameModeShortcutKeysLabel, editGameplayKeyMappingsButton, gameModeShortcutLabel, wG, wK);

    juce::FlexBox bottom;
    bottom.flexDirection = juce::FlexBox::Direction::row;
    bottom.items.add (juce::FlexItem (applyDefaultSettingsButton)
                          .withWidth ((float) (buttonTextWidth (applyDefaultSettingsButton, 34) + 26))
                          .withHeight (34.0f)
                          .withMargin ({ 2.0f, 0.0f, 0.0f, 0.0f }));
    bottom.items.add (juce::FlexItem (tutorialButton)
                          .withWidth ((float) (buttonTextWidth (tutorialButton, 34) + 26))
                          .withHeight (34.0f)
                          .withMargin ({ 2.0f, 0.0f, 0.0f, 30.0f }));
    // Both buttons share the 262-wide slot, which is read before the default-settings button gets
    // its own bounds. Text widths of 100 and 70 take 126 + 30 + 96 = 252 of it.
    bottom.performLayout (applyDefaultSettingsButton.getBounds());

    // Centres an editor while it is visible; one of 477 x 207 on a 620 x 617 page goes to (72,
    // 205), as each half is rounded down before the subtraction.
    for (auto* editor : { &sonarKeyEditor, &gameModeKeyEditor })
        if (editor->isVisible())
            editor->setTopLeftPosition (getWidth() / 2 - editor->getWidth() / 2,
                                        getHeight() / 2 - editor->getHeight() / 2);
}

void QuenorSettingsGeneralView::layoutShortcutRow (juce::Label& slot, juce::TextButton& editButton,
                                                   juce::Label& nameLabel, int wG, int wK)
{
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.items.add (juce::FlexItem (editButton)
                       .withFlex (1.0f)
                       .withWidth ((float) wK)
                       .withHeight (rowHeight)
                       .withMargin ({ 0.0f, 0.0f, 0.0f, 10.0f }));
    row.items.add (
        juce::FlexItem (nameLabel).withFlex (1.0f).withWidth ((float) wG).withMargin ({ 0.0f, 0.0f, 0.0f, 10.0f }));
    row.performLayout (slot.getBounds());

    // The row now lies over the slot, so the slot's text is cleared to keep it from showing
    // underneath.
    slot.setText ({}, juce::dontSendNotification);
    // The button takes the width of its own text and the label then follows its new right edge.
    // From a slot at x 240 the button starts at 250, and a fitted width of 70 puts the label at
    // 250 + 70 + 9 = 329.
    editButton.changeWidthToFitText();
    nameLabel.setBounds (editButton.getRight() + labelGap, nameLabel.getY(), nameLabel.getWidth(),
                         nameLabel.getHeight());
}

} // namespace ambiro
