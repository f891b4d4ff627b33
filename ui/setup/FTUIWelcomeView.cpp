/*
 * Runs the first-time sign-in page, where an e-mail address is typed, checked and sent off to
 * request a PIN. The base view builds the components and fills in their texts, and the derived
 * class wires their callbacks and talks to the state tree and the web. An address passes from the
 * text check to the login click, then to a web worker, whose reply either moves on to the PIN page
 * or unlocks the entry again. Each time the page is shown it resets itself and starts a separate
 * update check. Sign-in and update replies have separate request trackers, and hiding or
 * destroying the page invalidates both.
 */
#include "ui/setup/FTUIWelcomeView.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "ui/setup/SetupPageFrame.h"
#include "web/ApiClient.h"
#include "web/SignInRequests.h"
#include "web/StatusCheck.h"
#include "web/WebWorkers.h"

namespace ambiro
{
namespace Keys = StateKeys;

namespace
{
// A missing or non-array property counts as no users, because getArray then gives a null pointer.
bool hasUsers (const juce::ValueTree& tree)
{
    const auto* users = tree.getProperty (Keys::UserArray).getArray();
    return users != nullptr && ! users->isEmpty();
}

/** A user of this device with that address, letter case aside. */
bool isUserOnThisDevice (const juce::ValueTree& tree, const juce::String& address)
{
    if (const auto* users = tree.getProperty (Keys::UserArray).getArray())
        for (const auto& user : *users)
            if (user.getProperty (Keys::user_id, {}).toString().equalsIgnoreCase (address))
                return true;

    return false;
}
} // namespace

//==============================================================================
FTUIWelcomeView::FTUIWelcomeView (juce::ValueTree stateTree) : ViewBase (std::move (stateTree))
{
    setUpReadOnlyTextEditor (infoTextEditor);
    setUpReadOnlyTextEditor (statusTextEditor);

    // Clicks on the labels fall through to whatever lies behind them.
    for (auto* label : { &tmLabel, &tagLabel, &usernameLabel, &orLabel, &languageLabel })
        label->setInterceptsMouseClicks (false, false);

    for (auto* component : std::initializer_list<juce::Component*> {
             &tmLabel, &tagLabel, &infoTextEditor, &loginButton, &cancelButton, &usernameLabel, &usernameTextEditor,
             &statusTextEditor, &orLabel, &languageLabel, &languageSelector })
        addAndMakeVisible (component);

    // A virtual call in a constructor runs this class's own version, so an override further down
    // is not reached here.
    updateLocalisedTexts();
}

void FTUIWelcomeView::updateLocalisedTexts()
{
    // One key yields both texts: "FW_TAG_LABEL" gives the label text and "FW_TAG_LABEL_TOOLTIP"
    // its tooltip.
    const auto set = [] (juce::Label& label, const char* key)
    {
        label.setText (localise (key), juce::dontSendNotification);
        label.setTooltip (localise (juce::String (key) + "_TOOLTIP"));
    };

    set (tmLabel, "FW_TM_LABEL");
    set (tagLabel, "FW_TAG_LABEL");
    set (usernameLabel, "FW_USERNAME_LABEL");
    set (orLabel, "FW_OR_LABEL");
    languageLabel.setText (localise ("SG_LANGUAGE_LABEL"), juce::dontSendNotification);

    infoTextEditor.setText (localise ("FW_INFO_TEXT_EDITOR"), false);
    infoTextEditor.setTooltip (localise ("FW_INFO_TEXT_EDITOR_TOOLTIP"));
    loginButton.setButtonText (localise ("FW_LOGIN_BUTTON"));
    loginButton.setTooltip (localise ("FW_LOGIN_BUTTON_TOOLTIP"));
    cancelButton.setButtonText (localise ("FW_CANCEL_BUTTON"));
    cancelButton.setTooltip (localise ("FW_CANCEL_BUTTON_TOOLTIP"));
    usernameTextEditor.setTextToShowWhenEmpty (localise ("FW_USERNAME_TEXT_EDITOR_WHEN_EMPTY"),
                                               juce::Colour (0xffffffff));
    usernameTextEditor.setTooltip (localise ("FW_USERNAME_TEXT_EDITOR_TOOLTIP"));
    // Redraws the field so that an empty one shows the placeholder in the new language.
    usernameTextEditor.repaint();
    statusTextEditor.setTooltip (localise ("FW_STATUS_TEXT_EDITOR_TOOLTIP"));
}

//==============================================================================
const juce::String FTUIWelcomeViewCon::admittedCharacters
    = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&'*+-/=?^_`{|}~.(),:;<>@[\\]";

FTUIWelcomeViewCon::FTUIWelcomeViewCon (juce::ValueTree stateTree, SetupServices servicesToUse)
    : FTUIWelcomeView (std::move (stateTree)), services (std::move (servicesToUse))
{
    usernameTextEditor.onTextChange = [this] { validateEmailEntry(); };
    // Return goes through the button instead of calling loginClicked directly, so it does nothing
    // while the button is disabled by a malformed address or a running request.
    usernameTextEditor.onReturnKey = [this] { loginButton.triggerClick(); };
    // The 0 sets no length limit, and the final true hands ownership of the filter to the editor.
    usernameTextEditor.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (0, admittedCharacters),
                                       true);
    loginButton.onClick = [this] { loginClicked(); };
    cancelButton.onClick = [this] { cancelClicked(); };

