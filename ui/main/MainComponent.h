#pragma once

#include "ui/toolkit/QuenorSkin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace ambiro
{

/** The main window's content. It hosts every screen view, all built at once
    by the skin, and shows exactly one: the view whose `ViewId` equals
    `ViewState`, at that view's preferred size (the window fits its content).
    It keeps the window on its display, owns the skin and the tooltip
    window, and is the command target of the interface commands (ids 8 to 36).

    It listens to the state tree from construction to destruction.

    Message thread, except where a function says otherwise: tree changes and
    command invocations that arrive on another thread are handed over to the
    message thread.
*/
class MainComponent final
    : public juce::Component
    , public juce::ApplicationCommandTarget
    , public juce::ValueTree::Listener
{
public:
    /** Builds the skin (with the given screen builders and resource readers)
        and its views, and shows the view of `ViewState`.
    */
    explicit MainComponent (juce::ValueTree tree, QuenorSkin::Services skinServices = {});
    ~MainComponent() override;

    /** The skin; null while no skin is installed. */
    DriverSkin* getSkin() const noexcept { return skin.get(); }

    ViewMap& getViews() noexcept { return views; }

    /** The shown view, or null when `ViewState` names none. */
    ViewBase* getShownView() const;

    /** Asks every view to read its texts again from the current translation table. */
    void updateLocalisedTexts();

    /** Replaces the skin and every view with new ones (all hidden); the skin's
        alert look becomes the default look. `showViewForState` must follow.
    */
    void buildSkinViews();

    /** Shows the view of `ViewState` at its preferred size, and no other. Any
        thread: elsewhere than on the message thread it is posted there.
    */
    void showViewForState();

    /** Moves (and if need be shrinks) the top-level window into the total area
        of the display it is on.
    */
    void fitWindowToDisplay();

    /** Switches binaural processing on or off (`DoConvolution` and the current
        user's `do_convolution`); nothing before a user exists.
    */
    void setAmbiroActive (bool active);

    /** Creates or removes the tooltip window, whose timer runs all the time:
        the main window removes it while nobody can see the interface.
    */
    void setTooltipsActive (bool active);
    bool areTooltipsActive() const noexcept { return tooltipWindow != nullptr; }

    /** Called once, after the first time the window has been painted. */
    std::function<void()> onFirstPaint;

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;

    /** Runs one of the interface commands; false for any other id. Invoked on
        another thread, the command is posted to the message thread and true
        is returned.
    */
    bool perform (const InvocationInfo&) override;

private:
    void showViewOnMessageThread();

    int lastLoggedView = -1;
    void adoptHeadphoneEqOfCurrentUser (bool onlyWhenDifferent);

    // The commands (MainComponentCommands.cpp).
    void toggleSonar();
    void enterSonarWindow (juce::Component& window);
    void leaveSonarWindow (juce::Component& window);
    bool performAlertCommand (juce::CommandID id);
    void performSettingCommand (juce::CommandID id);
    void toggleSurround();
    void iterateGameMode();
    void showUpdateAlert (const juce::String& keyPrefix);
    void showSingleAlert (bool& shownFlag, const juce::String& titleKey, const juce::String& messageKey);
    void showNeedPullExhaustedAlert();
    void exitFirstTimeSetup();

    juce::ValueTree tree;
    ViewMap views;
    std::unique_ptr<DriverSkin> skin;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::atomic<bool> useDefaultSonarLocation { true };
    bool needPullAlertShown = false;
    bool noNetworkAlertShown = false;
    std::function<void (int)> updateAlertCallback;

    QuenorSkin::Services skinServices;
    bool firstPaintReported = false;

    // Made here, on the message thread, so that other threads only copy it.
    const juce::Component::SafePointer<MainComponent> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace ambiro
