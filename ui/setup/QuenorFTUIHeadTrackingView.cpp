/*
 * Skins and arranges the camera step of the setup around a centre line at x = 310, half the page
 * width. Text updates restyle the editors and the selector, pick the info line's style from the
 * display state, and then lay the page out again, because several positions depend on measured
 * text. The info line and its link occupy the same region as the camera preview. Looks must be
 * assigned before the first text update, since the measurements use their fonts.
 */
#include "ui/setup/QuenorFTUIHeadTrackingView.h"

#include "core/StateKeys.h"
#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/LinkButtonLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorCameraInfoLine.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/TitlebarButtonLooks.h"

namespace ambiro
{
namespace
{
constexpr int infoTop = 212;
constexpr int selectorTop = 272;
const juce::Rectangle<int> previewArea { 188, 302, 245, 184 };
const juce::Rectangle<int> infoLineArea { 165, 377, 290, 60 };
// This frame lies 10 pixels outside infoLineArea on the left, top and right. It reaches down to
// 472, which leaves room for the link below the text.
const juce::Rectangle<float> infoOutlineArea { 155.0f, 367.0f, 310.0f, 105.0f };

int textWidth (const juce::Font& font, const juce::String& text)
{
    // Rounding up keeps a fractional width from being cut: 80.2 becomes 81.
    return (int) std::ceil (font.getStringWidthFloat (text));
}

int buttonTextWidth (juce::TextButton& button, int height)
{
    // The font comes from the look currently set on the button, so the result is right only after
    // the constructor has assigned it. The height should match the one the button is laid out
    // with.
    return textWidth (button.getLookAndFeel().getTextButtonFont (button, height), button.getButtonText());
}
} // namespace

// The tree is copied into the base class rather than moved, because selectorLook needs it too.
// Both copies refer to the same shared state.
QuenorFTUIHeadTrackingView::QuenorFTUIHeadTrackingView (juce::ValueTree treeToUse, Services servicesToUse)
    : QuenorCameraPage (treeToUse, std::move (servicesToUse), infoOutlineArea), selectorLook (treeToUse)
{
    selectorLook.fontSize = 15.0f;
    selectorLook.applyTheme (currentUITheme.load());
    camera.cameraDeviceSelector.setLookAndFeel (&selectorLook);
    camera.flipCameraToggle.setLookAndFeel (getQuenorTertiaryButtonLNF (tree));
    learnMoreVCamButton.setLookAndFeel (getQuenorLinkButton11ptFontLNF (tree));
    nextButton.setLookAndFeel (getQuenorPrimaryButtonFTUILNF (tree));
    skipHTbutton.setLookAndFeel (getQuenorPrimaryLinkButtonLNF (tree));
    closeWindowButton.setLookAndFeel (getQuenorCloseWindowButtonLNF());
    minimizeWindowButton.setLookAndFeel (getQuenorMinimizeWindowButtonLNF());

    for (auto* editor : { &infoTextEditor, &cameraSelectionEditor })
    {
        editor->setLookAndFeel (getQuenorTextEditorLNF (tree));
        styleQuenorCentredEntryEditor (*editor, tree);
        editor->setMultiLine (true, true);
        editor->setJustification (juce::Justification::centred);
    }

    // The setup screens have no Sonar button or logo button of their own.
    sonarTextButton.setVisible (false);
    logoButton.setVisible (false);

    updateLocalisedTexts();
    setSize (620, 617);
}

QuenorFTUIHeadTrackingView::~QuenorFTUIHeadTrackingView()
{
    // The selector must let go of selectorLook here: that look is a member of this class and is
    // destroyed right after this body.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &camera.cameraDeviceSelector, &camera.flipCameraToggle, &learnMoreVCamButton, &nextButton,
             &skipHTbutton, &closeWindowButton, &minimizeWindowButton, &infoTextEditor, &cameraSelectionEditor })
        c->setLookAndFeel (nullptr);
}

void QuenorFTUIHeadTrackingView::updateLocalisedTexts()
{
    FTUIHeadTrackingView::updateLocalisedTexts();
    styleQuenorInfoEditor20 (infoTextEditor, tree);
    // Changing an editor's font or text colour affects text inserted later, so both are also
    // applied to the text already there.
    infoTextEditor.applyFontToAllText (infoTextEditor.getFont());
    infoTextEditor.applyColourToAllText (infoTextEditor.findColour (juce::TextEditor::textColourId));
    selectorLook.applyTheme (currentUITheme.load());

    const auto state = getDisplayState();
    // The flag is true for a failed stream and for a virtual camera; other states get the line's
    // ordinary style.
    styleQuenorCameraInfoLine (cameraSelectionEditor, tree,
                               state == DisplayState::streamFailed || state == DisplayState::virtualCamera);
    resized();
    repaint();
}

void QuenorFTUIHeadTrackingView::paint (juce::Graphics& g)
{
    // Both drawables may be null. A missing background falls back to a plain grey fill, a missing
    // logo is left out, and the outline is painted last so that it stays on top.
    if (auto* background = getQuenorSkinDrawable (QuenorSkinDrawable::skinViewBackground))
        background->draw (g, 1.0f);
    else
        g.fillAll (QuenorPalette::grey22);

    if (auto* logo = getQuenorSkinDrawable (QuenorSkinDrawable::skinLogo))
        logo->drawWithin (g, { 118.0f, 90.0f, 384.0f, 180.0f }, juce::RectanglePlacement::centred, 1.0f);

    paintInfoOutline (g);
}

void QuenorFTUIHeadTrackingView::resized()
{
    ViewBase::resized();
    const auto w = getWidth();
    const auto centre = w / 2;

    infoTextEditor.setBounds (centre - 200, infoTop, 400, 56);

    // The selector sits centred on its shown text rather than on its box.
    auto& selector = camera.cameraDeviceSelector;
    const auto t = textWidth (selectorLook.getComboBoxFont (selector), selector.getText());
    // The 13 is the allowance for the text's left inset. A text 200 wide puts the box at 310 - 100
    // - 13 = 197, so the text runs from 210 to 410, centred on 310. A new selection of another
    // width needs a new layout.
    selector.setBounds ((int) (310.0f - (float) t / 2.0f - 13.0f), selectorTop, 336, 22);

    camera.cameraPreview.setBounds (previewArea);
    camera.flipCameraToggle.setBounds (previewArea.getCentreX() - 58, previewArea.getBottom() + 8, 116, 30);
    cameraSelectionEditor.setBounds (infoLineArea);

    const auto linkWidth = buttonTextWidth (learnMoreVCamButton, 22);
    // The link follows the text's height, capped at the line's 60 pixels. A text 40 high puts it
    // at 377 + 40 + 10 = 427; the cap puts it at 447, ending at 469, still inside the outline.
    learnMoreVCamButton.setBounds (centre - linkWidth / 2,
                                   infoLineArea.getY() + juce::jmin (cameraSelectionEditor.getTextHeight(), 60) + 10,
                                   linkWidth, 22);

    nextButton.setBounds (centre - 58, 532, 116, 36);
    const auto skipWidth = buttonTextWidth (skipHTbutton, 30);
    skipHTbutton.setBounds (centre - skipWidth / 2, 574, skipWidth, 30);
}

} // namespace ambiro
