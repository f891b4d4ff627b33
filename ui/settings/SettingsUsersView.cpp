/*
 * Lets the user pick the current user and that user's HRTF profile, start a new ear picture and
 * open the account page. The state tree is the source of what is shown: its listener moves changes
 * to the message thread, and react sends them to the method for the affected part. Choices go the
 * other way, through Services, which change the tree. Both selectors use the list index plus one
 * as item id, since 0 means no selection in a ComboBox. A retake is checked on a worker and
 * finished on the message thread.
 */
#include "ui/settings/SettingsUsersView.h"

#include "audio/hrtf/HRTFManager.h"
#include "audio/hrtf/HrtfSelection.h"
#include "core/Commands.h"
#include "core/CoreHelpers.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "ui/toolkit/SkinAddresses.h"
#include "web/WebWorkers.h"

namespace ambiro
{

namespace K = StateKeys;

//==============================================================================
SettingsUsersView::SettingsUsersView (juce::ValueTree treeToUse) : SettingsViewBase (std::move (treeToUse))
{
    setName ("view" + juce::String (settingsUsersView));
    // A virtual call in a constructor stops at this class, so the override in SettingsUsersViewCon
    // does not run here. Its tooltips with numbers follow when the page is shown or a quota
    // changes.
    updateLocalisedTexts();

    for (auto* c : std::initializer_list<juce::Component*> {
             &currentUserSelector, &addUserButton, &retakeButton, &profileButton, &imagesLabel, &imagesInfoLabel,
             &imagesMeter, &hrtfIdLabel, &hrtfIdInfoLabel, &hrtfIdButton, &currentImageSelector })
        addAndMakeVisible (c);

    // Clicks on these labels fall through to whatever lies beneath them; child components would
    // still receive theirs.
    for (auto* label : { &imagesLabel, &imagesInfoLabel, &hrtfIdLabel, &hrtfIdInfoLabel })
        label->setInterceptsMouseClicks (false, true);
}

SettingsUsersView::~SettingsUsersView() = default;

void SettingsUsersView::updateLocalisedTexts()
{
    SettingsViewBase::updateLocalisedTexts();
    headlineLabel.setText (localise ("SUS_STR_HEADLINE_USER"), juce::dontSendNotification);

    currentUserSelector.setTextWhenNothingSelected (localise ("SUS_CURRENT_USER_SELECTOR_NOTHING_SELECTED"));
    currentUserSelector.setTextWhenNoChoicesAvailable (localise ("SUS_CURRENT_USER_SELECTOR_NO_CHOICES"));
    currentUserSelector.setTooltip (localise ("SUS_CURRENT_USER_SELECTOR_TOOLTIP"));
    addUserButton.setButtonText (localise ("SUS_ADD_USER_BUTTON"));
    addUserButton.setTooltip (localise ("SUS_ADD_USER_BUTTON_TOOLTIP"));
    // The wording depends on the HRTF in use; showGenericForm makes the same choice when that
    // changes while the page is open.
    retakeButton.setButtonText (localise (static_cast<bool> (tree.getProperty (K::UsingGenericHRTF, false))
                                              ? "SUS_RETAKE_BUTTON_GENERIC"
                                              : "SUS_RETAKE_BUTTON"));
    retakeButton.setTooltip (localise ("SUS_RETAKE_BUTTON_TOOLTIP") + juce::String::charToString (0x3000));
    profileButton.setButtonText (localise ("SUS_PROFILE_BUTTON"));
    profileButton.setTooltip (localise ("SUS_PROFILE_BUTTON_TOOLTIP"));
    imagesLabel.setText (localise ("SUS_IMAGES_LABEL"), juce::dontSendNotification);
    imagesInfoLabel.setText (localise ("SUS_IMAGES_INFO_LABEL"), juce::dontSendNotification);
    hrtfIdLabel.setText (localise ("SUS_HRTF_ID_LABEL"), juce::dontSendNotification);
    hrtfIdLabel.setTooltip (localise ("SUS_HRTF_ID_LABEL_TOOLTIP"));
    hrtfIdInfoLabel.setTooltip (localise ("SUS_HRTF_ID_INFO_LABEL_TOOLTIP"));
    hrtfIdButton.setButtonText (localise ("SUS_HRTF_ID_BUTTON"));
    hrtfIdButton.setTooltip (localise ("SUS_HRTF_ID_BUTTON_TOOLTIP"));
    currentImageSelector.setTextWhenNothingSelected (localise ("SUS_CURRENT_IMAGE_SELECTOR_NOTHING_SELECTED"));
    currentImageSelector.setTextWhenNoChoicesAvailable (localise ("SUS_CURRENT_IMAGE_SELECTOR_NO_CHOICES"));
    currentImageSelector.setTooltip (localise ("SUS_CURRENT_IMAGE_SELECTOR_TOOLTIP"));
}

//==============================================================================
SettingsUsersViewCon::Services
    SettingsUsersViewCon::Services::makeDefault (std::function<std::optional<Quota> (const juce::String&)> fetchQuota)
{
    // The quota request is supplied by the caller. If it is empty, a retake that passes the local
    // checks ends as requestFailed.
    Services s;
    s.page = SettingsPageServices::makeDefault();
    s.switchUser = [] (juce::ValueTree tree, int index) { switchCurrentUser (tree, index); };
    s.selectProfile = [] (juce::ValueTree tree, int entry, std::function<void (bool)> done)
    {
        // A file that must be downloaded first settles later; the manager tells how.
        if (selectUserHrtf (tree, entry))
            done (true);
        else
            HRTFManager::getInstance().whenSelectionSettles (std::move (done));
    };
    s.isReachable = [] (const juce::URL& page) { return isInternetReachable (page); };
    s.fetchQuota = std::move (fetchQuota);
    s.startWorker = [] (std::function<void()> work) { return startWebWorker (std::move (work)); };
    return s;
}

// Handlers are attached before the first fill. This is harmless because the fill selects with
// dontSendNotification and so does not look like a user's choice.
SettingsUsersViewCon::SettingsUsersViewCon (juce::ValueTree treeToUse, Services servicesToUse)
    : SettingsUsersView (std::move (treeToUse)), services (std::move (servicesToUse))
{
    updatesAlertIcon.setVisible (false);
    tree.addListener (this);
    attachSettingsFrameActions (*this, settingsUsersView, services.page);

    currentUserSelector.onChange = [this] { userChosen(); };
    addUserButton.onClick = [this] { changeViewState (tree, ftuiWelcomeView); };
    retakeButton.onClick = [this] { retakeEarPicture(); };
    profileButton.onClick = [this] { openAccountPage(); };
    currentImageSelector.onChange = [this] { profileChosen(); };

    refreshFromStateTree();
}

SettingsUsersViewCon::~SettingsUsersViewCon()
{
    tree.removeListener (this);
}

// Puts the arguments into the "{_}" marks from left to right. "{_} allowed, {_} used" with "5" and
// "2" becomes "5 allowed, 2 used".
juce::String SettingsUsersViewCon::localiseWithTwoArguments (const juce::String& key, const juce::String& first,
                                                            const juce::String& second)
{
    auto text = juce::translate (key);

    // An untranslated key comes back as itself; a tooltip then shows nothing.
    if (text == key)
        return key.contains ("_TOOLTIP") ? juce::String() : key;

    const juce::String placeholder ("{_}");

    for (const auto& argument : { first, second })
    {
        const auto at = text.indexOf (placeholder);

        // A text with fewer marks than arguments uses the first ones and ignores the rest.
        if (at < 0)
            break;

        text = text.replaceSection (at, placeholder.length(), argument);
    }

    // Marks left over after both arguments are removed, so the user never sees a raw placeholder.
    return text.replace (placeholder, {});
}

// Also serves as the reaction to a changed quota, because the three tooltips contain the numbers
// and have to be built again.
void SettingsUsersViewCon::updateLocalisedTexts()
{
    SettingsUsersView::updateLocalisedTexts();

    const auto allowed = tree.getProperty (K::CurrentUserHRTFsAllowed, 0).toString();
    const auto requested = tree.getProperty (K::CurrentUserHRTFsRequested, 0).toString();
    imagesLabel.setTooltip (localiseWithTwoArguments ("SUS_IMAGES_LABEL_TOOLTIP_", allowed, requested));
    imagesInfoLabel.setTooltip (localiseWithTwoArguments ("SUS_IMAGES_INFO_LABEL_TOOLTIP_", allowed, requested));
    imagesMeter.setTooltip (localiseWithTwoArguments ("SUS_IMAGES_METER_TOOLTIP_", allowed, requested));

    // The base call has just put its fixed text into imagesInfoLabel, so the count must be written
    // again afterwards. showGenericForm comes last because it hides that label for generic users
    // even when the count is 0.
    showImagesLeft();
    showGenericForm();
}

// Rebuilds what depends on the tree apart from the tooltips. showGenericForm has to stay last, as
// showImagesLeft may make a label visible that the generic form hides.
void SettingsUsersViewCon::refreshFromStateTree()
{
    rebuildUserList();
    showImagesLeft();
    showCurrentHrtf();
    showGenericForm();
}

// Brings the page up to date when it appears; hiding it needs no action, and a running retake
// continues.
void SettingsUsersViewCon::visibilityChanged()
{
    if (! isVisible())
        return;

    refreshUpdateBadge();
    updateLocalisedTexts();
    refreshFromStateTree();
    // From here on a change of the selector is measured against what the user sees now.
    lastSelectedProfileId = currentImageSelector.getSelectedId();
}

// Filters by key, then makes sure that react runs on the message thread: directly if already
// there, otherwise by a posted call.
void SettingsUsersViewCon::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    static const juce::Identifier* const followed[] = {
        &K::UserArray,          &K::TEMP_RefreshUserData,       &K::CurrentUser,        &K::CurrentUserHRTFsLeft,
        &K::CurrentUserHRTFsAllowed, &K::CurrentUserHRTFsRequested, &K::CurrentHRTF,    &K::UsingGenericHRTF,
        &K::DriverUpdateMessage, &K::AmbiroUpdateMessage,       &K::TEMP_ambiroUpdateInProgress, &K::EnableSonar,
        &K::UITheme,
    };

