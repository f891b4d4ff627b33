/*
 * Skins the ear-photo page and ties its scan cycle to visibility: showing the page starts the
 * cycle and hiding it stops it. Becoming visible or hidden resets the texts to their standard
 * wording, while a text update in between keeps the wording of work in progress. Both paths then
 * restyle the editors and lay out again. The layout cuts the page from top to bottom into bands
 * for texts, pictures and buttons, and places the status block separately from the bottom edge.
 */
#include "ui/setup/QuenorFTUIQRView.h"

#include "ui/setup/SetupPageFrame.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/HelpSubmitImageButtonLNF.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/TextLNF.h"
#include "ui/toolkit/TitlebarButtonLooks.h"
#include "ui/toolkit/ViewStyling.h"

namespace ambiro
{

QuenorFTUIQRView::QuenorFTUIQRView (juce::ValueTree stateTree, SetupServices setupServices)
    : FTUIQRViewCon (std::move (stateTree), std::move (setupServices))
{
    setName ("view11");
    closeWindowButton.setLookAndFeel (getQuenorCloseWindowButtonLNF());
    minimizeWindowButton.setLookAndFeel (getQuenorMinimizeWindowButtonLNF());
    backButton.setLookAndFeel (getQuenorBackButtonLNF (tree));
    headlineLabel.setLookAndFeel (getQuenorTextLNFMed26 (tree));
    headlineLabel.setJustificationType (juce::Justification::centredBottom);

    for (auto* editor : { &infoTextEditor, &infoTextEditor2 })
    {
        editor->setLookAndFeel (getQuenorTextEditorLNF (tree));
        editor->setMultiLine (true, true);
        editor->setJustification (juce::Justification::centred);
    }

    doneButton.setLookAndFeel (getQuenorPrimaryButtonFTUILNF (tree));
    useGenericButton.setLookAndFeel (getQuenorPrimaryLinkButtonLNF (tree));
    submitEarInfoButton.setLookAndFeel (getHelpSubmitImageButtonLNF());
    statusTextEditor.setLookAndFeel (getQuenorTextEditorLNF (tree));

    // Styles are applied without loading any texts here; visibilityChanged and
    // updateLocalisedTexts do that.
    applyStyles();
    setSize (620, 617);
}

QuenorFTUIQRView::~QuenorFTUIQRView()
{
    // The timer and the animation go first, so neither is active while the remaining components
    // lose their looks.
    stopTimer();
    gifComponent.reset();

    for (auto* component : std::initializer_list<juce::Component*> {
             &closeWindowButton, &minimizeWindowButton, &backButton, &headlineLabel, &infoTextEditor, &infoTextEditor2,
             &doneButton, &useGenericButton, &submitEarInfoButton, &statusTextEditor })
        component->setLookAndFeel (nullptr);
}

void QuenorFTUIQRView::applyStyles()
{
    for (auto* editor : { &infoTextEditor, &infoTextEditor2 })
    {
        // The content is read before styling and set afterwards, so the editor ends with the same
        // text whatever the style calls do to it. Passing false suppresses the change message,
        // since nothing was typed.
        const auto text = editor->getText();
        styleQuenorCentredEntryEditor (*editor, tree);
        styleQuenorInfoEditor20 (*editor, tree);
        editor->setText (text, false);
    }

    const auto status = statusTextEditor.getText();
    styleQuenorCentredAccentEditor (statusTextEditor, tree);
    styleQuenorInfoEditor14 (statusTextEditor, tree);
    statusTextEditor.setText (status, false);
    applyQuenorPanelColours (downloadProgressBar);
}

void QuenorFTUIQRView::visibilityChanged()
{
    // The base version is called on purpose: this class's override could carry the old in-progress
    // texts into a page that is being shown afresh.
    FTUIQRView::updateLocalisedTexts();
    applyStyles();
    resized();
    repaint();

    if (isVisible())
        startScanCycle();
    else
        stopScanCycle();
}

void QuenorFTUIQRView::updateLocalisedTexts()
{
    // The in-progress texts stay while a photo or the generic set is being fetched.
    const auto headline = headlineLabel.getText();
    const auto info = infoTextEditor.getText(), info2 = infoTextEditor2.getText();
    // Work counts as in progress when Done is hidden and the status line has text. With Done
    // hidden but an empty status, the freshly localised texts are kept. All of this must be read
    // before the base call below, which can replace the texts.
    const bool inProgress = ! doneButton.isVisible() && ! statusTextEditor.getText().isEmpty();
    FTUIQRView::updateLocalisedTexts();

    if (inProgress)
    {
        headlineLabel.setText (headline, juce::dontSendNotification);
        infoTextEditor.setText (info, false);
        infoTextEditor2.setText (info2, false);
    }

    applyStyles();
    resized();
    repaint();
}

juce::Rectangle<int> QuenorFTUIQRView::getPreferredBounds() const
{
    return getSetupPageBounds();
}

void QuenorFTUIQRView::paint (juce::Graphics& g)
{
    paintSetupPage (g, getLocalBounds());
}

void QuenorFTUIQRView::resized()
{
    ViewBase::resized();
    const auto w = getWidth(), h = getHeight();

    closeWindowButton.setBounds (w - 36, 12, 20, 25);
    minimizeWindowButton.setBounds (w - 72, 12, 20, 25);
    backButton.setBounds (39, 12, 116, 36);

    const auto makeBox = [] (juce::FlexBox::Direction direction)
    {
        juce::FlexBox box;
        box.flexDirection = direction;
        box.alignItems = juce::FlexBox::AlignItems::center;
        return box;
    };

    // At full size this area runs from 219 to 617, 398 pixels high. Each removeFromTop below takes
    // its band and leaves the rest, so the order of the blocks is their order on the page.
    // Requests are capped at the remaining height, so on a short page the later bands shrink
    // towards zero.
    auto area = juce::Rectangle<float> (0.0f, 219.0f, (float) w, (float) juce::jmax (0, h - 219));

    auto texts = makeBox (juce::FlexBox::Direction::column);
    texts.items.add (juce::FlexItem (headlineLabel).withWidth (550).withMinHeight (36));
    texts.items.add (juce::FlexItem (infoTextEditor).withWidth (textColumnWidth).withMinHeight (26).withMargin ({ 23, 0, 0, 0 }));
    texts.items.add (juce::FlexItem (infoTextEditor2).withWidth (textColumnWidth).withMinHeight (26).withMargin ({ 0, 0, 22, 0 }));
    // The items need 36 + 49 + 48 = 133 of the 135 pixels, margins included.
    texts.performLayout (area.removeFromTop (juce::jmin (135.0f, area.getHeight())));

    // The row is kept in its own variable because the animation is aligned to it at the end, when
    // area has moved on. At full size it spans 354 to 494.
    const auto pictureRow = area.removeFromTop (juce::jmin (140.0f, area.getHeight()));
    auto pictures = makeBox (juce::FlexBox::Direction::row);
    // Margins are top, right, bottom, left. The row is 120 + 140 + 20 + 220 = 500 wide, which
    // leaves 120 on the right of a 620 page, so the pair looks centred.
    pictures.items.add (juce::FlexItem (qrImageComponent).withMinWidth (140).withMinHeight (140).withMargin ({ 0, 20, 0, 120 }));
    pictures.items.add (juce::FlexItem (submitEarInfoButton).withWidth (220).withHeight (140));
    pictures.performLayout (pictureRow);

    area.removeFromTop (juce::jmin (30.0f, area.getHeight()));

    auto buttons = makeBox (juce::FlexBox::Direction::column);
    // The link is made as wide as its text, so its clickable area does not extend beyond the
    // words. The measuring height of 36 matches the item's height.
    const auto genericWidth = getQuenorPrimaryLinkButtonLNF (tree)
                                  ->getTextButtonFont (useGenericButton, 36)
                                  .getStringWidthFloat (useGenericButton.getButtonText());
    buttons.items.add (juce::FlexItem (doneButton).withMinWidth (116).withMinHeight (36).withMargin ({ 0, 0, 10, 0 }));
    buttons.items.add (juce::FlexItem (useGenericButton).withWidth (std::ceil (genericWidth)).withHeight (36));
    // At full size 93 pixels are left, less than the 150 asked for, and the two buttons need 36 +
    // 10 + 36 = 82.
    buttons.performLayout (area.removeFromTop (juce::jmin (150.0f, area.getHeight())));

    auto status = makeBox (juce::FlexBox::Direction::column);
    status.items.add (juce::FlexItem (statusTextEditor).withWidth (550).withHeight (59).withMargin ({ 0, 0, 5, 0 }));
    status.items.add (juce::FlexItem (downloadProgressBar).withWidth (365).withHeight (6));
    // The block hangs from the bottom edge, not from what is left of area. At h = 617 it starts at
    // 397, so it shares space with the picture row and the buttons.
    status.performLayout (juce::Rectangle<float> (0.0f, (float) (h - 220), (float) w, 220.0f));

    // The animation exists only part of the time, so the pointer is tested before it is placed.
    if (gifComponent != nullptr)
        gifComponent->setBounds (125, pictureRow.toNearestInt().getY(), 550, 140);
}

} // namespace ambiro
