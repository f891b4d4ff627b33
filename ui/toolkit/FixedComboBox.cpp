/*
 * Funnels changes of enablement, window and visibility into one check, which closes an open list
 * once the box can no longer be used.
 */
#include "ui/toolkit/FixedComboBox.h"

namespace ambiro
{

FixedComboBox::FixedComboBox (const juce::String& componentName) : juce::ComboBox (componentName) { }

FixedComboBox::~FixedComboBox() = default;

void FixedComboBox::enablementChanged()
{
    juce::ComboBox::enablementChanged();
    closeListUnlessUsable();
}

void FixedComboBox::closeListUnlessUsable()
{
    // isShowing also turns false when a parent is hidden or the window is gone, which isVisible
    // alone would miss.
    if (isPopupActive() && ! (isShowing() && isEnabled()))
        hidePopup();
}

FixedComboBox::ShowingWatcher::ShowingWatcher (FixedComboBox& box) : juce::ComponentMovementWatcher (&box), owner (box)
{
}

void FixedComboBox::ShowingWatcher::componentPeerChanged()
{
    owner.closeListUnlessUsable();
}

void FixedComboBox::ShowingWatcher::componentVisibilityChanged()
{
    owner.closeListUnlessUsable();
}

} // namespace ambiro
