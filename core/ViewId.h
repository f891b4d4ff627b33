#pragma once

namespace ambiro
{

/** The number of each screen. `ViewState` holds the one shown; the numbers are
    stored in the state file, so they never change.
*/
enum ViewId : int
{
    noView = 0,
    homeView = 1,
    settingsGeneralView = 2,
    settingsAudioView = 3,
    settingsHeadTrackingView = 4,
    settingsUsersView = 5,
    settingsSonarView = 6,
    settingsTutorialsView = 7,
    settingsUpdatesView = 8,
    ftuiWelcomeView = 9,
    ftuiPinView = 10,
    ftuiQrView = 11,
    ftuiHeadTrackingView = 12,
    ftuiFinishView = 13,
    sonarView = 14,
    webStoreView = 15,
    autoUpdateView = 16,
};

} // namespace ambiro
