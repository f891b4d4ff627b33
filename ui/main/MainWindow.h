#pragma once

#include "audio/engine/AudioComponent.h"
#include "core/GlobalHotKeys.h"
#include "ui/main/MainComponent.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace ambiro
{

/** The program's main window. It owns the audio device manager and the main
    component, registers the interface commands, follows `Visible`, and keeps
    `OutputDevices` in step with the system's output devices.
*/
class MainWindow final
    : public juce::DocumentWindow
    , private juce::ValueTree::Listener
    , private juce::ChangeListener
{
public:
    MainWindow (const juce::String& name, juce::ValueTree state);
    ~MainWindow() override;

    void closeButtonPressed() override;

    MainComponent* getMainComponent() const;
    AudioComponent* getAudioComponent() const noexcept { return audioComponent.get(); }
    juce::AudioDeviceManager& getAudioDeviceManager() noexcept { return deviceManager; }
    GlobalHotKeys& getGlobalHotKeys() noexcept { return hotKeys; }

    /** The window position for `MainWindowX`/`MainWindowY`: centred on the main
        display when negative or on no display.
    */
    static juce::Rectangle<int> placeWindow (juce::Rectangle<int> windowBounds, juce::Point<int> savedTopLeft);

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void rebuildOutputDevices();
    void installHotKeys();
    void applyHotKeySettings (bool enabledChanged);

    juce::ValueTree state;

    // Declared before the content so that it outlives every component that may use it.
    juce::AudioDeviceManager deviceManager;

    // The audio engine: made on the device manager above, gone before it.
    std::unique_ptr<AudioComponent> audioComponent;

    // Destroyed first, which releases every hot key while the window still exists.
    HotKeyDispatch hotKeyDispatch;
    GlobalHotKeys hotKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace ambiro
