/*
 * Gives the program one shared name for the properties of the state tree and for the fields of the
 * user records inside it. Code reads or writes a value by passing one of these constants to a
 * juce::ValueTree or to a record, and a tree listener receives the same identifier back when the
 * value changes. Because the constants are inline, the including sources share one object per key,
 * and comparing two identifiers compares pooled addresses, not characters. Declaration order
 * carries no meaning: tree keys, run-time keys and record fields are partly mixed, so the spelling
 * tells them apart. The plain constants at the end are values, not keys.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace ambiro
{

/** The keys of the state tree. Each constant's text is exactly the key's name.

    UpperCamelCase keys are saved in the state file, keys that begin "TEMP_"
    are run-time state and never saved, and lower_snake_case keys are fields of
    a user record inside UserArray (never properties of the tree itself).
*/
namespace StateKeys
{
    // The tree's type name.
    inline const juce::Identifier root { "root" };

    // Saved as text under this name in the state file in place of UserArray.
    inline const juce::Identifier JSON_UserArray { "JSON_UserArray" };

    // The value has to be a juce array whose elements are objects, since getCurrentUserRecord asks
    // it for an array and then for the object at the CurrentUser index. If it holds text instead,
    // such as the saved JSON form, that lookup yields null and the user counts as absent. Fields
    // changed inside a record do not trigger the tree's listeners.
    inline const juce::Identifier UserArray { "UserArray" };
    inline const juce::Identifier OutputDevices { "OutputDevices" };
    // A tree property, so a changed value reaches the tree's listeners. The similarly named
    // do_convolution is a separate key for the user record, and writing one leaves the other as it
    // was. setTreeAndUserProperty takes both names and keeps the two copies equal.
    inline const juce::Identifier DoConvolution { "DoConvolution" };
    inline const juce::Identifier TEMP_ChannelLevels { "TEMP_ChannelLevels" };
    // A record field although it stands among tree keys. Read it with getCurrentUserProperty;
    // asking the tree itself for it gives void, which converts to false without any error.
    inline const juce::Identifier do_convolution { "do_convolution" };
    inline const juce::Identifier BufferSize { "BufferSize" };
    inline const juce::Identifier NotificationID { "NotificationID" };
    // Holds text, as its default "0" in StateDefaults shows, so code that needs a number has to
    // convert it first.
    inline const juce::Identifier CurrentHeadset { "CurrentHeadset" };
    // Holds the combination as text in the form of the default "alt + 3", with spaces around the
    // plus sign. Code that builds or parses such texts depends on that exact form.
    inline const juce::Identifier SonarHotKey { "SonarHotKey" };
    inline const juce::Identifier GameModeHotKey { "GameModeHotKey" };
    inline const juce::Identifier DoHeadTracking { "DoHeadTracking" };
    inline const juce::Identifier TEMP_HTImageStreamValid { "TEMP_HTImageStreamValid" };
    inline const juce::Identifier EnableSonar { "EnableSonar" };
    inline const juce::Identifier NoNetwork { "NoNetwork" };
    // A zero-based position in UserArray, not a user_id. With three records, 0 to 2 select one,
    // while 3 or a missing key (read as -1) means no current user. Removing or reordering records
    // can therefore make the same number point at a different user.
    inline const juce::Identifier CurrentUser { "CurrentUser" };
    // This and the five keys after it are ordinary tree properties, not part of the selected
    // record. Changing CurrentUser does not recalculate them, so they keep the previous user's
    // numbers until something writes them again.
    inline const juce::Identifier CurrentUserHRTFsAllowed { "CurrentUserHRTFsAllowed" };
    inline const juce::Identifier CurrentUserHRTFsRequested { "CurrentUserHRTFsRequested" };
    inline const juce::Identifier CurrentUserHRTFsLeft { "CurrentUserHRTFsLeft" };
    inline const juce::Identifier CurrentUserPullsAllowed { "CurrentUserPullsAllowed" };
    inline const juce::Identifier CurrentUserPullsRequested { "CurrentUserPullsRequested" };
    inline const juce::Identifier CurrentUserPullsLeft { "CurrentUserPullsLeft" };
    // Being a run-time key, it is absent from the state file, so a value set in one run cannot
    // carry over into the next.
    inline const juce::Identifier TEMP_DontSaveOnExit { "TEMP_DontSaveOnExit" };
    inline const juce::Identifier TEMP_HRTFhasNFIR { "TEMP_HRTFhasNFIR" };
    inline const juce::Identifier TEMP_HRTFhasCFIR { "TEMP_HRTFhasCFIR" };
    inline const juce::Identifier WarnNoAudio { "WarnNoAudio" };
    inline const juce::Identifier TEMP_internalRibbonLocked { "TEMP_internalRibbonLocked" };
    inline const juce::Identifier SliderGainInverse { "SliderGainInverse" };
    inline const juce::Identifier GameMode { "GameMode" };
    inline const juce::Identifier GameModeSonar { "GameModeSonar" };
    inline const juce::Identifier LaunchOnStart { "LaunchOnStart" };
    inline const juce::Identifier CloseOnX { "CloseOnX" };
    inline const juce::Identifier GlobalHotkeys { "GlobalHotkeys" };
    inline const juce::Identifier UITheme { "UITheme" };
    // Holds a SurroundLayout number, which is a channel count and not a list position: 6 stands
    // for 5.1 and 8 for 7.1. A stored 4 is a known layout, yet isRenderedLayout returns false for
    // it, so check a value with that function before rendering.
    inline const juce::Identifier SurroundType { "SurroundType" };
    inline const juce::Identifier DetectAudioConfig { "DetectAudioConfig" };
    inline const juce::Identifier WarnDisableDetection { "WarnDisableDetection" };
    inline const juce::Identifier PreGainBoost { "PreGainBoost" };
    inline const juce::Identifier TEMP_MaxDistance { "TEMP_MaxDistance" };
    inline const juce::Identifier AmbiroLevel { "AmbiroLevel" };
    inline const juce::Identifier EdgePanelShow { "EdgePanelShow" };
    inline const juce::Identifier EdgePanelLocation { "EdgePanelLocation" };
    inline const juce::Identifier PanelDisplayEdgeIsCommon { "PanelDisplayEdgeIsCommon" };
    inline const juce::Identifier EdgePanelColor { "EdgePanelColor" };
    inline const juce::Identifier SonarWindowSize { "SonarWindowSize" };
    inline const juce::Identifier VisualizerSensitivity { "VisualizerSensitivity" };
    inline const juce::Identifier SonarWindowTransparency { "SonarWindowTransparency" };
    inline const juce::Identifier UseDefaultSonarLocation { "UseDefaultSonarLocation" };
    // The window position has no snake_case counterpart among the record fields, so it belongs to
    // the tree as a whole and stays the same when the current user changes. The sonar window
    // differs, having sonar_window_x and sonar_window_y as record fields.
    inline const juce::Identifier MainWindowX { "MainWindowX" };
    inline const juce::Identifier MainWindowY { "MainWindowY" };
    inline const juce::Identifier ShowHomeViewTutorial { "ShowHomeViewTutorial" };
    // The record fields include ht_camera_name but no matching field for HTCameraIndex. The name
    // can thus be kept per user through setTreeAndUserProperty, while the index exists in the tree
    // alone.
    inline const juce::Identifier HTCameraName { "HTCameraName" };
    inline const juce::Identifier HTCameraIndex { "HTCameraIndex" };
    inline const juce::Identifier FlipHTCameraPreview { "FlipHTCameraPreview" };
    // The value is lost at exit because of its prefix. The record field headphone_eq has no such
    // prefix and is saved along with the user records.
    inline const juce::Identifier TEMP_UseHeadphoneEQ { "TEMP_UseHeadphoneEQ" };
    inline const juce::Identifier TEMP_NumBadImageAttempts { "TEMP_NumBadImageAttempts" };
    inline const juce::Identifier NotificationServed { "NotificationServed" };
    inline const juce::Identifier ScalingFactor { "ScalingFactor" };
    inline const juce::Identifier EnableScalingFactor { "EnableScalingFactor" };
    inline const juce::Identifier AspectRatioFactor { "AspectRatioFactor" };
    // Independent of UseAmbiroHRTF further down: nothing in the tree makes one the opposite of the
    // other, so code that changes one has to decide about the other itself.
    inline const juce::Identifier UsingGenericHRTF { "UsingGenericHRTF" };
    inline const juce::Identifier SelectedTutorialIdx { "SelectedTutorialIdx" };
    inline const juce::Identifier TEMP_HasHTDependencies { "TEMP_HasHTDependencies" };
    inline const juce::Identifier ShowHeadTrackingTutorial { "ShowHeadTrackingTutorial" };
    inline const juce::Identifier HeadTrackingTutorialSeen { "HeadTrackingTutorialSeen" };
    inline const juce::Identifier SonarWindowX { "SonarWindowX" };
    inline const juce::Identifier SonarWindowY { "SonarWindowY" };
    // Each edge has its own X and Y key, so a panel can keep a different position per edge. Moving
    // it takes two writes, and listeners run after the first one. Going from (10, 20) to (30, 40)
    // with X written first, a listener briefly sees (30, 20).
    inline const juce::Identifier EdgePanelTopX { "EdgePanelTopX" };
    inline const juce::Identifier EdgePanelTopY { "EdgePanelTopY" };
    inline const juce::Identifier EdgePanelBottomX { "EdgePanelBottomX" };
    inline const juce::Identifier EdgePanelBottomY { "EdgePanelBottomY" };
    inline const juce::Identifier EdgePanelLeftX { "EdgePanelLeftX" };
    inline const juce::Identifier EdgePanelLeftY { "EdgePanelLeftY" };
    inline const juce::Identifier EdgePanelRightX { "EdgePanelRightX" };
    inline const juce::Identifier EdgePanelRightY { "EdgePanelRightY" };
    inline const juce::Identifier FirstRegistrationComplete { "FirstRegistrationComplete" };
    inline const juce::Identifier PreregUserEmail { "PreregUserEmail" };
    inline const juce::Identifier LastActiveViewState { "LastActiveViewState" };
    inline const juce::Identifier StartingFromWelcome { "StartingFromWelcome" };
    inline const juce::Identifier UILanguage { "UILanguage" };
    inline const juce::Identifier EQLow { "EQLow" };
    inline const juce::Identifier EQMid { "EQMid" };
    inline const juce::Identifier EQHigh { "EQHigh" };
    inline const juce::Identifier Visible { "Visible" };
    inline const juce::Identifier TEMP_TreeIsGrown { "TEMP_TreeIsGrown" };
    // Holds the id of the shown view, and a missing value is read as 0. Change it through
    // changeViewState: a direct write leaves PrevViewState stale, and whatever relies on that key
    // to go back would then get the wrong view.
    inline const juce::Identifier ViewState { "ViewState" };
    // Remembers one step, not a history. Going from view 1 to 2 and then to 5 leaves 2 here, and
    // the 1 is gone. Showing the current view again makes this key equal to ViewState.
    inline const juce::Identifier PrevViewState { "PrevViewState" };
    inline const juce::Identifier CurrentHRTF { "CurrentHRTF" };
    // A record-style name that differs from both CurrentHRTF in the tree and curr_hrtf_id further
    // down. The three are unrelated keys as far as lookups go, so using the wrong one reads void
    // instead of failing.
    inline const juce::Identifier hrtf_id { "hrtf_id" };
    inline const juce::Identifier CurrentHRTFimageID { "CurrentHRTFimageID" };
    inline const juce::Identifier img_id { "img_id" };
    inline const juce::Identifier CurrentOutput { "CurrentOutput" };
    inline const juce::Identifier CommunicationsOutput { "CommunicationsOutput" };
    // The lower-case "d" after HRTF is part of the key. The spelling GenericHRTFDayCounter would
    // be a different identifier, and since this key is saved, correcting the case would orphan the
    // value in existing state files.
    inline const juce::Identifier GenericHRTFdayCounter { "GenericHRTFdayCounter" };
    inline const juce::Identifier DriverUpdateMessage { "DriverUpdateMessage" };
    inline const juce::Identifier DriverUpdateReleaseNotes { "DriverUpdateReleaseNotes" };
    inline const juce::Identifier DriverUpdateURL { "DriverUpdateURL" };
    inline const juce::Identifier AmbiroUpdateMessage { "AmbiroUpdateMessage" };
    inline const juce::Identifier AmbiroUpdateAvailable { "AmbiroUpdateAvailable" };
    inline const juce::Identifier GenericHRTFUpdateAvailable { "GenericHRTFUpdateAvailable" };
    inline const juce::Identifier TEMP_ieSampleRate { "TEMP_ieSampleRate" };
    inline const juce::Identifier TEMP_VACoutputID { "TEMP_VACoutputID" };
    inline const juce::Identifier TEMP_VACoutputFriendlyName { "TEMP_VACoutputFriendlyName" };
    inline const juce::Identifier TEMP_currOutputID { "TEMP_currOutputID" };
    inline const juce::Identifier TEMP_OutputBeforeChange { "TEMP_OutputBeforeChange" };
    inline const juce::Identifier TEMP_AudioComponentIsSetUp { "TEMP_AudioComponentIsSetUp" };
    inline const juce::Identifier TEMP_ShouldEnableVAC { "TEMP_ShouldEnableVAC" };
    inline const juce::Identifier TEMP_SonarLevels { "TEMP_SonarLevels" };
    inline const juce::Identifier TEMP_VACHasAudio { "TEMP_VACHasAudio" };
    inline const juce::Identifier TEMP_ShowNoAudioWarning { "TEMP_ShowNoAudioWarning" };
    inline const juce::Identifier TEMP_ResetAudioCheckTimer { "TEMP_ResetAudioCheckTimer" };
    inline const juce::Identifier TEMP_TestPlaying { "TEMP_TestPlaying" };
    inline const juce::Identifier TEMP_BypassVisualizerSensitivity { "TEMP_BypassVisualizerSensitivity" };
    inline const juce::Identifier TEMP_LimiterTuner { "TEMP_LimiterTuner" };
    // The limiter settings are separate properties, so changing several of them calls the
    // listeners once per changed key. A listener that reads the whole set may see new values mixed
    // with old ones until the last write.
    inline const juce::Identifier TEMP_LimiterThreshold { "TEMP_LimiterThreshold" };
    inline const juce::Identifier TEMP_LimiterTrim { "TEMP_LimiterTrim" };
    inline const juce::Identifier TEMP_LimiterAttack { "TEMP_LimiterAttack" };
    inline const juce::Identifier TEMP_LimiterRelease { "TEMP_LimiterRelease" };
    inline const juce::Identifier TEMP_LimiterKnee { "TEMP_LimiterKnee" };
    inline const juce::Identifier TEMP_HRTFOverride { "TEMP_HRTFOverride" };
    inline const juce::Identifier TEMP_HRTFAltSavePath { "TEMP_HRTFAltSavePath" };
    // Written "Hrtf" here but "HRTF" in most other keys. Identifiers are case-sensitive, so use
    // the constant and do not retype the text.
    inline const juce::Identifier TEMP_RecoverHrtfId { "TEMP_RecoverHrtfId" };
    inline const juce::Identifier TEMP_RecoverHrtfImageId { "TEMP_RecoverHrtfImageId" };
    inline const juce::Identifier TEMP_ambiroUpdateInProgress { "TEMP_ambiroUpdateInProgress" };
    inline const juce::Identifier TEMP_FTUIusername { "TEMP_FTUIusername" };
    inline const juce::Identifier TEMP_FTUIuserpass { "TEMP_FTUIuserpass" };
    inline const juce::Identifier TEMP_FTUIrequests { "TEMP_FTUIrequests" };
    inline const juce::Identifier TEMP_FTUIPromptRetake { "TEMP_FTUIPromptRetake" };
    inline const juce::Identifier TEMP_FTUIretakeQR { "TEMP_FTUIretakeQR" };
    inline const juce::Identifier TEMP_DriverUpdateRequired { "TEMP_DriverUpdateRequired" };
    inline const juce::Identifier TEMP_RefreshUserData { "TEMP_RefreshUserData" };
    inline const juce::Identifier TEMP_CurrentUserStatus { "TEMP_CurrentUserStatus" };
    inline const juce::Identifier TEMP_CurrentUserStatusExecID { "TEMP_CurrentUserStatusExecID" };
    inline const juce::Identifier TEMP_inAppMessageQueued { "TEMP_inAppMessageQueued" };
    inline const juce::Identifier TEMP_webViewUrl { "TEMP_webViewUrl" };
    inline const juce::Identifier TEMP_Parked { "TEMP_Parked" };
    inline const juce::Identifier TEMP_internalNotification { "TEMP_internalNotification" };
    // The TEMP_ribbon keys and the TEMP_internalRibbon keys below form two independent sets, and
    // writing a colour or text in one does not affect the other. Listeners run during the write,
    // so code that reacts to a show key reads whatever texts and colours the tree holds at that
    // moment. Write those first, then the show key.
    inline const juce::Identifier TEMP_ribbonShow { "TEMP_ribbonShow" };
    inline const juce::Identifier TEMP_ribbonColor { "TEMP_ribbonColor" };
    inline const juce::Identifier TEMP_ribbonButtonColor { "TEMP_ribbonButtonColor" };
    inline const juce::Identifier TEMP_ribbonButtonURL { "TEMP_ribbonButtonURL" };
    inline const juce::Identifier TEMP_ribbonButtonText { "TEMP_ribbonButtonText" };
    inline const juce::Identifier TEMP_ribbonButtonTextColor { "TEMP_ribbonButtonTextColor" };
    inline const juce::Identifier TEMP_ribbonHeaderText { "TEMP_ribbonHeaderText" };
    inline const juce::Identifier TEMP_ribbonHeaderTextColor { "TEMP_ribbonHeaderTextColor" };
    inline const juce::Identifier TEMP_internalRibbonShow { "TEMP_internalRibbonShow" };
    inline const juce::Identifier TEMP_internalRibbonColor { "TEMP_internalRibbonColor" };
    inline const juce::Identifier TEMP_internalRibbonButtonColor { "TEMP_internalRibbonButtonColor" };
    inline const juce::Identifier TEMP_internalRibbonButtonText { "TEMP_internalRibbonButtonText" };
    inline const juce::Identifier TEMP_internalRibbonButtonTextColor { "TEMP_internalRibbonButtonTextColor" };
    inline const juce::Identifier TEMP_internalRibbonHeaderText { "TEMP_internalRibbonHeaderText" };
    inline const juce::Identifier TEMP_internalRibbonHeaderTextWidth { "TEMP_internalRibbonHeaderTextWidth" };
    inline const juce::Identifier TEMP_internalRibbonHeaderTextColor { "TEMP_internalRibbonHeaderTextColor" };
    inline const juce::Identifier TEMP_internalRibbonDismissable { "TEMP_internalRibbonDismissable" };
    inline const juce::Identifier TEMP_internalRibbonAlertIconShow { "TEMP_internalRibbonAlertIconShow" };
    inline const juce::Identifier TEMP_internalRibbonShowURLButton { "TEMP_internalRibbonShowURLButton" };
    inline const juce::Identifier TEMP_internalRibbonShowChangeViewStateButton { "TEMP_internalRibbonShowChangeViewStateButton" };
    inline const juce::Identifier TEMP_internalRibbonActionButtonURL { "TEMP_internalRibbonActionButtonURL" };
    inline const juce::Identifier TEMP_internalRibbonActionButtonDestination { "TEMP_internalRibbonActionButtonDestination" };
    inline const juce::Identifier TEMP_debugLogMessage { "TEMP_debugLogMessage" };
    inline const juce::Identifier UseAmbiroHRTF { "UseAmbiroHRTF" };
    inline const juce::Identifier OffDevice { "OffDevice" };
    inline const juce::Identifier ShowFullFrequalizer { "ShowFullFrequalizer" };
    inline const juce::Identifier TEMP_TestSound { "TEMP_TestSound" };
    inline const juce::Identifier TEMP_HTangleInputFilePath { "TEMP_HTangleInputFilePath" };
    // From here to the next group stand record fields. Many repeat a tree key in snake case, and
    // such a pair is what setTreeAndUserProperty expects: tree key first, record field second.
    // Swapping the two would add a stray property to the tree.
    inline const juce::Identifier do_head_tracking { "do_head_tracking" };
    inline const juce::Identifier ambiro_level { "ambiro_level" };
    inline const juce::Identifier game_mode { "game_mode" };
    inline const juce::Identifier launch_on_start { "launch_on_start" };
    inline const juce::Identifier close_on_x { "close_on_x" };
    inline const juce::Identifier global_hotkeys { "global_hotkeys" };
    inline const juce::Identifier detect_audio_config { "detect_audio_config" };
    inline const juce::Identifier ui_theme { "ui_theme" };
    inline const juce::Identifier using_generic_hrtf { "using_generic_hrtf" };
    inline const juce::Identifier edge_panel_show { "edge_panel_show" };
    inline const juce::Identifier edge_panel_color { "edge_panel_color" };
    inline const juce::Identifier edge_panel_location { "edge_panel_location" };
    // The edges come in the order top, right, left, bottom, while the tree keys run top, bottom,
    // left, right. Pair them by name, not by position in the list.
    inline const juce::Identifier edge_panel_top_x { "edge_panel_top_x" };
    inline const juce::Identifier edge_panel_top_y { "edge_panel_top_y" };
    inline const juce::Identifier edge_panel_right_x { "edge_panel_right_x" };
    inline const juce::Identifier edge_panel_right_y { "edge_panel_right_y" };
    inline const juce::Identifier edge_panel_left_x { "edge_panel_left_x" };
    inline const juce::Identifier edge_panel_left_y { "edge_panel_left_y" };
    inline const juce::Identifier edge_panel_bottom_x { "edge_panel_bottom_x" };
    inline const juce::Identifier edge_panel_bottom_y { "edge_panel_bottom_y" };
    inline const juce::Identifier sonar_window_size { "sonar_window_size" };
    inline const juce::Identifier visualizer_sensitivity { "visualizer_sensitivity" };
    inline const juce::Identifier sonar_window_transparency { "sonar_window_transparency" };
    inline const juce::Identifier sonar_window_x { "sonar_window_x" };
    inline const juce::Identifier sonar_window_y { "sonar_window_y" };
    inline const juce::Identifier use_default_sonar_location { "use_default_sonar_location" };
    inline const juce::Identifier enable_sonar { "enable_sonar" };
    inline const juce::Identifier sonar_hot_key { "sonar_hot_key" };
    inline const juce::Identifier game_mode_hot_key { "game_mode_hot_key" };
    inline const juce::Identifier headphone_eq { "headphone_eq" };
    // This field and the three after it have no tree key of a matching name, so
    // setTreeAndUserProperty does not fit them. They are reached through the record itself, and a
    // change to them notifies no listener.
    inline const juce::Identifier skip_tonkra_warning { "skip_tonkra_warning" };
    inline const juce::Identifier in_app_messages_dismissed { "in_app_messages_dismissed" };
    inline const juce::Identifier disable_bad_ht_calibration_alert { "disable_bad_ht_calibration_alert" };
    inline const juce::Identifier bypass_no_face_popup { "bypass_no_face_popup" };
    inline const juce::Identifier ht_camera_calibration_array { "ht_camera_calibration_array" };
    inline const juce::Identifier ht_camera_name { "ht_camera_name" };
    inline const juce::Identifier ht_pitch { "ht_pitch" };
    inline const juce::Identifier ht_roll { "ht_roll" };
    inline const juce::Identifier ht_yaw { "ht_yaw" };
    inline const juce::Identifier generic_hrtf_day_stamp { "generic_hrtf_day_stamp" };
    inline const juce::Identifier generic_hrtf_day_counter { "generic_hrtf_day_counter" };

