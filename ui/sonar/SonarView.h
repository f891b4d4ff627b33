#pragma once

#include "ui/sonar/EdgePanelWindow.h"
#include "ui/toolkit/DirectionRing.h"
#include "ui/toolkit/SonarModeButton.h"
#include "ui/toolkit/ViewBase.h"

#include <map>

namespace ambiro
{

/** The Sonar screen's layout (`ViewId` 14): the direction ring, one round
    mode button over it (the current mode's), and the edge panel window,
    which it owns. While shown it keeps its window and the panel above the
    game: on a paint, a window that is not the active one is raised without
    being activated, at most every 250 ms per window.

    Message thread only.
*/
class SonarView
    : public ViewBase
    , private juce::Timer
{
public:
    explicit SonarView (juce::ValueTree tree);
    ~SonarView() override;

    void updateLocalisedTexts() override;

    /** Draws nothing of its own but the dark disc the translucent ring needs
        where no compositing manager runs; raises the windows (see the class).
    */
    void paint (juce::Graphics&) override;

    /** Raises the window without activating it when it is not the active
        window and its last raise is at least 250 ms old.
    */
    static void keepAbove (juce::Component& window);

    /** Keeps the Sonar window and the shown panel above other windows. */
    void keepWindowsAbove();

    /** While shown, the windows are also kept above when nothing paints
        (silence): a window the game raised over them goes back under them.
    */
    void setKeepingAbove (bool shouldKeepAbove);

    DirectionRing directionRing { "directionRing" };
    SonarModeButton modeAmbiroButton { "modeAmbiroButton" };
    SonarModeButton modeCloseCombatButton { "modeCloseCombatButton" };
    SonarModeButton modeAwakenButton { "modeAwakenButton" };
    std::unique_ptr<EdgePanelWindow> edgePanelWindow;

protected:
    /** The disc the ring and buttons are drawn in, in view coordinates. */
    juce::Rectangle<int> getDiscArea() const;

    /** Cuts the window to the disc where no compositing manager runs. */
    void updateWindowShape();

    void parentHierarchyChanged() override;

private:
    void timerCallback() override { keepWindowsAbove(); }

    /** The native window, size and compositor state the shape was made for. */
    struct ShapedFor
    {
        void* window = nullptr;
        int width = 0, height = 0;
        bool transparent = false;
        bool operator== (const ShapedFor& other) const
        {
            return window == other.window && width == other.width && height == other.height
                   && transparent == other.transparent;
        }
    };
    ShapedFor shapedFor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonarView)
};

} // namespace ambiro
