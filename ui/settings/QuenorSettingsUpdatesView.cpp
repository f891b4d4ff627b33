/*
 * Styles the inherited update controls and stacks them from the bottom of the page upwards. The
 * constructor attaches the looks, then updateLocalisedTexts fills in the texts and applies fonts
 * and colours, and setSize brings the final layout. A later text refresh repeats the styling, as
 * it has to reach text that is already in the editors. The information text gets whatever height
 * the fixed strips below it leave.
 */
#include "ui/settings/QuenorSettingsUpdatesView.h"

#include "core/Localisation.h"
#include "core/Version.h"
#include "core/ViewId.h"
#include "ui/settings/QuenorSettingsFrame.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/ViewStyling.h"

namespace ambiro
{

QuenorSettingsUpdatesView::QuenorSettingsUpdatesView (juce::ValueTree treeToUse, Services servicesToUse)
    : SettingsUpdatesViewCon (std::move (treeToUse), std::move (servicesToUse))
{
    styleQuenorSettingsFrame (*this, settingsUpdatesView);

    for (auto* editor : { &infoTextEditor, &statusTextEditor })
    {
        editor->setLookAndFeel (getQuenorTextEditorLNF (tree));
        styleQuenorCentredWhiteEditor (*editor);
    }

    updateSoftwareButton.setLookAndFeel (getQuenorPrimaryButtonSettingsLNF (tree));
    updateProfileButton.setLookAndFeel (getQuenorPrimaryButtonSettingsLNF (tree));
    softwareVersionLabel.setJustificationType (juce::Justification::centred);
    softwareVersionLabel.setFont (getQuenorRegularFont (18.0f, 1));
    softwareVersionLabel.setColour (juce::Label::textColourId, juce::Colour (0xffafafaf));

    updateLocalisedTexts();
    setSize (620, 617);
}

// Detaches the looks the constructor attached itself; a control given one there needs an entry in
// this list too.
QuenorSettingsUpdatesView::~QuenorSettingsUpdatesView()
{
    for (juce::Component* c : std::initializer_list<juce::Component*> { &infoTextEditor, &statusTextEditor,
                                                                        &updateSoftwareButton, &updateProfileButton })
        c->setLookAndFeel (nullptr);
}

void QuenorSettingsUpdatesView::updateLocalisedTexts()
{
    SettingsUpdatesViewCon::updateLocalisedTexts();
    refreshQuenorSettingsFrameTexts (*this);
    applyQuenorPanelColours (downloadProgressBar);

    styleQuenorInfoEditor16 (infoTextEditor, tree);
    // JUCE editors use a new font or colour only for text inserted afterwards, so the text the
    // base class has put in is restyled here. This must therefore follow the base call.
    infoTextEditor.applyFontToAllText (infoTextEditor.getFont());
    infoTextEditor.applyColourToAllText (infoTextEditor.findColour (juce::TextEditor::textColourId));
    infoTextEditor.setJustification (juce::Justification::topLeft);
    styleQuenorCentredWhiteEditor (statusTextEditor);
    statusTextEditor.applyFontToAllText (statusTextEditor.getFont());
    softwareVersionLabel.setText (localise ("SUS_STR_VERSION") + " " + getApplicationVersionText(),
                                  juce::dontSendNotification);
    resized();
    repaint();
}

juce::Rectangle<int> QuenorSettingsUpdatesView::getPreferredBounds() const
{
    return { 620, 617 };
}

void QuenorSettingsUpdatesView::paint (juce::Graphics& g)
{
    paintSettingsPage (*this, g);
}

void QuenorSettingsUpdatesView::resized()
{
    const auto content = layoutQuenorSettingsFrame (*this);
    const auto w = getWidth(), h = getHeight();
    const auto x0 = juce::jmin (w, 205) + 5;
    const auto y0 = content.getY() + 2;
    const auto a = juce::jmax (w - juce::jmin (w, 205) - 10, 0);
    // Strips are cut from the bottom, so on a low page the version and buttons get their height
    // first and the information text shrinks. At 620 x 617 the area ends at 615: version from 565,
    // buttons from 529, progress band from 489, status from 429.
    auto area = juce::Rectangle<int> (x0, y0, a, juce::jmax (h - content.getY() - 4, 0));

    softwareVersionLabel.setBounds (area.removeFromBottom (juce::jmin (area.getHeight(), 50)));

    auto buttons = area.removeFromBottom (juce::jmin (area.getHeight(), 36));
    // At full width the strip runs from 210 to 615, so both buttons are 134 wide: this one spans
    // 267 to 401, the other 424 to 558.
    updateSoftwareButton.setBounds (buttons.getX() + 57, buttons.getY(), juce::jmin (134, buttons.getWidth() / 2), buttons.getHeight());
    updateProfileButton.setBounds (buttons.getRight() - 57 - juce::jmin (134, buttons.getWidth() / 2), buttons.getY(),
                                   juce::jmin (134, buttons.getWidth() / 2), buttons.getHeight());

    auto band = area.removeFromBottom (juce::jmin (area.getHeight(), 40));
    downloadProgressBar.setBounds (band.getX() + 10, band.getY() + 15, juce::jmax (0, band.getWidth() - 20), 6);
    // Room for a pull's error of three lines.
    statusTextEditor.setBounds (area.removeFromBottom (juce::jmin (area.getHeight(), 60)));

    infoTextEditor.setBounds (243, y0 - 3, juce::jmax (0, a - 24), juce::jmax (0, area.getHeight() - 24));
}

} // namespace ambiro