    // The identifiers are compared through pointers to the key constants, so the table holds no
    // copies. The test comes before the thread change, which keeps unrelated writes from posting
    // messages.
    if (std::none_of (std::begin (followed), std::end (followed), [&key] (auto* k) { return *k == key; }))
        return;

    // The web client writes the quotas and the HRTF from its workers.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        react (key);
        return;
    }

    // The key is copied into the closure, since the reference ends with this call, and the page
    // may be gone by the time the message arrives.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SettingsUsersViewCon> (this), key]
                                     {
                                         if (safe != nullptr)
                                             safe->react (key);
                                     });
}

void SettingsUsersViewCon::react (const juce::Identifier& key)
{
    // A key handled by the shared frame ends here, without a new layout of this page.
    if (followFrameKey (key))
        return;

    // Quota keys take the longer way through updateLocalisedTexts, because the numbers appear in
    // tooltips as well as in the label and the meter.
    if (key == K::UserArray || key == K::TEMP_RefreshUserData)
        rebuildUserList();
    else if (key == K::CurrentUser)
        showCurrentUser();
    else if (key == K::CurrentUserHRTFsLeft || key == K::CurrentUserHRTFsAllowed || key == K::CurrentUserHRTFsRequested)
        updateLocalisedTexts();
    else if (key == K::CurrentHRTF)
        showCurrentHrtf();
    else if (key == K::UsingGenericHRTF)
        showGenericForm();

    layoutChanged();
}

