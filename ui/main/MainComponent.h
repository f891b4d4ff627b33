#pragma once

#include "ui/toolkit/DriverSkin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The main window's content: hosts the screen views (through the skin, when
    there is one), shows the one whose `ViewId` equals `ViewState`, and is the
    command target of the interface commands.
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

    /** The text shown for the current view, for example "View 9". */
    juce::String getViewText() const;

    /** Reads the texts it shows again from the current translation table. */
    void updateLocalisedTexts();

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
    std::unique_ptr<DriverSkin> skin;
    ViewMap views;
    juce::Label viewLabel, welcomeLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace ambiro
