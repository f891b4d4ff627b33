#pragma once

#include "ui/settings/SettingsViewBase.h"
#include "ui/toolkit/FixedComboBox.h"
#include "ui/toolkit/LevelMeter.h"

#include <functional>
#include <optional>

namespace ambiro
{

/** The users page's widgets and their texts. Message thread only. */
class SettingsUsersView : public SettingsViewBase
{
public:
    explicit SettingsUsersView (juce::ValueTree tree);
    ~SettingsUsersView() override;

    void updateLocalisedTexts() override;

    FixedComboBox currentUserSelector { "currentUserSelector" };
    juce::TextButton addUserButton { "addUserButton" };
    juce::TextButton retakeButton { "retakeButton" };
    juce::TextButton profileButton { "profileButton" };
    juce::Label imagesLabel { "imagesLabel" };
    juce::Label imagesInfoLabel { "imagesInfoLabel" };
    LevelMeter imagesMeter { "imagesMeter" };
    juce::Label hrtfIdLabel { "hrtfIdLabel" };
    juce::Label hrtfIdInfoLabel { "hrtfIdInfoLabel" };
    juce::TextButton hrtfIdButton { "hrtfIdButton" };
    FixedComboBox currentImageSelector { "currentImageSelector" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsUsersView)
};

/** The users page's behaviour: switch to another registered user, add one
    (through the first-time setup), take a new ear picture within the quotas
    the web service grants, pick one of the user's personal HRTF profiles,
    see the HRTF's ID and the image submissions left, and open the account page.

    The retake's checks (network, download and image quotas, then the
    service's own count) run on a web worker with the button disabled, so the
    page answers while the service does; the worker reports by posting to the
    page for as long as it lives. A refusal raises its alert.

    Tree changes may arrive on any thread; the page is updated on the message
    thread. Everything else runs there.
*/
class SettingsUsersViewCon
    : public SettingsUsersView
    , public juce::ValueTree::Listener
{
public:
    /** The service's image counters for a user. */
    struct Quota
    {
        int imagesAllowed = -1;
        int imagesSubmitted = -1;
    };

    /** What the page uses of the program; tests replace them. */
    struct Services
    {
        SettingsPageServices page;

        /** Makes the user at the index current (message thread). */
        std::function<void (juce::ValueTree, int index)> switchUser;

        /** Makes the current user's HRTF entry current; `done` is told on the
            message thread whether it became current (a download first may
            take a while). Message thread.
        */
        std::function<void (juce::ValueTree, int entry, std::function<void (bool selected)> done)> selectProfile;

        /** True when the service's test page answers. Blocks: worker threads only. */
        std::function<bool (const juce::URL& testPage)> isReachable;

        /** The service's counters for the user, nothing when the request failed. Blocks: worker threads only. */
        std::function<std::optional<Quota> (const juce::String& userId)> fetchQuota;

        /** Runs the work on a web worker; false when refused (shutting down). */
        std::function<bool (std::function<void()> work)> startWorker;

        /** The HRTF selection and the web workers of the program; the quota
            fetch comes from the program's top, which passes it in.
        */
        static Services makeDefault (std::function<std::optional<Quota> (const juce::String&)> fetchQuota);
    };

    SettingsUsersViewCon (juce::ValueTree tree, Services services);
    ~SettingsUsersViewCon() override;

    void updateLocalisedTexts() override;
    void visibilityChanged() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    /** Re-reads every key the page shows. */
    void refreshFromStateTree();

    /** The retake's answer, once its checks have run. */
    enum class RetakeOutcome
    {
        noNetwork,      ///< command 17
        pullsExhausted, ///< command 19
        imagesExhausted, ///< command 20
        requestFailed,  ///< command 17: the service did not answer
        started         ///< the ear-picture screen is shown
    };

    void retakeEarPicture();
    bool isRetakeRunning() const noexcept { return retakeRunning; }
    void openAccountPage();
    juce::String getAccountPageUrl() const;

    /** Fills the selector with the current user's personal HRTF profiles. */
    static void fillProfileSelector (const juce::ValueTree& tree, juce::ComboBox& selector);

    /** The localised text with its first two "{_}" filled. */
    static juce::String localiseWithTwoArguments (const juce::String& key, const juce::String& first,
                                                  const juce::String& second);

    /** Called with each retake's outcome (tests watch it). */
    std::function<void (RetakeOutcome)> onRetakeEnded;

protected:
    /** The skin lays the page out again when the shown parts change. */
    virtual void layoutChanged() { }

    Services services;

private:
    void react (const juce::Identifier& key);
    void rebuildUserList();
    void showCurrentUser();
    void showImagesLeft();
    void showCurrentHrtf();
    void showGenericForm();
    void userChosen();
    void profileChosen();
    void finishRetake (RetakeOutcome outcome, int requested);

    int lastSelectedProfileId = 0;
    bool retakeRunning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsUsersViewCon)
};

} // namespace ambiro
