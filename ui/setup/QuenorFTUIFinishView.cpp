/*
 * Dresses the last setup page and lays it out, with an ear drawn from code instead of an image.
 * The constructor assigns looks and the button action, then setSize triggers the first layout.
 * Each time the page is shown, the texts are refreshed and the companion app check runs. The
 * column in resized leaves an empty band that paint fills with the ear, so the two sets of
 * coordinates must change together.
 */
#include "ui/setup/QuenorFTUIFinishView.h"

#include "core/Commands.h"
#include "ui/setup/SetupPageFrame.h"
#include "ui/toolkit/AlertWindows.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/TextLNF.h"
#include "ui/toolkit/TitlebarButtonLooks.h"

namespace ambiro
{

QuenorFTUIFinishView::QuenorFTUIFinishView (juce::ValueTree stateTree) : FTUIFinishViewCon (std::move (stateTree))
{
    setName ("view13");
    closeWindowButton.setLookAndFeel (getQuenorCloseWindowButtonLNF());
    minimizeWindowButton.setLookAndFeel (getQuenorMinimizeWindowButtonLNF());
    headlineLabel.setLookAndFeel (getQuenorTextLNFMed26 (tree));
    headlineLabel.setJustificationType (juce::Justification::centredBottom);
    infoLabel.setLookAndFeel (getQuenorTextLNFReg20 (tree));
    infoLabel.setJustificationType (juce::Justification::centredBottom);
    finishButton.setLookAndFeel (getQuenorPrimaryButtonFTUILNF (tree));

    // The command is posted to the message queue, so it runs after the button's click handling has
    // returned. Neither lambda captures the page, so the posted call does not depend on it still
    // existing.
    finishButton.onClick = []
    { juce::MessageManager::callAsync ([] { invokeCommandAsync (CommandIds::ExitFTUI); }); };

    setSize (620, 617);
}

QuenorFTUIFinishView::~QuenorFTUIFinishView()
{
    // The looks are detached here because these components belong to the base classes and outlive
    // this destructor body. A component given a look in the constructor needs an entry in this
    // list.
    for (auto* component : std::initializer_list<juce::Component*> { &closeWindowButton, &minimizeWindowButton,
                                                                      &headlineLabel, &infoLabel, &finishButton })
        component->setLookAndFeel (nullptr);
}

void QuenorFTUIFinishView::visibilityChanged()
{
    FTUIFinishViewCon::visibilityChanged();

    // Hiding the page stops here, so the texts and the companion app check are handled on showing
    // alone.
    if (! isVisible())
        return;

    updateLocalisedTexts();
    checkCompanionAppRunning (tree);
}

void QuenorFTUIFinishView::updateLocalisedTexts()
{
    FTUIFinishView::updateLocalisedTexts();
    resized();
    repaint();
}

juce::Rectangle<int> QuenorFTUIFinishView::getPreferredBounds() const
{
    return getSetupPageBounds();
}

juce::Path QuenorFTUIFinishView::makeEarPicture()
{
    // Three nested outlines of an ear (helix, antihelix, concha) and the
    // lobe, in a 114 x 167 box.
    juce::Path ear;

    // A larger inset moves the left side right and the right side left, nesting the same shape
    // inside itself. The start point goes from x = 20 to 34 to 48 for insets 0, 14 and 28.
    const auto outline = [&ear] (float inset)
    {
        juce::Path p;
        p.startNewSubPath (20.0f + inset, 70.0f);
        p.cubicTo (14.0f + inset, 20.0f + inset, 100.0f - inset, 0.0f + inset, 104.0f - inset, 62.0f);
        p.cubicTo (106.0f - inset, 96.0f, 80.0f - inset * 0.5f, 104.0f, 74.0f - inset * 0.5f, 130.0f - inset);
        p.cubicTo (68.0f - inset * 0.5f, 158.0f - inset, 38.0f, 166.0f - inset, 28.0f + inset * 0.5f, 146.0f - inset);
        ear.addPath (p);
    };

    outline (0.0f);
    outline (14.0f);
    outline (28.0f);

    juce::Path canal;
    // The final argument starts a new sub-path; without it the arc would be joined to earlier
    // points by a line.
    canal.addCentredArc (54.0f, 86.0f, 12.0f, 16.0f, 0.0f, -2.2f, 1.4f, true);
    ear.addPath (canal);
    return ear;
}

void QuenorFTUIFinishView::paint (juce::Graphics& g)
{
    paintSetupPage (g, getLocalBounds());

    auto ear = makeEarPicture();
    const auto box = juce::Rectangle<float> (246.0f, 345.0f, 128.0f, 162.0f);
    // The source box is the nominal 114 x 167, not the path's own bounds. The smaller ratio wins:
    // 162 / 167 = 0.97 against 128 / 114 = 1.12, so the ear fills the height and is centred
    // across.
    ear.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                            .getTransformToFit (juce::Rectangle<float> (0.0f, 0.0f, 114.0f, 167.0f), box));
    g.setColour (juce::Colours::white);
    g.strokePath (ear, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void QuenorFTUIFinishView::resized()
{
    ViewBase::resized();
    const auto w = getWidth(), h = getHeight();

    closeWindowButton.setBounds (w - 36, 12, 20, 25);
    minimizeWindowButton.setBounds (w - 72, 12, 20, 25);

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.items.add (juce::FlexItem (headlineLabel).withWidth (550).withMinHeight (36));
    box.items.add (juce::FlexItem (infoLabel).withWidth (550).withMinHeight (52));
    // The top margin of 230 reserves the picture's band. At full size the labels end at 219 + 36 +
    // 52 = 307 and the button starts at 537, which encloses the ear's box from 345 to 507.
    box.items.add (juce::FlexItem (finishButton).withWidth (116).withHeight (36).withMargin ({ 230, 0, 0, 0 }));
    box.performLayout (juce::Rectangle<int> (0, 219, w, juce::jmax (0, h - 219)));
}

} // namespace ambiro
