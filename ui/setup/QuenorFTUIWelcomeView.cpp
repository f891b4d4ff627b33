/*
 * Gives the welcome page its looks and stacks headline, tag line, e-mail entry, status and button
 * in one column. The cancel button takes the title bar slot that the PIN page gives to its back
 * button. Text updates set the wording and styles and then lay the page out, and they run on
 * construction and on each visibility change. The two entry error methods supply the outline
 * changes that the controller leaves abstract.
 */
#include "ui/setup/QuenorFTUIWelcomeView.h"

#include "core/Localisation.h"
#include "ui/setup/SetupPageFrame.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/TextLNF.h"

namespace ambiro
{

QuenorFTUIWelcomeView::QuenorFTUIWelcomeView (juce::ValueTree stateTree, SetupServices setupServices)
    : QuenorSetupEntryPage (std::move (stateTree), std::move (setupServices))
{
    setName ("view9");
    styleSetupTitleBar (closeWindowButton, minimizeWindowButton, cancelButton, tree);

    styleQuenorCentredEntryEditor (infoTextEditor, tree);
    // The headline is kept to a single line.
    infoTextEditor.setMultiLine (false);

    tagLabel.setBorderSize ({});
    tagLabel.setJustificationType (juce::Justification::centred);
    tagLabel.setLookAndFeel (getQuenorTextLNFTagLine (tree));

    usernameLabel.setBorderSize ({});
    usernameLabel.setLookAndFeel (getQuenorTextLNFReg20 (tree));
    usernameLabel.setJustificationType (juce::Justification::centred);

    usernameTextEditor.setLookAndFeel (getQuenorTextEditorLNF (tree));
    styleQuenorSearchEditor (usernameTextEditor, entrySizeArgument, tree);

    styleSetupStatusLine (statusTextEditor, tree);

    loginButton.setLookAndFeel (getQuenorPrimaryButtonFTUILNF (tree));

    updateLocalisedTexts();
    setSize (620, 617);
}

QuenorFTUIWelcomeView::~QuenorFTUIWelcomeView()
{
    // infoTextEditor is absent because the constructor assigns it no look directly; the components
    // listed are those styled with one here or through the title bar and status helpers.
    for (auto* component : std::initializer_list<juce::Component*> {
             &closeWindowButton, &minimizeWindowButton, &cancelButton, &tagLabel, &usernameLabel, &usernameTextEditor,
             &statusTextEditor, &loginButton })
        component->setLookAndFeel (nullptr);
}

void QuenorFTUIWelcomeView::visibilityChanged()
{
    // The texts are refreshed before the controller reacts, so whatever it then puts on the page
    // is not overwritten. The PIN page uses the opposite order.
    updateLocalisedTexts();
    FTUIWelcomeViewCon::visibilityChanged();
}

void QuenorFTUIWelcomeView::updateLocalisedTexts()
{
    FTUIWelcomeView::updateLocalisedTexts();
    // The tag line is set after the base call so that the upper-case form is the one that stays.
    tagLabel.setText (toUpperCaseWithAccents (localise ("FW_TAG_LABEL")), juce::dontSendNotification);

    // The style comes before the text because an editor gives inserted text its current font.
    styleQuenorHeadlineEditor26 (infoTextEditor, tree);
    infoTextEditor.setText (localise ("FW_INFO_TEXT_EDITOR"), false);
    restyleSetupEntryAndStatus (usernameTextEditor, statusTextEditor, entrySizeArgument, tree);

    resized();
    repaint();
}

void QuenorFTUIWelcomeView::resized()
{
    ViewBase::resized();
    const auto w = getWidth(), h = getHeight();

    placeSetupTitleBar (closeWindowButton, minimizeWindowButton, cancelButton, w);

    auto box = makeSetupColumn();
    box.items.add (juce::FlexItem (infoTextEditor).withWidth (550).withMinHeight (36));
    box.items.add (juce::FlexItem (tagLabel).withWidth (550).withMinHeight (48).withMargin ({ 0, 0, 18, 0 }));
    box.items.add (juce::FlexItem (usernameLabel).withWidth (550).withMinHeight (24).withMargin ({ 0, 0, 18, 0 }));
    box.items.add (juce::FlexItem (usernameTextEditor).withWidth (348).withHeight (32));
    box.items.add (juce::FlexItem (statusTextEditor).withWidth (550).withHeight (59).withMargin ({ 5, 0, 15, 0 }));
    box.items.add (juce::FlexItem (loginButton).withWidth (116).withHeight (36));

    // The start is the smaller of h and 222, so a very low page yields an empty column instead of
    // one below its edge. At full height the items above the button take 255 pixels with their
    // margins; packed from the top, they put it at 477. The PIN page's Next button works out the
    // same, 219 + 258, so changing a height here shifts one against the other.
    const auto top = 37 + juce::jmin (h - 37, 185);
    box.performLayout (juce::Rectangle<int> (0, top, w, juce::jmax (0, h - top)));
}

void QuenorFTUIWelcomeView::clearEntryError()
{
    // The outline colours are set on the entry, and the whole page is then repainted to show them.
    applyQuenorTextEditorOutlineColours (usernameTextEditor, tree);
    repaint();
}

void QuenorFTUIWelcomeView::showEntryError()
{
    showSetupEntryError (usernameTextEditor);
    repaint();
}

} // namespace ambiro
