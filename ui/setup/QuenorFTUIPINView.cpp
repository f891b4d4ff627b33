/*
 * Gives the PIN page its looks and stacks its parts in one column below the title bar. The info
 * text mixes three styles, so it is built piece by piece from the localised sentence and the
 * address held in the state tree. Text updates rebuild it and finish with a layout, and the layout
 * may rebuild it again depending on a state flag. For that reason resized must not call
 * updateLocalisedTexts, which would recurse.
 */
#include "ui/setup/QuenorFTUIPINView.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "ui/setup/SetupPageFrame.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/TextLNF.h"
#include "ui/toolkit/ViewStyling.h"

namespace ambiro
{

QuenorFTUIPINView::QuenorFTUIPINView (juce::ValueTree stateTree, SetupServices setupServices)
    : QuenorSetupEntryPage (std::move (stateTree), std::move (setupServices))
{
    setName ("view10");
    styleSetupTitleBar (closeWindowButton, minimizeWindowButton, backButton, tree);

    headlineLabel.setJustificationType (juce::Justification::centredBottom);
    headlineLabel.setLookAndFeel (getQuenorTextLNFMed26 (tree));

    infoTextEditor.setLookAndFeel (getQuenorTextEditorLNF (tree));
    infoTextEditor.setMultiLine (true);
    infoTextEditor.setJustification (juce::Justification::centred);
    styleQuenorCentredEntryEditor (infoTextEditor, tree);

    resendButton.setLookAndFeel (getQuenorPrimaryLinkButtonLNF (tree));

    styleSetupStatusLine (statusTextEditor, tree);

    pinTextEditor.setLookAndFeel (getQuenorTextEditorLNF (tree));
    styleQuenorSearchEditor (pinTextEditor, entrySizeArgument, tree);
    applyQuenorTextEditorOutlineColours (pinTextEditor, tree);

    nextButton.setLookAndFeel (getQuenorPrimaryButtonFTUILNF (tree));
    applyQuenorPanelColours (downloadProgressBar);
    // The bar receives colours but no look, which is why the destructor's list does not include
    // it.
    downloadProgressBar.setVisible (true);

    updateLocalisedTexts();
    setSize (620, 617);
}

QuenorFTUIPINView::~QuenorFTUIPINView()
{
    // The timer is stopped first, so no further tick arrives while the page is being taken apart.
    stopTimer();

    for (auto* component : std::initializer_list<juce::Component*> { &closeWindowButton, &minimizeWindowButton,
                                                                      &backButton, &headlineLabel, &infoTextEditor,
                                                                      &resendButton, &statusTextEditor,
                                                                      &pinTextEditor, &nextButton })
        component->setLookAndFeel (nullptr);
}

void QuenorFTUIPINView::visibilityChanged()
{
    // The controller reacts first, and the texts are then refreshed whether the page was shown or
    // hidden. The address in the info text is thereby read anew from the tree.
    FTUIPINViewCon::visibilityChanged();
    updateLocalisedTexts();
}

void QuenorFTUIPINView::updateLocalisedTexts()
{
    FTUIPINView::updateLocalisedTexts();
    restyleSetupEntryAndStatus (pinTextEditor, statusTextEditor, entrySizeArgument, tree);
    pinTextEditor.setText (pinTextEditor.getText(), false);
    applyQuenorPanelColours (downloadProgressBar);
    // This call is needed even though resized can compose the text too, because resized does so
    // only when StartingFromWelcome is false.
    composePinInfoText();
    resized();
    repaint();
}

void QuenorFTUIPINView::composePinInfoText()
{
    // Text takes the style in force when it is inserted, so each style call must come directly
    // before its own piece. Clearing first keeps repeated calls from appending a second copy. The
    // small style on the two line breaks sets the height of the gap between sentence and address.
    infoTextEditor.clear();
    styleQuenorInfoEditor20 (infoTextEditor, tree);
    infoTextEditor.insertTextAtCaret (localise ("FP_STR_INFO_EMAIL"));
    styleQuenorInfoEditor9 (infoTextEditor, tree);
    infoTextEditor.insertTextAtCaret ("\n\n");
    styleQuenorHeadlineEditorBold16 (infoTextEditor, tree);
    infoTextEditor.insertTextAtCaret (tree[StateKeys::TEMP_FTUIusername].toString());
}

void QuenorFTUIPINView::resized()
{
    // A missing property counts as true, so the text is left alone unless the flag has been stored
    // as false.
    if (! (bool) tree.getProperty (StateKeys::StartingFromWelcome, true))
        composePinInfoText();

    ViewBase::resized();
    const auto w = getWidth(), h = getHeight();

    placeSetupTitleBar (closeWindowButton, minimizeWindowButton, backButton, w);

    auto box = makeSetupColumn();
    box.items.add (juce::FlexItem (headlineLabel).withWidth (550).withMinHeight (36));
    box.items.add (juce::FlexItem (infoTextEditor).withWidth (550).withMinHeight (58).withMargin ({ 23, 0, 18, 0 }));
    box.items.add (juce::FlexItem (pinTextEditor).withWidth (pinEntryWidth).withMinHeight (32).withMargin ({ 13, 0, 0, 0 }));
    box.items.add (juce::FlexItem (resendButton).withWidth (116).withMinHeight (24));
    box.items.add (juce::FlexItem (statusTextEditor).withWidth (550).withHeight (48).withMargin ({ 0, 0, 6, 0 }));
    box.items.add (juce::FlexItem (nextButton).withWidth (116).withHeight (36));
    box.items.add (juce::FlexItem (downloadProgressBar).withWidth (365).withHeight (6).withMargin ({ 12, 0, 0, 0 }));

    // This equals the smaller of h and 219. At h = 617 the column starts at 219 with 398 pixels,
    // of which the items and margins use 312. At h = 100 it starts at 100 with height 0, so the
    // rectangle does not begin below the page.
    const auto top = 37 + juce::jmin (h - 37, 182);
    box.performLayout (juce::Rectangle<int> (0, top, w, juce::jmax (0, h - top)));
}

void QuenorFTUIPINView::clearEntryError()
{
    // The constructor makes the same call, so this returns the outline to its initial colours.
    applyQuenorTextEditorOutlineColours (pinTextEditor, tree);
}

void QuenorFTUIPINView::showEntryError()
{
    showSetupEntryError (pinTextEditor);
}

} // namespace ambiro