// Fills the user selector from UserArray and then selects the current user. If the property holds
// no array, the list stays as it is.
void SettingsUsersViewCon::rebuildUserList()
{
    const auto* users = tree.getProperty (K::UserArray).getArray();

    if (users == nullptr)
        return;

    currentUserSelector.setVisible (true);
    currentUserSelector.clear (juce::dontSendNotification);

    // A record without an id gets no item; the others keep their positions.
    for (int i = 0; i < users->size(); ++i)
    {
        const auto id = users->getReference (i).getProperty (K::user_id, {}).toString();

        // The id comes from the position in the array and not from the number of items. The users
        // "u1", "", "u2" give items 1 and 3, and choosing item 3 leads back to index 2.
        if (id.isNotEmpty())
            currentUserSelector.addItem (id, i + 1);
    }

    showCurrentUser();
}

// Selects the user and then that user's profile, without notifying the handlers. A missing
// CurrentUser reads as -1, which becomes id 0 and clears the selection.
void SettingsUsersViewCon::showCurrentUser()
{
    const int current = tree.getProperty (K::CurrentUser, -1);
    currentUserSelector.setSelectedId (current + 1, juce::dontSendNotification);
    fillProfileSelector (tree, currentImageSelector);

    if (auto* record = getCurrentUserRecord (tree))
        currentImageSelector.setSelectedId ((int) record->getProperty (K::curr_hrtf) + 1, juce::dontSendNotification);

    // Recorded as the starting point for profileChosen, so that a selection made by the program
    // does not count as a change.
    lastSelectedProfileId = currentImageSelector.getSelectedId();
}

