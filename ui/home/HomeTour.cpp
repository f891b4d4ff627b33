#include "ui/home/HomeViewCon.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "ui/home/HomeStateValues.h"

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;

using namespace homestate;

int HomeViewCon::getOpenTourStep() noexcept
{
    for (int step = firstTourStep; step <= lastTourStep; ++step)
        if (getTourDialog (step)->isVisible())
            return step;

    return 0;
}

void HomeViewCon::showTourStep (int step)
{
    auto* box = getTourDialog (step);
    auto* highlighter = getTourHighlighter (step);

    if (box == nullptr)
        return;

    hazeOverlay.setVisible (true);
    box->setVisible (true);

    if (highlighter != nullptr)
        highlighter->setVisible (true);

    // What each step raises, in order: the haze, then the step's parts and
    // the controls it points at, which stay usable above the haze.
    std::vector<juce::Component*> raised { &hazeOverlay };

    switch (step)
    {
        case 1:
            raised.insert (raised.end(),
                           { &currentHeadsetSelector, &currentHeadsetLabel, &currentHeadsetImage, box, highlighter });
            break;
        case 2:
            raised.insert (raised.end(),
                           { box, highlighter, &modeCloseCombatButton, &modeAmbiroButton, &modeAwakenButton });
            break;
        case 3:
            raised.insert (raised.end(), { highlighter, box, &sonarTextButton });
            break;
        case 4:
            raised.insert (raised.end(), { highlighter, box, &headTrackingButton });
            break;
        case 7:
            raised.insert (raised.end(), { highlighter, box, &personalizeButton });
            break;
        default:
            raised.push_back (box);
            break;
    }

    for (auto* c : raised)
        c->toFront (false);
}

void HomeViewCon::hideTourStep (int step)
{
    if (auto* box = getTourDialog (step))
        box->setVisible (false);

    if (auto* highlighter = getTourHighlighter (step))
        highlighter->setVisible (false);
}

void HomeViewCon::hideTour()
{
    for (int step = firstTourStep; step <= lastTourStep; ++step)
        hideTourStep (step);

    hazeOverlay.setVisible (false);
}

void HomeViewCon::reactToHomeTour()
{
    const bool on = boolOf (tree, K::ShowHomeViewTutorial);
    const bool wasShowing = hazeOverlay.isVisible();

    for (int step = 2; step <= lastTourStep; ++step)
        hideTourStep (step);

    if (on)
    {
        showTourStep (1);
        return;
    }

    hideTourStep (1);
    hazeOverlay.setVisible (false);

    // The finished tour is stored, so that it does not come back at the next start.
    if (wasShowing)
        services.invokeCommand (CommandIds::SaveLocalUserData);
}

void HomeViewCon::reactToHeadTrackingTour()
{
    if (boolOf (tree, K::ShowHomeViewTutorial))
        return;

    if (boolOf (tree, K::ShowHeadTrackingTutorial))
    {
        showTourStep (4);
        return;
    }

    // Whichever of its steps is open closes, not only the first.
    hideTour();
}

void HomeViewCon::advanceTour (int fromStep)
{
    hideTourStep (fromStep);

    if (fromStep == 4 && services.reapplyHeadTracking)
        services.reapplyHeadTracking (tree);

    const bool generic = boolOf (tree, K::UsingGenericHRTF);
    const bool headTrackingTour = boolOf (tree, K::ShowHeadTrackingTutorial);

    if (fromStep < 6 || (fromStep == 6 && generic && ! headTrackingTour))
    {
        showTourStep (fromStep + 1);
        return;
    }

    endTour();
}

void HomeViewCon::endTour()
{
    handOverPendingNotification();

    // The keys' reactions close the steps and store the finished tour; the
    // last call closes whatever they left, when a key was false already.
    tree.setProperty (K::ShowHomeViewTutorial, false, nullptr);
    tree.setProperty (K::ShowHeadTrackingTutorial, false, nullptr);
    hideTour();
}

} // namespace ambiro