    // User records (application core): the record fields that identify the user and the HRTF in use.
    inline const juce::Identifier user_id { "user_id" };
    inline const juce::Identifier hrtfs { "hrtfs" };
    inline const juce::Identifier generic_hrtfs { "generic_hrtfs" };
    inline const juce::Identifier curr_hrtf { "curr_hrtf" };
    // Read through getCurrentUserProperty, this gives void both when no user is selected and when
    // the record lacks the field. Code that must tell the two apart has to fetch the record first.
    inline const juce::Identifier curr_hrtf_id { "curr_hrtf_id" };
    inline const juce::Identifier curr_img_id { "curr_img_id" };
    inline const juce::Identifier curr_ambiro_id { "curr_ambiro_id" };
    inline const juce::Identifier ambiro_id { "ambiro_id" };

    // Core services: the help page's base address (a setting; a built-in default when absent).
    inline const juce::Identifier HelpPageURL { "HelpPageURL" };
    // Core services: the page read to tell whether the internet is reachable (a setting; a built-in default when absent).
    inline const juce::Identifier ReachabilityTestPageURL { "ReachabilityTestPageURL" };

    // Interface toolkit: the hosts of the web store's checkout page and of the
    // maker's web pages (settings; built-in defaults when absent).
    inline const juce::Identifier StoreHost { "StoreHost" };
    inline const juce::Identifier WebHost { "WebHost" };

