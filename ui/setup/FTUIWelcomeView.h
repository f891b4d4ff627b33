#pragma once

#include "ui/setup/SetupRequests.h"
#include "ui/setup/SetupServices.h"
#include "ui/toolkit/FixedComboBox.h"
#include "ui/toolkit/ViewBase.h"

namespace ambiro
{

/** The welcome page of the first-time setup: the e-mail entry that asks the
    service to mail a one-time PIN. Layout view: the components and their
    texts. Message thread only.
*/
class FTUIWelcomeView : public ViewBase
{
public:
    explicit FTUIWelcomeView (juce::ValueTree tree);

    void updateLocalisedTexts() override;

    juce::Label tmLabel { "tmLabel" }, tagLabel { "tagLabel" };
    juce::TextEditor infoTextEditor { "infoTextEditor" };
    juce::TextButton loginButton { "loginButton" }, cancelButton { "cancelButton" };
    juce::Label usernameLabel { "usernameLabel" };
    juce::TextEditor usernameTextEditor { "usernameTextEditor" };
    juce::TextEditor statusTextEditor { "statusTextEditor" };
    juce::Label orLabel { "orLabel" }, languageLabel { "languageLabel" };
    FixedComboBox languageSelector { "languageSelector" };
};

/** The welcome page's behaviour: address check, the PIN request and the
    background update check. Requests run on web workers; their results reach
    the page only while it shows and only for the newest request. Message
    thread only.
*/
class FTUIWelcomeViewCon : public FTUIWelcomeView
{
public:
    FTUIWelcomeViewCon (juce::ValueTree tree, SetupServices services);
    ~FTUIWelcomeViewCon() override;

    void visibilityChanged() override;

    /** Puts the e-mail entry's outline back to normal. */
    virtual void clearEntryError() = 0;

    /** Paints the e-mail entry's outline in the error red. */
    virtual void showEntryError() = 0;

    /** True when the text is a well-formed address of admitted characters;
        shows or clears the invalid-characters text and enables Next.
    */
    void validateEmailEntry();

    /** The characters the e-mail entry admits. */
    static const juce::String admittedCharacters;

    /** Whether the text is a well-formed address (the characters aside). */
    static bool isWellFormedAddress (const juce::String& text);

protected:
    void loginClicked();
    void cancelClicked();
    void requestSignInPin (const juce::String& address);
    void goToPinScreen (const juce::String& address);
    void startWelcomeUpdateCheck();
    void applyWelcomeUpdateReply (const juce::var& softwareUpdateInfo, bool replied);

    SetupServices services;
    SetupRequests signInRequests { *this }, updateRequests { *this };
};

} // namespace ambiro
