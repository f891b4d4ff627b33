#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The selector of every screen: a combo box whose pop-up list belongs to it
    while it can be seen. The framework's list stays open when the box's
    screen is switched away or the box is disabled, so a choice made later
    would land in a screen the player no longer sees; this box closes its
    list as soon as it, or any component it sits in, is hidden, taken out of
    its window, or disabled. Message thread only.
*/
class FixedComboBox : public juce::ComboBox
{
public:
    explicit FixedComboBox (const juce::String& componentName = {});
    ~FixedComboBox() override;

    void enablementChanged() override;

private:
    /** Follows the visibility of the box and of every parent above it. */
    class ShowingWatcher final : public juce::ComponentMovementWatcher
    {
    public:
        explicit ShowingWatcher (FixedComboBox& box);

        void componentMovedOrResized (bool, bool) override { }
        void componentPeerChanged() override;
        void componentVisibilityChanged() override;

    private:
        FixedComboBox& owner;
    };

    void closeListUnlessUsable();

    ShowingWatcher watcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FixedComboBox)
};

} // namespace ambiro