    // Main window: the hot-key combinations the system refused (texts in the
    // "alt + 3" form; empty when both were accepted).
    inline const juce::Identifier TEMP_RefusedHotKeys { "TEMP_RefusedHotKeys" };
    // General settings: true while the shortcut editor records a combination;
    // the main window then holds no hot key, so a key in use is recorded.
    inline const juce::Identifier TEMP_HotKeysSuspended { "TEMP_HotKeysSuspended" };
    // Web services: the service's base address and client key, plain http to a
    // loopback address (tests), and the key that installers must be signed with.
    inline const juce::Identifier WebServiceURL { "WebServiceURL" };
    inline const juce::Identifier WebServiceClientKey { "WebServiceClientKey" };
    inline const juce::Identifier AllowInsecureLoopback { "AllowInsecureLoopback" };
    inline const juce::Identifier InstallerPublicKey { "InstallerPublicKey" };
} // namespace StateKeys

/** Constants that belong with the key set. */
namespace StateDefaults
{
    // A plain character pointer, unlike the keys above. Comparing it to another pointer with ==
    // compares addresses, so turn one side into a juce::String to compare the text.
    inline constexpr const char* primaryButtonName = "PRIMARY_BUTTON";
    // An int, so it can be passed directly as the fallback when BufferSize is read from the tree.
    inline constexpr int bufferSize = 2048;
    inline constexpr const char* notificationId = "";
    inline constexpr const char* currentHeadset = "0";
    inline constexpr const char* sonarHotKey = "alt + 3";
    // Differs from sonarHotKey on purpose of use: one combination cannot trigger two separate
    // actions, so keep the two defaults distinct when changing either.
    inline constexpr const char* gameModeHotKey = "alt + 4";
} // namespace StateDefaults

} // namespace ambiro
