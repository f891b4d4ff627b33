/*
 * Shows the closing page of the setup, with a text that depends on whether a generic HRTF is in
 * use and the name taken from the tree. Texts are set at construction and on each
 * updateLocalisedTexts call, whereas the name is read only when the page becomes visible.
 */
#include "ui/setup/FTUIFinishView.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"

namespace ambiro
{

FTUIFinishView::FTUIFinishView (juce::ValueTree stateTree) : ViewBase (std::move (stateTree))
{
    for (auto* label : { &headlineLabel, &infoLabel, &userLabel, &currentUserLabel })
        label->setInterceptsMouseClicks (false, false);

    for (auto* component : std::initializer_list<juce::Component*> { &headlineLabel, &infoLabel, &finishButton,
                                                                      &userLabel, &currentUserLabel })
        addAndMakeVisible (component);

    updateLocalisedTexts();
}

void FTUIFinishView::updateLocalisedTexts()
{
    // Read at each text update only; a later change of the flag shows after the next call. A
    // missing flag selects the normal text.
    const bool generic = tree.getProperty (StateKeys::UsingGenericHRTF, false);

    headlineLabel.setText (localise ("FF_HEADLINE_LABEL"), juce::dontSendNotification);
    headlineLabel.setTooltip (localise ("FF_HEADLINE_LABEL_TOOLTIP"));
    infoLabel.setText (localise (generic ? "FF_INFO_LABEL_GENERIC" : "FF_INFO_LABEL"), juce::dontSendNotification);
    infoLabel.setTooltip (localise ("FF_INFO_LABEL_TOOLTIP"));
    userLabel.setText (localise ("FF_USER_LABEL"), juce::dontSendNotification);
    userLabel.setTooltip (localise ("FF_USER_LABEL_TOOLTIP"));
    currentUserLabel.setTooltip (localise ("FF_CURRENT_USER_LABEL_TOOLTIP"));
    finishButton.setButtonText (localise ("FF_FINISH_BUTTON"));
    finishButton.setTooltip (localise ("FF_FINISH_BUTTON_TOOLTIP"));
}

FTUIFinishViewCon::FTUIFinishViewCon (juce::ValueTree stateTree) : FTUIFinishView (std::move (stateTree)) {}

// Reading on show picks up a name written after construction. Hiding leaves the label as it was,
// and a missing name gives an empty label.
void FTUIFinishViewCon::visibilityChanged()
{
    if (isVisible())
        currentUserLabel.setText (tree[StateKeys::TEMP_FTUIusername].toString(), juce::dontSendNotification);
}

} // namespace ambiro
