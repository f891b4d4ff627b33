#pragma once

#include "platform/AutostartStore.h"
#include "ui/settings/SettingsGeneralView.h"

#include <memory>

namespace ambiro
{

/** The General page's controller: writes the switches, the shortcuts and the
    language to the state tree (tree key and current user's record), keeps
    the switches in step with the tree, and keeps the log-on start in step
    with `LaunchOnStart`.

    `LaunchOnStart` is stored only once the autostart entry was written: a
    write that fails puts the switch back, leaves the key as it was and logs
    why. Every time the key is reported (once at construction, and whenever
    it changes, for example when the user changes) the entry is written
    again, which refreshes a stale executable path and creates a missing
    entry.

    Tree writes happen on the message thread; so does everything here.
*/
class SettingsGeneralViewCon
    : public SettingsGeneralView
    , public juce::ValueTree::Listener
{
public:
    struct Services : SettingsPageServices
    {
        /** Where the log-on start is kept. */
        std::shared_ptr<AutostartStore> autostart;

        /** The running executable's full path. */
        std::function<juce::String()> getExecutablePath;

        /** The command manager, the browser, the desktop's autostart folder and
            this process's executable.
        */
        static Services makeDefault();
    };

    explicit SettingsGeneralViewCon (juce::ValueTree tree, Services services = Services::makeDefault());
    ~SettingsGeneralViewCon() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void visibilityChanged() override;

    /** Shows on `startupButton` whether the program will start at log-on. */
    void refreshLaunchOnStartButton();

    /** Starts the home screen's tour: `ShowHomeViewTutorial`, then the home screen. */
    void playTour();

    /** The save action of an editor: stores its recording under the keys, then hides it. */
    void saveShortcut (KeyMapAlertWindow& editor, const juce::Identifier& treeKey, const juce::Identifier& userKey);

protected:
    Services services;

private:
    void startupClicked();

    /** Writes or removes the autostart entry; false (logged) when that failed. */
    bool applyLaunchOnStart (bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsGeneralViewCon)
};

} // namespace ambiro
