#pragma once

#include "ui/toolkit/ViewBase.h"

#include <array>
#include <functional>

namespace ambiro
{

/** The frame every settings page (ViewIds 2 to 8) is drawn in: the title
    "Settings", a headline that each page fills with its own name, the back
    button, a column of seven tabs, help and support buttons and the small
    update badge behind the Updates tab.

    A page is a triple: a layout view deriving from this class, a controller
    deriving from the layout view (which attaches the frame's actions with
    attachSettingsFrameActions and keeps the badge current), and a skin view
    deriving from the controller (see QuenorSettingsFrame.h).

    Message thread only.
*/
class SettingsViewBase : public ViewBase
{
public:
    explicit SettingsViewBase (juce::ValueTree tree);
    ~SettingsViewBase() override;

    /** The frame's texts and tooltips; then the title-bar Sonar button is
        enabled (alpha 1) while `EnableSonar` is true, else disabled (alpha 0.4).
        Each page's own refresh runs this one first and then fills the headline.
    */
    void updateLocalisedTexts() override;

    /** The badge rule: visible when `DriverUpdateMessage` is not empty, or when
        `AmbiroUpdateMessage` is not empty while `TEMP_ambiroUpdateInProgress`
        is false.
    */
    static bool shouldShowUpdateBadge (const juce::ValueTree& tree);

    /** Shows or hides the badge by the rule. */
    void refreshUpdateBadge();

    /** The frame's part of a page's tree listener: the three update keys
        refresh the badge, `EnableSonar` the title-bar Sonar button. True when
        the key was one of the frame's.
    */
    bool followFrameKey (const juce::Identifier& key);

    /** The tab of a settings ViewId (2 to 8), or null for any other id. */
    juce::TextButton* getTabFor (int viewId) noexcept;

    /** The seven tabs in the order of the column: General, User Profile,
        Sound, Head Tracking, Accessibility, Tutorials, Updates.
    */
    std::array<juce::TextButton*, 7> getTabsInColumnOrder() noexcept;

    juce::Label settingsLabel { "settingsLabel" };
    juce::Label headlineLabel { "headlineLabel" };
    juce::TextButton backButton { "backButton" };
    juce::TextButton helpButton { "helpButton" };
    juce::TextButton supportButton { "supportButton" };
    juce::TextButton generalButton { "generalButton" };
    juce::TextButton audioButton { "audioButton" };
    juce::TextButton headTrackingButton { "headTrackingButton" };
    juce::TextButton usersButton { "usersButton" };
    juce::TextButton sonarButton { "sonarButton" };
    juce::TextButton tutorialsButton { "tutorialsButton" };
    juce::TextButton updatesButton { "updatesButton" };
    juce::TextButton updatesAlertIcon { "updatesAlertIcon" };

private:
    void refreshSonarButton();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsViewBase)
};

/** What a settings controller hands outside the page; tests replace them. */
struct SettingsPageServices
{
    /** Invokes a command asynchronously on the program's command manager. */
    std::function<void (int commandId)> invokeCommand;

    /** Opens an http or https address in the user's browser; false when refused. */
    std::function<bool (const juce::String& url)> openUrl;

    /** The program's command manager and openExternalUrl. */
    static SettingsPageServices makeDefault();
};

/** Attaches the frame's actions, as every settings controller does: back to
    the home screen, each tab but the page's own to its page (its own tab gets
    no action), help to the help centre, support to the help desk page with
    the user's details, and the title-bar Sonar button to `ToggleSonar`.
*/
void attachSettingsFrameActions (SettingsViewBase& page, int ownViewId, const SettingsPageServices& services);

} // namespace ambiro
