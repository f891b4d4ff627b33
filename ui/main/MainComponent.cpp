#include "ui/main/MainComponent.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/Typefaces.h"
#include "core/UserSettings.h"
#include "core/ViewId.h"
#include "ui/toolkit/AlertWindows.h"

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
    viewLabel.setJustificationType (juce::Justification::centred);
    viewLabel.setFont (getFont (TypefaceSlot::gothamMedium, 28.0f));
    addAndMakeVisible (viewLabel);

    welcomeLabel.setJustificationType (juce::Justification::centred);
    welcomeLabel.setFont (getFont (TypefaceSlot::gothamRegular, 18.0f));
    addAndMakeVisible (welcomeLabel);
    updateLocalisedTexts();

    state.addListener (this);
    showCurrentView();
    setSize (620, 617);
}

MainComponent::~MainComponent()
{
    state.removeListener (this);
}

juce::String MainComponent::getViewText() const
{
    namespace Keys = LocalisationKeys;

    // The title of each screen, until the screen itself is built.
    static const std::map<int, const char*> titles {
        { homeView, Keys::HV_ACTIVATE_BUTTON },
        { settingsGeneralView, Keys::SG_STR_HEADLINE_GENERAL },
        { settingsAudioView, Keys::SA_STR_HEADLINE_AUDIO },
        { settingsHeadTrackingView, Keys::SHT_HEADLINE_LABEL },
        { settingsUsersView, Keys::SUS_STR_HEADLINE_USER },
        { settingsSonarView, Keys::SS_STR_HEADLINE_SONAR },
        { settingsTutorialsView, Keys::STU_HEADLINE_LABEL },
        { settingsUpdatesView, Keys::SUP_STR_HEADLINE_UPDATES },
        { ftuiWelcomeView, Keys::FW_INFO_TEXT_EDITOR },
        { ftuiPinView, Keys::FP_HEADLINE_LABEL },
        { ftuiQrView, Keys::FQ_HEADLINE_LABEL },
        { ftuiHeadTrackingView, Keys::SHT_HEADLINE_LABEL },
        { ftuiFinishView, Keys::FF_HEADLINE_LABEL },
        { sonarView, Keys::SS_MAP_SECTION_LABEL },
        { webStoreView, Keys::SET_STORE_BUTTON },
        { autoUpdateView, Keys::AU_HEADLINE_LABEL },
    };

    const int shown = state.getProperty (StateKeys::ViewState, 0);

    if (const auto it = titles.find (shown); it != titles.end())
        return localise (it->second);

    return "View " + juce::String (shown);
}

void MainComponent::updateLocalisedTexts()
{
    welcomeLabel.setText (localise (LocalisationKeys::FW_INFO_TEXT_EDITOR), juce::dontSendNotification);
    viewLabel.setText (getViewText(), juce::dontSendNotification);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1d22));
}

void MainComponent::resized()
{
    // Above the centre, where alert windows do not cover it.
    auto top = getLocalBounds().removeFromTop (160);
    viewLabel.setBounds (top.removeFromTop (120));
    welcomeLabel.setBounds (top);

    for (auto& [id, view] : views)
        if (view != nullptr)
            view->setBounds (getLocalBounds());
}

void MainComponent::showCurrentView()
{
    const int shown = state.getProperty (StateKeys::ViewState, 0);

    for (auto& [id, view] : views)
        if (view != nullptr)
            view->setVisible (id == shown);

    viewLabel.setText (getViewText(), juce::dontSendNotification);
    viewLabel.setVisible (views.find (shown) == views.end());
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
    else if (key == StateKeys::TEMP_internalNotification && skin != nullptr)
        skin->setInternalRibbonContent (state, state.getProperty (key));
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
