#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The button of the small Sonar window. Its own mouse handling replaces the
    button's: a single press starts dragging the window that holds it, a double
    click clicks it; while the window is parked (TEMP_Parked) it does neither.
    Hovering it for a few seconds hides the pointer, which returns when the
    pointer leaves. The owner sets `tree` and registers the button as the
    tree's listener. Message thread only.
*/
class SonarModeButton
    : public juce::TextButton
    , public juce::ValueTree::Listener
    , public juce::Timer
{
public:
    explicit SonarModeButton (const juce::String& componentName);
    ~SonarModeButton() override;

    /** Follows TEMP_Parked (into `unlocked`) and EdgePanelShow. */
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    /** The timer ticks once a second while hovered (public for tests). */
    void timerCallback() override;

    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    bool unlocked = true;
    bool edgePanelShown = true;
    int hoverTicks = 0;
    int hideCursorAfterTicks = 2;
    juce::ValueTree tree;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonarModeButton)
};

} // namespace ambiro
