/*
 * Walks the user through numbered dialogs, with no step counter of its own: the visible dialog is
 * the position. The two tutorial keys in the state tree start the tour at step 1 or step 4, the
 * action buttons move it on through advance(), and each way out by button goes through end().
 * end() clears both keys and then hides whatever is still open. While both keys are set, the full
 * tour takes precedence over the head-tracking part.
 */
#include "ui/home/HomeTour.h"

#include "core/Commands.h"
#include "core/StateKeys.h"
#include "ui/home/HomeNotifications.h"
#include "ui/home/HomeStateValues.h"
#include "ui/home/HomeView.h"

namespace ambiro
{

namespace K = StateKeys;
using namespace homestate;

HomeTour::HomeTour (HomeView& viewToUse, HomeServices& servicesToUse, HomeNotifications& notificationsToUse)
    : view (viewToUse), services (servicesToUse), notifications (notificationsToUse)
{
}

void HomeTour::wire()
{
    for (int step = HomeView::firstTourStep; step <= HomeView::lastTourStep; ++step)
    {
        auto* box = view.getTourDialog (step);
        // The step is captured by value, so each button keeps its own number after the loop has
        // moved on.
        box->actionButton.onClick = [this, step] { advance (step); };
        box->closeButton.onClick = [this] { end(); };
    }
}

int HomeTour::getOpenStep() noexcept
{
    for (int step = HomeView::firstTourStep; step <= HomeView::lastTourStep; ++step)
        if (view.getTourDialog (step)->isVisible())
            return step;

    return 0;
}

// Opens one step without closing another, so callers hide the previous step first. A number
// without a dialog changes nothing, not even the haze.
void HomeTour::showStep (int step)
{
    auto* box = view.getTourDialog (step);
    auto* highlighter = view.getTourHighlighter (step);

    if (box == nullptr)
        return;

    view.hazeOverlay.setVisible (true);
    box->setVisible (true);

    if (highlighter != nullptr)
        highlighter->setVisible (true);

    // What each step raises, in order: the haze, then the step's parts and
    // the controls it points at, which stay usable above the haze.
    std::vector<juce::Component*> raised { &view.hazeOverlay };

    // Later entries end up in front: in step 2 the mode buttons lie above the highlighter, which
    // lies above the box. A case may list the highlighter only if its step has one, because the
    // loop below calls each entry unchecked.
    switch (step)
    {
        case 1:
            raised.insert (raised.end(), { &view.currentHeadsetSelector, &view.currentHeadsetLabel,
                                           &view.currentHeadsetImage, box, highlighter });
            break;
        case 2:
            raised.insert (raised.end(), { box, highlighter, &view.modeCloseCombatButton, &view.modeAmbiroButton,
                                           &view.modeAwakenButton });
            break;
        case 3:
            raised.insert (raised.end(), { highlighter, box, &view.sonarTextButton });
            break;
        case 4:
            raised.insert (raised.end(), { highlighter, box, &view.headTrackingButton });
            break;
        case 7:
            raised.insert (raised.end(), { highlighter, box, &view.personalizeButton });
            break;
        default:
            raised.push_back (box);
            break;
    }

    for (auto* c : raised)
        c->toFront (false);
}

void HomeTour::hideStep (int step)
{
    if (auto* box = view.getTourDialog (step))
        box->setVisible (false);

    if (auto* highlighter = view.getTourHighlighter (step))
        highlighter->setVisible (false);
}

void HomeTour::hideAll()
{
    for (int step = HomeView::firstTourStep; step <= HomeView::lastTourStep; ++step)
        hideStep (step);

    view.hazeOverlay.setVisible (false);
}

void HomeTour::reactToHomeTour()
{
    const bool on = boolOf (view.tree, K::ShowHomeViewTutorial);
    // Read before anything is hidden, since the haze is what tells the end of a running tour from
    // a call made while none was showing.
    const bool wasShowing = view.hazeOverlay.isVisible();

    for (int step = 2; step <= HomeView::lastTourStep; ++step)
        hideStep (step);

    if (on)
    {
        showStep (1);
        return;
    }

    hideStep (1);
    view.hazeOverlay.setVisible (false);

    // The finished tour is stored, so that it does not come back at the next start.
    if (wasShowing)
        services.invokeCommand (CommandIds::SaveLocalUserData);
}

void HomeTour::reactToHeadTrackingTour()
{
    // The full tour passes through step 4 itself, so a change of the head-tracking key must not
    // move or close it.
    if (boolOf (view.tree, K::ShowHomeViewTutorial))
        return;

    if (boolOf (view.tree, K::ShowHeadTrackingTutorial))
    {
        showStep (4);
        return;
    }

    // Whichever of its steps is open closes, not only the first.
    hideAll();
}

void HomeTour::advance (int fromStep)
{
    hideStep (fromStep);

    if (fromStep == 4 && services.reapplyHeadTracking)
        services.reapplyHeadTracking (view.tree);

    const bool generic = boolOf (view.tree, K::UsingGenericHRTF);
    const bool headTrackingTour = boolOf (view.tree, K::ShowHeadTrackingTutorial);

    // Steps 1 to 5 lead to the next one. Step 6 leads to 7 only in the full tour with the generic
    // HRTF; the head-tracking part therefore runs 4, 5, 6 and ends.
    if (fromStep < 6 || (fromStep == 6 && generic && ! headTrackingTour))
    {
        showStep (fromStep + 1);
        return;
    }

    end();
}

void HomeTour::end()
{
    notifications.handOverPending();

    // The keys' reactions close the steps and store the finished tour; the
    // last call closes whatever they left, when a key was false already.
    view.tree.setProperty (K::ShowHomeViewTutorial, false, nullptr);
    // Cleared second, because reactToHeadTrackingTour() returns early while the full tour's key is
    // still true.
    view.tree.setProperty (K::ShowHeadTrackingTutorial, false, nullptr);
    hideAll();
}

} // namespace ambiro
