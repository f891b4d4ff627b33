/*
 * Styles the inherited user, image and profile controls and lays them out as rows whose number
 * depends on whether a generic HRTF is in use. updateLocalisedTexts is the single refresh path:
 * the base class writes its texts, they are adjusted here, the theme is applied, and the layout
 * runs last because its widths are measured from the final texts. The constructor and
 * layoutChanged both go through it.
 */
#include "ui/settings/QuenorSettingsUsersView.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "ui/settings/QuenorSettingsFrame.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/TextLNF.h"
#include "ui/toolkit/ViewStyling.h"

#include <cmath>

namespace ambiro
{
namespace
{
int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}
} // namespace

QuenorSettingsUsersView::QuenorSettingsUsersView (juce::ValueTree treeToUse, Services servicesToUse)
    : SettingsUsersViewCon (treeToUse, std::move (servicesToUse)), userLook (treeToUse), profileLook (treeToUse)
{
    styleQuenorSettingsFrame (*this, settingsUsersView);

    userLook.fontSize = 14.0f;
    profileLook.fontSize = 14.0f;
    currentUserSelector.setLookAndFeel (&userLook);
    currentImageSelector.setLookAndFeel (&profileLook);

    for (auto* button : { &addUserButton, &retakeButton, &profileButton })
        button->setLookAndFeel (getQuenorSecondaryButtonLNF (tree));

    // The border is removed because resized makes hrtfIdLabel and imagesLabel only 2 wider than
    // their text; a border would take that room from the text.
    for (auto* label : { &hrtfIdLabel, &hrtfIdInfoLabel, &imagesLabel })
    {
        label->setBorderSize ({});
        label->setLookAndFeel (getQuenorTextLNFReg14 (tree));
    }

    updateLocalisedTexts();
    setSize (620, 617);
}

QuenorSettingsUsersView::~QuenorSettingsUsersView()
{
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &currentUserSelector, &currentImageSelector, &addUserButton, &retakeButton, &profileButton, &hrtfIdLabel,
             &hrtfIdInfoLabel, &imagesLabel })
        c->setLookAndFeel (nullptr);
}

void QuenorSettingsUsersView::updateLocalisedTexts()
{
    SettingsUsersViewCon::updateLocalisedTexts();
    refreshQuenorSettingsFrameTexts (*this);

    hrtfIdLabel.setText (hrtfIdLabel.getText().removeCharacters (":"), juce::dontSendNotification);
    imagesLabel.setText (imagesLabel.getText().removeCharacters (":"), juce::dontSendNotification);
    // Shows at most the last six characters: a shorter value appears whole, and a missing property
    // gives an empty label.
    hrtfIdInfoLabel.setText (tree.getProperty (StateKeys::CurrentHRTF).toString().getLastCharacters (6),
                             juce::dontSendNotification);
    profileButton.setButtonText (localise ("SUS_PROFILE_BUTTON_QUENOR"));
    fillUsersPageColours (imagesMeter);

    // Read once so that both selectors get the same theme.
    const auto theme = currentUITheme.load();
    userLook.applyTheme (theme);
    profileLook.applyTheme (theme);

    resized();
    repaint();
}

juce::Rectangle<int> QuenorSettingsUsersView::getPreferredBounds() const
{
    return { 620, 617 };
}

// A full refresh instead of a mere resized, since the identifier's text is also derived from the
// state tree.
void QuenorSettingsUsersView::layoutChanged()
{
    updateLocalisedTexts();
}

void QuenorSettingsUsersView::paint (juce::Graphics& g)
{
    paintSettingsPage (*this, g);
}

void QuenorSettingsUsersView::resized()
{
    const auto content = layoutQuenorSettingsFrame (*this);
    headlineLabel.setTopLeftPosition (headlineLabel.getX(), settingsLabel.getY() + 4);

    const auto generic = static_cast<bool> (tree.getProperty (StateKeys::UsingGenericHRTF, false));
    const auto top = content.getY();

    // The user selector is as wide as its text and arrow, within the column.
    const auto shown = currentUserSelector.getText().isNotEmpty() ? currentUserSelector.getText()
                                                                   : currentUserSelector.getTextWhenNothingSelected();
    // The arrow term truncates 8.8 to 8, so the width is the text plus 36, limited to 203. A text
    // of 100 gives 136; one of 180 gives 203.
    const auto userWidth = juce::jmin (textWidth (userLook.getComboBoxFont (currentUserSelector), shown)
                                           + (int) (22.0f / 2.5f) + 15 + 13,
                                       219 - 2 * 8);

    int y = top;
    currentUserSelector.setBounds (240 - 4, y + 5, userWidth, 22);
    y += 22 + 32;

    // In generic mode the image selector and the images row are left out and later rows move up.
    // The profile button then sits at top + 100, otherwise at top + 200. The bounds of the skipped
    // controls are not touched here.
    if (! generic)
    {
        currentImageSelector.setBounds (240 - 4, y + 5, 180, 22);
        y += 22 + 32;
    }

    const auto labelFont = hrtfIdLabel.getLookAndFeel().getLabelFont (hrtfIdLabel);
    const auto idWidth = textWidth (labelFont, hrtfIdLabel.getText()) + 2;
    hrtfIdLabel.setBounds (248, y, idWidth, 22);
    // Label and value share a row of 335: with idWidth 60 the value starts at 316 and is 267 wide.
    hrtfIdInfoLabel.setBounds (248 + idWidth + 8, y, juce::jmax (0, 335 - idWidth - 8), 22);
    y += 22 + 24;

    if (! generic)
    {
        const auto imagesWidth = textWidth (imagesLabel.getLookAndFeel().getLabelFont (imagesLabel), imagesLabel.getText()) + 2;
        imagesLabel.setBounds (248, y, imagesWidth, 22);
        imagesMeter.setBounds (248 + imagesWidth + 8, y + 6, juce::jmax (0, 335 - imagesWidth - 8), 12);
        y += 22 + 24;
    }

    profileButton.setBounds (245, y, 116, 34);
    addUserButton.setBounds (450, 127, 116, 34);
    retakeButton.setBounds (450, 180, 116, 34);
    // Empty bounds keep these two inherited controls from taking any room on the page.
    imagesInfoLabel.setBounds ({});
    hrtfIdButton.setBounds ({});
}

} // namespace ambiro