// Splits the allowance into two meter levels: 5 allowed with 2 left gives 2 and 3. The number
// itself is shown as text only at 0.
void SettingsUsersViewCon::showImagesLeft()
{
    const int left = tree.getProperty (K::CurrentUserHRTFsLeft, 0);
    const int allowed = tree.getProperty (K::CurrentUserHRTFsAllowed, 0);
    imagesInfoLabel.setText (juce::String (left), juce::dontSendNotification);
    imagesMeter.setLevel (left);
    imagesMeter.setSecondLevel (allowed - left);
    imagesInfoLabel.setVisible (left == 0);
}

// Shows the last six characters of the HRTF, or the whole string if it is shorter. The profile
// list is filled again too, since a new HRTF may come with a new or renamed entry.
void SettingsUsersViewCon::showCurrentHrtf()
{
    const auto hrtf = tree.getProperty (K::CurrentHRTF).toString();
    hrtfIdInfoLabel.setText (hrtf.getLastCharacters (6), juce::dontSendNotification);

    if (auto* record = getCurrentUserRecord (tree))
    {
        fillProfileSelector (tree, currentImageSelector);
        currentImageSelector.setSelectedId ((int) record->getProperty (K::curr_hrtf) + 1, juce::dontSendNotification);
        lastSelectedProfileId = currentImageSelector.getSelectedId();
    }
}

// Hides the parts that count or choose personal profiles while the generic HRTF is in use.
void SettingsUsersViewCon::showGenericForm()
{
    const auto generic = static_cast<bool> (tree.getProperty (K::UsingGenericHRTF, false));

    for (auto* c : std::initializer_list<juce::Component*> { &currentImageSelector, &imagesMeter, &imagesLabel })
        c->setVisible (! generic);

    // The label is only hidden here and never shown, because its visibility otherwise depends on
    // the count in showImagesLeft.
    if (generic)
        imagesInfoLabel.setVisible (false);

    retakeButton.setButtonText (localise (generic ? "SUS_RETAKE_BUTTON_GENERIC" : "SUS_RETAKE_BUTTON"));
}