    // The item ids are the UILanguages values themselves, which lets onChange store the selected
    // id in the tree without a lookup.
    languageSelector.addItem ("EN", UILanguages::english);
    languageSelector.addItem ("JP", UILanguages::japanese);
    languageSelector.onChange = [this]
    {
        // An id without an item (a saved language this page does not offer)
        // becomes English rather than a language of none.
        const auto id = languageSelector.getSelectedId();
        tree.setProperty (Keys::UILanguage, id == 0 ? (int) UILanguages::english : id, nullptr);
    };
}

// The reply callbacks capture this, so requests still running must be cut off before the members
// go away.
FTUIWelcomeViewCon::~FTUIWelcomeViewCon()
{
    signInRequests.invalidate();
    updateRequests.invalidate();
}

bool FTUIWelcomeViewCon::isWellFormedAddress (const juce::String& text)
{
    const auto length = text.length();
    const auto firstAt = text.indexOfChar ('@');
    const auto lastAt = text.lastIndexOfChar ('@');
    const auto lastDot = text.lastIndexOfChar ('.');

    return length > 2 && firstAt > 0 && firstAt < length - 1 && firstAt == lastAt && lastDot != -1
           && lastDot > lastAt + 1 && lastDot < length - 2;
}

// Only a character outside the admitted set brings up a message; an incomplete address just keeps
// the login button disabled. Empty text contains no foreign character, so it shows no error but
// cannot be submitted. This overwrites the status text on every call.
void FTUIWelcomeViewCon::validateEmailEntry()
{
    const auto text = usernameTextEditor.getText();
    const auto admitted = text.containsOnly (admittedCharacters);

    statusTextEditor.setText (admitted ? juce::String() : localise ("FW_STR_USERNAME_INVALID_CHARACTERS"), false);
    loginButton.setEnabled (admitted && isWellFormedAddress (text));
}

void FTUIWelcomeViewCon::visibilityChanged()
{
    if (! isVisible())
    {
        // Whatever is still on its way belongs to a page the user left.
        signInRequests.invalidate();
        updateRequests.invalidate();
        return;
    }

    // Cancel leads to the users settings, so it is offered only when a user exists. The language
    // choice appears only while there is none.
    const auto usersExist = hasUsers (tree);
    cancelButton.setVisible (usersExist);
    languageLabel.setVisible (! usersExist);
    languageSelector.setVisible (! usersExist);

    // Every stored value other than Japanese selects English. The notification is asynchronous, so
    // onChange writes a changed selection back to the tree after this method has returned.
    const int language = tree.getProperty (Keys::UILanguage, (int) UILanguages::english);
    languageSelector.setSelectedId (language == UILanguages::japanese ? (int) UILanguages::japanese
                                                                     : (int) UILanguages::english,
                                    juce::sendNotificationAsync);

    // Drops what an earlier sign-in attempt left behind; goToPinScreen sets the user name afresh.
    for (const auto* key : { &Keys::TEMP_FTUIusername, &Keys::TEMP_FTUIuserpass, &Keys::TEMP_FTUIrequests })
        tree.removeProperty (*key, nullptr);

    // Comes before the fields are reset, so that a reply to an earlier attempt cannot alter the
    // fresh page.
    signInRequests.invalidate();
    clearEntryError();
    statusTextEditor.clear();
    usernameTextEditor.clear();
    usernameTextEditor.setEnabled (true);
    // With the field now empty this disables the login button, including after a successful
    // request, which leaves the entry locked when it moves to the PIN page.
    validateEmailEntry();
    resized();

    startWelcomeUpdateCheck();
}

// An address already on this device ends here with a message and no request, and the entry stays
// editable. Otherwise both controls are locked before the request, so a second click cannot start
// another one; requestSignInPin unlocks them on failure.
void FTUIWelcomeViewCon::loginClicked()
{
    tree.setProperty (Keys::StartingFromWelcome, true, nullptr);
    const auto address = usernameTextEditor.getText();

    if (isUserOnThisDevice (tree, address))
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, localise ("WARN_FW_USEREXISTS_TITLE"),
                                                localise ("WARN_FW_USEREXISTS_MESSAGE"));
        return;
    }

    loginButton.setEnabled (false);
    usernameTextEditor.setEnabled (false);
    requestSignInPin (address);
}

void FTUIWelcomeViewCon::cancelClicked()
{
    // Comes first so that a late success reply cannot pull the user from the settings to the PIN
    // page.
    signInRequests.invalidate();
    invokeCommandAsync (CommandIds::ApplyCurrentUserSettings);
    tree.setProperty (Keys::ShowHomeViewTutorial, false, nullptr);
    changeViewState (tree, settingsUsersView);
}

