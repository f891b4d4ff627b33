/*
 * Lays out the Sonar screen's shared parts and looks after two native windows, its own and the
 * edge panel's. Painting and a timer both lead to keepWindowsAbove, which passes each window to
 * keepAbove, where a time stamp per window limits how often it is raised. Painting, a resize and a
 * change of parent lead to updateWindowShape, which compares the window's state with shapedFor and
 * cuts the shape only when something differs.
 */
#include "ui/sonar/SonarView.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "platform/WindowHelpers.h"
#include "ui/toolkit/WindowShapes.h"

namespace ambiro
{
namespace
{
/** The dark colour under the translucent ring without a compositor. */
const juce::Colour darkBacking { 0xff1a1a1a };

// Serves as the timer's period and as the least gap between two raises of one window, so a paint
// just after a tick does not raise it again.
constexpr double raiseIntervalMs = 250.0;
} // namespace

SonarView::SonarView (juce::ValueTree stateTree) : ViewBase (stateTree)
{
    updateLocalisedTexts();

    addAndMakeVisible (directionRing);

    for (auto* button : { &modeAmbiroButton, &modeCloseCombatButton, &modeAwakenButton })
    {
        addAndMakeVisible (*button);
        button->tree = tree;
        tree.addListener (button);
        // A listener hears only later changes, so each button is handed the current values once by
        // hand.
        button->valueTreePropertyChanged (tree, StateKeys::TEMP_Parked);
        button->valueTreePropertyChanged (tree, StateKeys::EdgePanelShow);
    }

    edgePanelWindow = std::make_unique<EdgePanelWindow> (tree);
}

SonarView::~SonarView()
{
    stopTimer();
    edgePanelWindow.reset();

    // The buttons are members and are destroyed after this body, so they must leave the tree's
    // listeners first.
    for (auto* button : { &modeAmbiroButton, &modeCloseCombatButton, &modeAwakenButton })
        tree.removeListener (button);
}

void SonarView::updateLocalisedTexts()
{
    modeAmbiroButton.setTooltip (localise ("SONAR_MODE_AMBIRO_BUTTON_TOOLTIP"));
    modeAmbiroButton.setButtonText (localise ("SONAR_MODE_AMBIRO_BUTTON"));
    modeCloseCombatButton.setTooltip (localise ("SONAR_MODE_CLOSE_COMBAT_BUTTON_TOOLTIP"));
    modeCloseCombatButton.setButtonText (localise ("SONAR_MODE_CLOSE_COMBAT_BUTTON"));
    modeAwakenButton.setTooltip (localise ("SONAR_MODE_AWAKEN_BUTTON_TOOLTIP"));
    modeAwakenButton.setButtonText (localise ("SONAR_MODE_AWAKEN_BUTTON"));
}

juce::Rectangle<int> SonarView::getDiscArea() const
{
    if (getWidth() <= 50 || getHeight() <= 50)
        return {};

    return getLocalBounds().reduced (25);
}

void SonarView::paint (juce::Graphics& g)
{
    if (! WindowShapes::canUseTransparency())
    {
        g.setColour (darkBacking);
        g.fillEllipse (getDiscArea().toFloat());
    }

    if (! isShowing())
        return;

    // A new native window, size or compositor since the last shape: cut anew.
    updateWindowShape();
    keepWindowsAbove();
}

void SonarView::keepWindowsAbove()
{
    if (! isShowing())
        return;

    if (auto* window = getTopLevelComponent(); window != this)
        keepAbove (*window);

    if (edgePanelWindow != nullptr && edgePanelWindow->isVisible()
        && static_cast<bool> (tree.getProperty (StateKeys::EdgePanelShow, true)))
        keepAbove (*edgePanelWindow);
}

void SonarView::setKeepingAbove (bool shouldKeepAbove)
{
    if (shouldKeepAbove)
        startTimer ((int) raiseIntervalMs);
    else
        stopTimer();
}

void SonarView::keepAbove (juce::Component& window)
{
    // Shared by all callers, so the limit holds per window whichever path asks. A window not seen
    // before starts at 0 and normally passes the check at once.
    static std::map<const juce::Component*, double> lastRaise;

    auto* peer = window.getPeer();

    if (peer == nullptr)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes();
    auto& last = lastRaise[&window];

    if (now - last < raiseIntervalMs)
        return;

    // The time is stored even when the window is in the foreground and needs no raise, so its next
    // check also waits out the interval.
    last = now;

    if (! isForegroundWindow (peer->getNativeHandle()))
        showWindowWithoutActivating (peer->getNativeHandle());
}

void SonarView::updateWindowShape()
{
    auto* window = getTopLevelComponent();

    if (window == this || window == nullptr || ! isShowing() || window->getPeer() == nullptr)
        return;

    const ShapedFor wanted { window->getPeer()->getNativeHandle(), window->getWidth(), window->getHeight(),
                             WindowShapes::canUseTransparency() };

    if (wanted == shapedFor)
        return;

    shapedFor = wanted;
    juce::Path disc;
    // The disc is in view coordinates and is moved by the view's position: a 175 pixel view at
    // (10, 20) gives a disc 125 wide that starts at (35, 45).
    disc.addEllipse (getDiscArea().toFloat().translated ((float) getX(), (float) getY()));
    WindowShapes::apply (*window, WindowShapes::fromPath (disc, window->getWidth(), window->getHeight()));
}

void SonarView::parentHierarchyChanged()
{
    ViewBase::parentHierarchyChanged();

    // The window's native window may be new: it needs the shape again, once
    // the change that made it is over.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<SonarView> (this)]
        {
            if (safe != nullptr)
                safe->updateWindowShape();
        });
}

} // namespace ambiro