// Lists the profiles of the current user with the array index plus one as id, so that
// profileChosen finds the entry by subtracting one.
void SettingsUsersViewCon::fillProfileSelector (const juce::ValueTree& tree, juce::ComboBox& selector)
{
    auto* record = getCurrentUserRecord (tree);
    const auto* entries = record != nullptr ? record->getProperty (K::hrtfs).getArray() : nullptr;

    if (entries == nullptr)
        return;

    // Cleared without notification; otherwise the emptied selector would call profileChosen.
    selector.clear (juce::dontSendNotification);

    for (int i = 0; i < entries->size(); ++i)
    {
        const auto name = entries->getReference (i).getProperty ("name", {}).toString().replaceCharacter ('_', ' ');
        // A ComboBox item needs a text, so an entry without a name gets its number: the second
        // becomes "Profile 2". Underscores in a name are shown as spaces, "left_ear" as "left
        // ear".
        selector.addItem (name.isNotEmpty() ? name : "Profile " + juce::String (i + 1), i + 1);
    }
}

// Acts on a real change of user. No selection, or the user who is already current, ends here
// without a switch or a save.
void SettingsUsersViewCon::userChosen()
{
    const auto id = currentUserSelector.getSelectedId();

    if (id <= 0 || id - 1 == (int) tree.getProperty (K::CurrentUser, -1))
        return;

    if (services.switchUser != nullptr)
        services.switchUser (tree, id - 1);

    // The commands follow the switch, so that they apply and save with the newly chosen user in
    // place.
    if (services.page.invokeCommand != nullptr)
    {
        services.page.invokeCommand (CommandIds::ApplyCurrentUserSettings);
        services.page.invokeCommand (CommandIds::SaveLocalUserData);
    }
}

// Selects a profile and can return to the one before. With 1 selected and 3 chosen, entry 2 is
// requested; if that fails, entry 0 is requested again and the selector goes back to id 1.
void SettingsUsersViewCon::profileChosen()
{
    const auto chosen = currentImageSelector.getSelectedId();

    if (chosen <= 0 || chosen == lastSelectedProfileId || services.selectProfile == nullptr)
        return;

    // The choice stands while its file downloads; only a reported failure takes it back.
    const auto previous = lastSelectedProfileId;
    // Set before the call, because the callback may come during it and compares this value with
    // its own choice.
    lastSelectedProfileId = chosen;

    services.selectProfile (
        tree, chosen - 1,
        [safe = juce::Component::SafePointer<SettingsUsersViewCon> (this), chosen, previous] (bool selected)
        {
            // If the user has chosen another profile in the meantime, this late failure no longer
            // concerns the page and must not overwrite the newer choice.
            if (safe == nullptr || selected || safe->lastSelectedProfileId != chosen)
                return;

            safe->lastSelectedProfileId = previous;

            if (previous > 0)
            {
                // The callback does nothing, so a failure while going back does not set off a
                // further return. An earlier state without a selection has nothing to go back to
                // and skips this block.
                safe->services.selectProfile (safe->tree, previous - 1, [] (bool) {});
                safe->currentImageSelector.setSelectedId (previous, juce::dontSendNotification);
            }
        });
}