// Asks the server for a PIN on a worker. The configuration and address are captured by value, so
// the worker does not read the tree or the text field; everything that touches the page sits in
// the callback given to land.
void FTUIWelcomeViewCon::requestSignInPin (const juce::String& address)
{
    ApiClientConfig config;
    config.setLanguageFromSettings (tree);
    config.userId = address;

    clearEntryError();
    statusTextEditor.setText (localise ("FTUI_CONNECTING"), false);

    // Ties the reply to this request before the worker starts, so a later invalidate can discard
    // it.
    const auto land = signInRequests.lander (signInRequests.begin());
    const auto started = startWebWorker (
        [this, config, address, land]
        {
            const auto reply = postCredentialRequest (config);
            land (
                [this, reply, address]
                {
                    if (! isJsonObject (reply))
                    {
                        showEntryError();
                        statusTextEditor.setText (localise ("CHECK_INTERNET_CONNECTION"), false);
                        loginButton.setEnabled (true);
                        usernameTextEditor.setEnabled (true);
                        return;
                    }

                    const auto status = getReplyInt (reply, "status_code");
                    const auto returnCode = getReplyInt (reply, "return_code");

                    if (status == 200)
                    {
                        goToPinScreen (address);
                        return;
                    }

                    // The server answered but refused. Status 401 with return code 1 reports an
                    // unknown user; any other pair, such as 401 with 2 or 500 with 1, reports a
                    // bad user name.
                    loginButton.setEnabled (true);
                    usernameTextEditor.setEnabled (true);
                    showEntryError();
                    statusTextEditor.setText (localise (status == 401 && returnCode == 1
                                                            ? "FTUI_USER_DOES_NOT_EXIST"
                                                            : "FTUI_USERNAME_STATUS_BAD_USERNAME"),
                                              false);
                });
        });

    // Without a worker no reply will land, so the controls have to be unlocked here or the page
    // would stay locked.
    if (! started)
    {
        loginButton.setEnabled (true);
        usernameTextEditor.setEnabled (true);
    }
}

// The address is stored before the view changes, so the next page can find it in the tree.
void FTUIWelcomeViewCon::goToPinScreen (const juce::String& address)
{
    tree.setProperty (Keys::PreregUserEmail, address, nullptr);
    tree.setProperty (Keys::TEMP_FTUIusername, address, nullptr);
    changeViewState (tree, ftuiPinView);
}

void FTUIWelcomeViewCon::startWelcomeUpdateCheck()
{
    ApiClientConfig config;
    config.setLanguageFromSettings (tree);
    config.softwareUpdateCheck = true;

    // The check also works with no user on the device; the id is added only when there is a
    // current one that is not empty.
    if (hasUsers (tree))
        if (const auto userId = getCurrentUserProperty (tree, Keys::user_id).toString(); userId.isNotEmpty())
            config.userId = userId;

    const auto land = updateRequests.lander (updateRequests.begin());
    // The result of starting the worker is ignored because nothing on the page was locked for this
    // check.
    startWebWorker (
        [this, config, land]
        {
            const auto reply = postStatusCheck (config);
            const auto replied = isJsonObject (reply);
            const auto info = replied ? getObjectProperty (reply, "software_update_info") : juce::var();
            land ([this, info, replied] { applyWelcomeUpdateReply (info, replied); });
        });
}

// Three outcomes: no reply leaves the stored update details as they were, a valid offer replaces
// them, and a reply without a valid offer clears them. The last two both pass on to
// applyUpdateDisplayParams.
void FTUIWelcomeViewCon::applyWelcomeUpdateReply (const juce::var& info, bool replied)
{
    if (! replied)
        return;

    const auto valid = isJsonObject (info) && getReplyInt (info, "status_code") == 200
                       && getReplyInt (info, "return_code") == 1;

    if (valid)
    {
        tree.setProperty (Keys::DriverUpdateMessage, info.getProperty ("message", {}).toString(), nullptr);
        tree.setProperty (Keys::DriverUpdateReleaseNotes, info.getProperty ("release_notes", {}).toString(), nullptr);
        tree.setProperty (Keys::DriverUpdateURL, info.getProperty ("download_url", {}).toString(), nullptr);

        // A forced update opens the update page only when no previous view is recorded, which is
        // also the default. With one recorded, even a forced update just raises the alert. The
        // details are stored first so that either route finds them.
        if ((bool) info.getProperty ("force_update", false)
            && (int) tree.getProperty (Keys::PrevViewState, noView) == noView)
            changeViewState (tree, autoUpdateView);
        else
            invokeCommandAsync (CommandIds::AlertUpdateAvailable);
    }
    else
    {
        tree.setProperty (Keys::DriverUpdateMessage, juce::String(), nullptr);
        tree.setProperty (Keys::DriverUpdateReleaseNotes, juce::String(), nullptr);
        tree.setProperty (Keys::DriverUpdateURL, juce::String(), nullptr);
        tree.setProperty (Keys::TEMP_DriverUpdateRequired, false, nullptr);
    }

    applyUpdateDisplayParams (tree, info);
}

} // namespace ambiro
