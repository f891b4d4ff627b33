#pragma once

#include "ui/toolkit/DriverSkin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The main window's content: hosts the screen views that the skin builds,
    shows the one whose `ViewId` equals `ViewState` at its preferred size, and
    is the command target of the interface commands.
*/
class MainComponent final
    : public juce::Component
    , public juce::ApplicationCommandTarget
    , private juce::ValueTree::Listener
{
public:
    explicit MainComponent (juce::ValueTree state);
    ~MainComponent() override;

    /** The skin; null while no skin is installed. */
    DriverSkin* getSkin() const noexcept { return skin.get(); }

    ViewMap& getViews() noexcept { return views; }

    /** The title of the current view in the current language, for example
        "Welcome to Ambiro"; "View N" for a ViewState without a view.
    */
    juce::String getViewText() const;

    /** Asks every view to read its texts again from the current translation table. */
    void updateLocalisedTexts();

    /** Replaces the skin and every view with new ones (all hidden). Message thread. */
    void buildSkinViews();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void showCurrentView();
    juce::Rectangle<int> getUserAreaOfWindowDisplay() const;

    juce::ValueTree state;
    ViewMap views;
    std::unique_ptr<DriverSkin> skin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace ambiro