//==============================================================================
void SettingsUsersViewCon::retakeEarPicture()
{
    if (retakeRunning)
        return;

    retakeRunning = true;
    retakeButton.setEnabled (false);

    // Everything the checks need is read here, on the message thread.
    const auto noNetwork = static_cast<bool> (tree.getProperty (K::NoNetwork, false));
    const auto testPage = getReachabilityTestPage (tree);
    const auto generic = static_cast<bool> (tree.getProperty (K::UsingGenericHRTF, false));
    const int pullsLeft = tree.getProperty (K::CurrentUserPullsLeft, 0);
    const int imagesLeft = tree.getProperty (K::CurrentUserHRTFsLeft, 0);
    const auto userId = getCurrentUserProperty (tree, K::user_id).toString();
    const auto isReachable = services.isReachable;
    const auto fetchQuota = services.fetchQuota;

    auto work = [safe = juce::Component::SafePointer<SettingsUsersViewCon> (this), noNetwork, testPage, generic,
                 pullsLeft, imagesLeft, userId, isReachable, fetchQuota]
    {
        auto outcome = RetakeOutcome::started;
        int requested = 0;

        // The order sets which reason the user hears when several apply: network before pulls,
        // pulls before images. The set noNetwork flag also spares the reachability test, and the
        // local counts can end the retake before a quota request is made.
        if (noNetwork || isReachable == nullptr || ! isReachable (testPage))
        {
            outcome = RetakeOutcome::noNetwork;
        }
        else if (pullsLeft <= 0 && ! generic)
        {
            outcome = RetakeOutcome::pullsExhausted;
        }
        else if (imagesLeft <= 0)
        {
            outcome = RetakeOutcome::imagesExhausted;
        }
        else
        {
            // The stored counts may be out of date, so the quota is asked for once more before
            // going on. No function, no answer or a negative count is treated as a failed request.
            const auto quota = fetchQuota != nullptr ? fetchQuota (userId) : std::nullopt;

            if (! quota.has_value() || quota->imagesAllowed < 0 || quota->imagesSubmitted < 0)
                outcome = RetakeOutcome::requestFailed;
            else if (generic)
                requested = 0;
            else if (quota->imagesAllowed - quota->imagesSubmitted <= 0)
                outcome = RetakeOutcome::imagesExhausted;
            else
                requested = quota->imagesSubmitted;
        }

        juce::MessageManager::callAsync (
            [safe, outcome, requested]
            {
                if (safe != nullptr)
                    safe->finishRetake (outcome, requested);
            });
    };

    // No result will be posted in this case, so the button is released here. The attempt ends
    // without an alert and without a call to onRetakeEnded.
    if (services.startWorker == nullptr || ! services.startWorker (std::move (work)))
    {
        retakeRunning = false;
        retakeButton.setEnabled (true);
    }
}

// Turns the outcome into an alert or into the change of view. The lock is released first, so the
// button works again whichever branch follows.
void SettingsUsersViewCon::finishRetake (RetakeOutcome outcome, int requested)
{
    retakeRunning = false;
    retakeButton.setEnabled (true);

    const auto invoke = [this] (int command)
    {
        if (services.page.invokeCommand != nullptr)
            services.page.invokeCommand (command);
    };

    switch (outcome)
    {
        // Both cases use the same alert; they stay separate values so that onRetakeEnded can tell
        // them apart.
        case RetakeOutcome::noNetwork:
        case RetakeOutcome::requestFailed:
            invoke (CommandIds::AlertNoNetwork);
            break;
        case RetakeOutcome::pullsExhausted:
            invoke (CommandIds::AlertPullsExhausted);
            break;
        case RetakeOutcome::imagesExhausted:
            invoke (CommandIds::AlertPushExhausted);
            break;
        case RetakeOutcome::started:
            // Written before the view changes, so the count is already in the tree when the next
            // view appears.
            tree.setProperty (K::TEMP_FTUIrequests, requested, nullptr);
            changeViewState (tree, ftuiQrView);
            break;
    }

    // Called last and for every outcome, after the alert has been requested or the view changed.
    if (onRetakeEnded != nullptr)
        onRetakeEnded (outcome);
}

// The host is read from the tree at each call, so a changed host takes effect at the next click.
juce::String SettingsUsersViewCon::getAccountPageUrl() const
{
    return "https://" + getWebHost (tree) + "/account/login?client_old=parvaneg";
}

void SettingsUsersViewCon::openAccountPage()
{
    // Without an opener in the services the button does nothing.
    if (services.page.openUrl != nullptr)
        services.page.openUrl (getAccountPageUrl());
}

} // namespace ambiro
