/*
 * Fills the live state tree at start-up and then picks the first screen. applyStartValues merges
 * the tree read from the state file with a table of defaults, and adds positions computed from the
 * display's area and a few keys with rules of their own. resolveStartView has to follow it: it
 * reads the registration flag and last setup step from the state, but the user list from the
 * loaded tree. ValueTree is a handle to shared data, so the by-value state parameters write into
 * the caller's tree.
 */
#include "core/StartValues.h"

#include "core/CurrentHeadset.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/SurroundLayout.h"
#include "core/ViewId.h"

namespace ambiro
{
namespace
{
struct StartValue
{
    // Held by reference, so an entry must name an identifier object that outlives the table; a
    // temporary made from a string would dangle.
    const juce::Identifier& key;
    juce::var value;
};

// The first group, in the order in which start-up writes (and logs) them.
std::vector<StartValue> getFirstGroup()
{
    using namespace StateKeys;

    // The C++ type of a default becomes the type of the stored var: 1.0 is kept as a double, 1 as
    // an int and true as a bool.
    return {
        { DoConvolution, true },
        { DoHeadTracking, false },
        { TEMP_HTImageStreamValid, true },
        { EnableSonar, false },
        { BufferSize, StateDefaults::bufferSize },
        { NoNetwork, false },
        { CurrentUser, 0 },
        { CurrentUserHRTFsAllowed, 0 },
        { CurrentUserHRTFsRequested, 0 },
        { CurrentUserHRTFsLeft, 0 },
        { CurrentUserPullsAllowed, 0 },
        { CurrentUserPullsRequested, 0 },
        { CurrentUserPullsLeft, 0 },
        { TEMP_DontSaveOnExit, false },
        { TEMP_HRTFhasNFIR, false },
        { TEMP_HRTFhasCFIR, false },
        { WarnNoAudio, true },
        { TEMP_internalRibbonLocked, false },
        { SliderGainInverse, 1.0 },
        { GameMode, 0 },
        { GameModeSonar, 0 },
        { LaunchOnStart, true },
        { CloseOnX, false },
        { GlobalHotkeys, true },
        { UITheme, 1 },
        { SurroundType, surround71Layout },
        { DetectAudioConfig, true },
        { WarnDisableDetection, true },
        { PreGainBoost, 2 },
        { TEMP_MaxDistance, 3 },
        { AmbiroLevel, 0 },
        { EdgePanelShow, true },
        { EdgePanelLocation, 0 },
        { PanelDisplayEdgeIsCommon, true },
        { EdgePanelColor, 8 },
        { SonarWindowSize, 1 },
        { VisualizerSensitivity, 0.725 },
        { SonarWindowTransparency, 0.379 },
        { UseDefaultSonarLocation, true },
        { MainWindowX, -1 },
        { MainWindowY, -1 },
        { ShowHomeViewTutorial, true },
        { HTCameraName, juce::String() },
        { HTCameraIndex, -1 },
        { FlipHTCameraPreview, false },
        { TEMP_UseHeadphoneEQ, false },
        { TEMP_NumBadImageAttempts, 0 },
        { NotificationID, juce::String (StateDefaults::notificationId) },
        { NotificationServed, false },
        { ScalingFactor, 1.0 },
        { EnableScalingFactor, true },
        { AspectRatioFactor, -1.0 },
        { UsingGenericHRTF, false },
        { SelectedTutorialIdx, 0 },
        { SonarHotKey, juce::String (StateDefaults::sonarHotKey) },
        { GameModeHotKey, juce::String (StateDefaults::gameModeHotKey) },
        { TEMP_HasHTDependencies, true },
    };
}

// Shows the head-tracking tutorial when the file holds a user list but no record that the tutorial
// was seen. The seen flag is then set in the state, so once that is saved, the next start turns
// the tutorial off.
void applyTutorialRule (juce::ValueTree state, const juce::ValueTree& loaded)
{
    const bool seen = loaded.getProperty (StateKeys::HeadTrackingTutorialSeen, false);
    state.setProperty (StateKeys::ShowHeadTrackingTutorial, loaded.hasProperty (StateKeys::UserArray) && ! seen,
                       nullptr);
    state.setProperty (StateKeys::HeadTrackingTutorialSeen, true, nullptr);
}

// Must run before resolveStartView, which reads FirstRegistrationComplete and LastActiveViewState
// from the state rather than from the file.
void applySecondGroup (juce::ValueTree state, const juce::ValueTree& loaded)
{
    using namespace StateKeys;

    setLoadedOrDefault (state, loaded, CurrentHeadset, HeadsetInUse::record (StateDefaults::currentHeadset).toVar());

    // Registration is taken only from the file: a value set earlier in this run does not count.
    state.setProperty (FirstRegistrationComplete, loaded.getProperty (FirstRegistrationComplete, false), nullptr);

    setLoadedOrDefault (state, loaded, PreregUserEmail, juce::String());
    setLoadedOrDefault (state, loaded, LastActiveViewState, "FTUI_WELCOME");
    setLoadedOrDefault (state, loaded, StartingFromWelcome, true);
}

// Maps the last step's name to the screen to resume. FTUI_FINISH goes back to the QR screen, and
// an empty or unknown name starts at the welcome screen.
int getSetupViewFor (const juce::String& lastActiveView)
{
    if (lastActiveView == "FTUI_PIN")
        return ftuiPinView;

    if (lastActiveView == "FTUI_QR" || lastActiveView == "FTUI_FINISH")
        return ftuiQrView;

    if (lastActiveView == "HOME")
        return homeView;

    return ftuiWelcomeView;
}
} // namespace

juce::var getDefaultStartValue (const juce::Identifier& key)
{
    for (const auto& start : getFirstGroup())
        if (start.key == key)
            return start.value;

    return {};
}

void setLoadedOrDefault (juce::ValueTree state, const juce::ValueTree& loaded, const juce::Identifier& key,
                         const juce::var& defaultValue)
{
    // The test is for the property's presence, not its content, so a void value in the file still
    // wins. An invalid loaded tree has no properties and leads to the second test.
    if (loaded.hasProperty (key))
        state.setProperty (key, loaded.getProperty (key), nullptr);
    else if (! state.hasProperty (key))
        state.setProperty (key, defaultValue, nullptr);
}

int getSonarWindowSide (int sonarWindowSize)
{
    switch (sonarWindowSize)
    {
        case 0:
            return 125;
        case 2:
            return 225;
        default:
            return 175;
    }
}

juce::Point<int> getDefaultSonarWindowPosition (juce::Rectangle<int> userArea, int sonarWindowSize)
{
    // For a user area at 0, 0 of 1920 by 1040 and size 1, the centre is 960 and the width with
    // margin 195, half of which is 97 in whole numbers: the window goes to x 863, y 20.
    const int cx = userArea.getX() + userArea.getWidth() / 2;
    return { cx - (getSonarWindowSide (sonarWindowSize) + 20) / 2, userArea.getY() + 20 };
}

void applyDisplayPositions (juce::ValueTree state, const juce::ValueTree& loaded, juce::Rectangle<int> area)
{
    using namespace StateKeys;

    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int cx = x + w / 2;

    // The size has to be in the state by now, which the first group sees to; otherwise the
    // position is worked out for the medium window even if the file names another size.
    const auto sonar = getDefaultSonarWindowPosition (area, state.getProperty (SonarWindowSize, 1));
    setLoadedOrDefault (state, loaded, SonarWindowX, sonar.x);
    setLoadedOrDefault (state, loaded, SonarWindowY, sonar.y);
    setLoadedOrDefault (state, loaded, EdgePanelTopX, cx - 125);
    setLoadedOrDefault (state, loaded, EdgePanelTopY, y);
    setLoadedOrDefault (state, loaded, EdgePanelBottomX, cx - 125);
    // Bottom and right are the coordinates just past the area: a display at x 0 with width 1920
    // gives 1920. The side panels start a seventh of the height down, so a height of 1040 gives
    // 148.
    setLoadedOrDefault (state, loaded, EdgePanelBottomY, y + h);
    setLoadedOrDefault (state, loaded, EdgePanelLeftX, x);
    setLoadedOrDefault (state, loaded, EdgePanelLeftY, y + h / 7);
    setLoadedOrDefault (state, loaded, EdgePanelRightX, x + w);
    setLoadedOrDefault (state, loaded, EdgePanelRightY, y + h / 7);
}

void applyStartValues (juce::ValueTree state, const juce::ValueTree& loaded, juce::Rectangle<int> mainUserArea)
{
    for (const auto& start : getFirstGroup())
        setLoadedOrDefault (state, loaded, start.key, start.value);

    applyTutorialRule (state, loaded);
    applyDisplayPositions (state, loaded, mainUserArea);
    applySecondGroup (state, loaded);

    setLoadedOrDefault (state, loaded, StateKeys::UILanguage, 1);
    setLoadedOrDefault (state, loaded, StateKeys::EQLow, 1);
    setLoadedOrDefault (state, loaded, StateKeys::EQMid, 1);
    setLoadedOrDefault (state, loaded, StateKeys::EQHigh, 1);

    // The service addresses are taken only when the file names one: while it
    // names none, the built-in address applies, even when that changes.
    for (const auto* key : { &StateKeys::HelpPageURL, &StateKeys::ReachabilityTestPageURL })
        if (loaded.hasProperty (*key))
            state.setProperty (*key, loaded.getProperty (*key), nullptr);

    // A window hidden at the last quit comes back at the next start.
    state.setProperty (StateKeys::Visible, true, nullptr);
}

StartViewOutcome resolveStartView (juce::ValueTree state, const juce::ValueTree& loaded, const HrtfSelector& selectHrtf)
{
    using namespace StateKeys;

    const bool registered = state.getProperty (FirstRegistrationComplete, false);

    // Either sign of an earlier registration is enough. A list that could not be parsed is present
    // but void, so it also comes here and ends in registeredWithoutUser, not in a setup screen.
    if (registered || loaded.hasProperty (UserArray))
    {
        const auto users = loaded.getProperty (UserArray);
        const auto* list = users.getArray();
        const int savedIndex = loaded.getProperty (CurrentUser, 0);
        const int index = savedIndex == -1 ? 0 : savedIndex;

        // No saved user to start from: the first-time setup starts over instead
        // of running a registered program without a user.
        if (list == nullptr || list->isEmpty())
        {
            state.setProperty (LastActiveViewState, "FTUI_WELCOME", nullptr);
            changeViewState (state, ftuiWelcomeView);
            return StartViewOutcome::registeredWithoutUser;
        }

        // A saved index outside the list falls back to the first user.
        const int userIndex = juce::isPositiveAndBelow (index, list->size()) ? index : 0;
        const auto& user = list->getReference (userIndex);

        state.setProperty (FirstRegistrationComplete, true, nullptr);
        state.setProperty (LastActiveViewState, "HOME", nullptr);
        // The list and the corrected index go into the state before selectHrtf is called, since
        // the selector is given the state tree and picks from the current user's catalogue.
        state.setProperty (UserArray, users, nullptr);
        state.setProperty (CurrentUser, userIndex, nullptr);

        const int hrtfIndex = user.getProperty (StateKeys::curr_hrtf, 0);
        // The selector's answer alone is not enough: CurrentHRTF must also be non-empty
        // afterwards. An empty selector counts as a failure instead of being called, which would
        // throw.
        const bool selected = selectHrtf != nullptr && selectHrtf (state, hrtfIndex)
                              && state.getProperty (CurrentHRTF).toString().isNotEmpty();

        const auto userId = user.getProperty (StateKeys::user_id, {}).toString();

        // A user with an id keeps a view that is already set in the state; home is chosen when
        // there is no id or no view yet.
        if (userId.isEmpty() || static_cast<int> (state.getProperty (ViewState, noView)) == noView)
            changeViewState (state, homeView);

        return selected ? StartViewOutcome::registeredUser : StartViewOutcome::hrtfNotSelected;
    }

    const auto last = state.getProperty (LastActiveViewState).toString();
    const int view = getSetupViewFor (last);

    if (view != ftuiWelcomeView)
        state.setProperty (StartingFromWelcome, false, nullptr);

    changeViewState (state, view);
    return StartViewOutcome::setupScreen;
}

} // namespace ambiro
