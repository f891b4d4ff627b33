#include "ui/main/MainComponent.h"

#include "core/CurrentHeadset.h"
#include "core/DataLogger.h"
#include "core/HeadsetDatabase.h"
#include "core/StateKeys.h"
#include "core/StatePost.h"
#include "core/StateTree.h"
#include "core/ViewId.h"

namespace ambiro
{

namespace
{
/** The framework's progress bar animates on a timer of its own (33 times a
    second) for as long as the bar itself is visible, also inside a hidden
    view: a hidden view's bars are paused, and go on when it shows again if
    they are visible then. Their visibility, which the views own, is left
    alone. (The bar's timer is a private base of it: the explicit conversion
    is the one way to stop it without hiding the bar.)
*/
void setProgressBarsRunning (juce::Component& parent, bool running)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* bar = dynamic_cast<juce::ProgressBar*> (child))
        {
            if (running)
                static_cast<juce::Component&> (*bar).visibilityChanged();
            else
                ((juce::Timer*) bar)->stopTimer();
        }

        setProgressBarsRunning (*child, running);
    }
}
} // namespace

MainComponent::MainComponent (juce::ValueTree stateTree, QuenorSkin::Services services)
    : tree (std::move (stateTree)), skinServices (std::move (services))
{
    // A child of the window's content: a tip is kept inside the window (the
    // wheel's long tips would otherwise run past its edge).
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this);

    // The update alerts' answer: OK opens the update page.
    updateAlertCallback = [this] (int result)
    {
        if (result == 1)
            changeViewState (tree, autoUpdateView);
    };

    buildSkinViews();
    adoptHeadphoneEqOfCurrentUser (true);

    // A starting size only: the shown view sets the real one.
    setSize (100, 100);

    for (const auto* key :
         { &StateKeys::ViewState, &StateKeys::UseDefaultSonarLocation, &StateKeys::TEMP_internalNotification })
        valueTreePropertyChanged (tree, *key);

    // Wherever it is hosted (the main window, a test's window), it follows the tree.
    tree.addListener (this);
}

MainComponent::~MainComponent()
{
    tree.removeListener (this);

    // The views go before the skin whose drawables they show.
    removeAllChildren();
    views.clear();
    skin.reset();
}

void MainComponent::buildSkinViews()
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);

    views.clear();
    skin.reset(); // its tray component and drawables go before the new skin makes its own

    auto quenor = std::make_unique<QuenorSkin> (tree, skinServices);
    skin = std::move (quenor);
    skin->loadResources (getHeadsetDatabase(), tree);
    skin->createViews (views, tree);
    juce::LookAndFeel::setDefaultLookAndFeel (skin->getAlertWindowLookAndFeel (tree));

    for (auto& [id, view] : views)
    {
        if (view == nullptr)
            continue;

        view->setBounds (getLocalBounds());
        view->setVisible (false);
        view->setEnabled (false);
        setProgressBarsRunning (*view, false);
        addChildComponent (*view);
    }

    // The tip window stays a child, above the views.
    if (tooltipWindow != nullptr)
        addChildComponent (*tooltipWindow);
}

ViewBase* MainComponent::getShownView() const
{
    const auto found = views.find (static_cast<int> (tree.getProperty (StateKeys::ViewState, 0)));
    return found != views.end() ? found->second.get() : nullptr;
}

void MainComponent::updateLocalisedTexts()
{
    if (skin != nullptr)
        skin->updateAllViewTexts (views);
}

void MainComponent::resized()
{
    for (auto& [id, view] : views)
        if (view != nullptr)
            view->setBounds (getLocalBounds());
}

void MainComponent::paintOverChildren (juce::Graphics&)
{
    if (firstPaintReported || ! isShowing())
        return;

    firstPaintReported = true;

    if (onFirstPaint)
        onFirstPaint();
}

void MainComponent::showViewForState()
{
    // A writer of ViewState on another thread does not wait for the message
    // thread (which may be waiting for that writer): the change is posted.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync (
            [safe = self]
            {
                if (auto* component = safe.getComponent())
                    component->showViewOnMessageThread();
            });
        return;
    }

    showViewOnMessageThread();
}

void MainComponent::showViewOnMessageThread()
{
    const int shown = tree.getProperty (StateKeys::ViewState, 0);

    for (auto& [id, view] : views)
    {
        if (view == nullptr)
            continue;

        if (id == shown)
        {
            const auto preferred = view->getPreferredBounds();

            if (preferred.getWidth() > 0 && preferred.getHeight() > 0)
            {
                // Hidden while it changes size, so no frame shows the old
                // view at the new size; the window follows its content.
                const bool resize = preferred.getWidth() != getWidth() || preferred.getHeight() != getHeight();

                if (resize)
                    setVisible (false);

                setBounds (getBounds().withSize (preferred.getWidth(), preferred.getHeight()));
                fitWindowToDisplay();
                resized();

                if (resize)
                    setVisible (true);
            }
        }

        if (view->isVisible() != (id == shown))
            setProgressBarsRunning (*view, id == shown);

        view->setVisible (id == shown);
        view->setEnabled (id == shown);
    }

    // One line per screen change: the end-to-end tests wait on it.
    if (shown != lastLoggedView)
    {
        lastLoggedView = shown;
        writeLogLine ("VIEW", juce::String (shown));
    }
}

void MainComponent::fitWindowToDisplay()
{
    auto* window = getTopLevelComponent();

    if (window == this || ! window->isOnDesktop())
        return;

    const auto bounds = window->getBounds();

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds))
        if (! display->totalArea.contains (bounds))
            window->setBounds (bounds.constrainedWithin (display->totalArea));
}

void MainComponent::setAmbiroActive (bool active)
{
    // Before any user exists there is no engine to switch.
    if (! tree.hasProperty (StateKeys::UserArray))
        return;

    // The user's record too: otherwise the next start would bring the old
    // choice back with the user's settings.
    setTreeAndUserProperty (tree, StateKeys::DoConvolution, StateKeys::do_convolution, active);
}

void MainComponent::setTooltipsActive (bool active)
{
    if (active == areTooltipsActive())
        return;

    if (active)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this);
    else
        tooltipWindow.reset();
}

void MainComponent::adoptHeadphoneEqOfCurrentUser (bool onlyWhenDifferent)
{
    const auto eq = getCurrentUserProperty (tree, StateKeys::headphone_eq).toString();

    if (eq.isEmpty())
        return;

    if (onlyWhenDifferent && eq == readCurrentHeadset (tree).uid)
        return;

    postCurrentHeadset (tree, HeadsetInUse::record (eq));
}

void MainComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (key == StateKeys::ViewState)
    {
        showViewForState();
    }
    else if (key == StateKeys::CurrentUser)
    {
        adoptHeadphoneEqOfCurrentUser (false);
    }
    else if (key == StateKeys::UseDefaultSonarLocation)
    {
        useDefaultSonarLocation = static_cast<bool> (tree.getProperty (StateKeys::UseDefaultSonarLocation, true));
    }
    else if (key == StateKeys::TEMP_internalNotification || key == StateKeys::UILanguage)
    {
        // The ribbon's texts for the notice in force, in the language in force.
        if (skin != nullptr)
            skin->setInternalRibbonContent (tree, tree.getProperty (StateKeys::TEMP_internalNotification, 0));
    }
}

} // namespace ambiro
