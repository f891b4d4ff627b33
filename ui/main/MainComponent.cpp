#include "ui/main/MainComponent.h"

#include "core/Commands.h"
#include "core/HeadsetDatabase.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserSettings.h"
#include "core/ViewId.h"
#include "ui/settings/QuenorAutoUpdateView.h"
#include "ui/toolkit/AlertWindows.h"
#include "ui/toolkit/QuenorSkin.h"
#include "ui/toolkit/QuenorTitledView.h"

namespace ambiro
{
namespace
{
juce::Rectangle<int> getMainDisplayUserArea()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;

    return { 0, 0, 1920, 1040 };
}
} // namespace

MainComponent::MainComponent (juce::ValueTree stateTree) : state (std::move (stateTree))
{
    buildSkinViews();
    setSize (620, 617);

    state.addListener (this);
    showCurrentView();

    if (skin != nullptr)
        skin->setInternalRibbonContent (state, state.getProperty (StateKeys::TEMP_internalNotification));
}

MainComponent::~MainComponent()
{
    state.removeListener (this);
    removeAllChildren();
    views.clear();
    skin.reset();
}

void MainComponent::buildSkinViews()
{
    JUCE_ASSERT_MESSAGE_THREAD

    removeAllChildren();
    views.clear();
    skin.reset(); // its drawables go before the new skin builds its own

    QuenorSkin::Services screens;
    screens.screens[autoUpdateView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorAutoUpdateView> (std::move (tree)); };
    skin = std::make_unique<QuenorSkin> (state, std::move (screens));
    skin->loadResources (getHeadsetDatabase(), state);
    skin->createViews (views, state);
    juce::LookAndFeel::setDefaultLookAndFeel (skin->getAlertWindowLookAndFeel (state));

    for (auto& [id, view] : views)
    {
        view->setBounds (getLocalBounds());
        view->setVisible (false);
        view->setEnabled (false);
        addChildComponent (*view);
    }
}

juce::String MainComponent::getViewText() const
{
    const int shown = state.getProperty (StateKeys::ViewState, 0);

    if (const auto key = getViewTitleKey (shown); key.isNotEmpty())
        return localise (key);

    return "View " + juce::String (shown);
}

void MainComponent::updateLocalisedTexts()
{
    if (skin != nullptr)
        skin->updateAllViewTexts (views);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1d22));
}

void MainComponent::resized()
{
    for (auto& [id, view] : views)
        if (view != nullptr)
            view->setBounds (getLocalBounds());
}

void MainComponent::showCurrentView()
{
    const int shown = state.getProperty (StateKeys::ViewState, 0);

    for (auto& [id, view] : views)
    {
        if (view == nullptr)
            continue;

        if (id == shown)
        {
            // The view's own size; the window fits its content.
            if (const auto preferred = view->getPreferredBounds(); ! preferred.isEmpty())
                setSize (preferred.getWidth(), preferred.getHeight());
        }

        view->setVisible (id == shown);
        view->setEnabled (id == shown);
    }
}

juce::Rectangle<int> MainComponent::getUserAreaOfWindowDisplay() const
{
    if (isShowing())
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
            return display->userArea;

    return getMainDisplayUserArea();
}

void MainComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (key == StateKeys::ViewState)
        showCurrentView();
    else if ((key == StateKeys::TEMP_internalNotification || key == StateKeys::UILanguage) && skin != nullptr)
        skin->setInternalRibbonContent (state, state.getProperty (StateKeys::TEMP_internalNotification));
}

void MainComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray ({ CommandIds::AlertNoHTDependencies, CommandIds::InitUserSettings,
                         CommandIds::ApplyCurrentUserSettings, CommandIds::ApplyDefaultSettings });
}

void MainComponent::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    switch (id)
    {
        case CommandIds::AlertNoHTDependencies:
            info.setInfo ("AlertNoHTDependencies", "Warn that head tracking cannot run", "Main", 0);
            break;
        case CommandIds::InitUserSettings:
            info.setInfo ("InitUserSettings", "Complete the settings of every user", "Main", 0);
            break;
        case CommandIds::ApplyCurrentUserSettings:
            info.setInfo ("ApplyCurrentUserSettings", "Apply the current user's settings", "Main", 0);
            break;
        case CommandIds::ApplyDefaultSettings:
            info.setInfo ("ApplyDefaultSettings", "Reset the settings to their defaults", "Main", 0);
            break;
        default:
            break;
    }
}

bool MainComponent::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case CommandIds::AlertNoHTDependencies:
            showLocalisedAlert ("WARN_HT_DEPENDENCIES_MISSING_TITLE", "WARN_HT_DEPENDENCIES_MISSING_MESSAGE");
            setTreeAndUserProperty (state, StateKeys::DoHeadTracking, StateKeys::do_head_tracking, false);
            return true;
        case CommandIds::InitUserSettings:
            initUserSettings (state, getMainDisplayUserArea());
            return true;
        case CommandIds::ApplyCurrentUserSettings:
            applyCurrentUserSettings (state);
            return true;
        case CommandIds::ApplyDefaultSettings:
            applyDefaultSettings (state, getUserAreaOfWindowDisplay());
            return true;
        default:
            return false;
    }
}

} // namespace ambiro
