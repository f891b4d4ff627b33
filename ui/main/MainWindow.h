#pragma once

#include "audio/engine/AudioComponent.h"
#include "core/GlobalHotKeys.h"
#include "ui/main/MainComponent.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace ambiro
{

/** The program's one top-level window: borderless, black, not resizable,
    sized by its content, the MainComponent. Every screen draws its own title
    bar.

    It owns the audio side of the interface (the device manager and the
    AudioComponent) and the system-wide hot keys, wires the command chain
    (audio component, then main component, then the application), and keeps
    the state tree and the system in step:
    - `Visible` shows or hides the window; a hidden window gives up its
      native window, so that nothing is painted or timed for it;
    - `GlobalHotkeys`, `SonarHotKey` and `GameModeHotKey` register the hot
      keys (refused combinations go to `TEMP_RefusedHotKeys`);
    - `TEMP_Parked` makes the Sonar window click-through and fixed;
    - `ViewState` 14 turns the window into the transparent, always-on-top
      Sonar window, and any other view back;
    - device changes keep `OutputDevices`, `CurrentOutput` and
      `CommunicationsOutput` up to date while the virtual device is in use,
      and with no headphone output left the program says so and quits;
    - at exit the output in use becomes the system's default again.

    Message thread only.
*/
class MainWindow final
    : public juce::DocumentWindow
    , private juce::ValueTree::Listener
    , private juce::ChangeListener
{
public:
    struct Services
    {
        /** The screens and resource readers of the skin. */
        QuenorSkin::Services skin;

        /** Asks the program to quit, saving first (the application's quit
            request when empty).
        */
        std::function<void()> requestQuit;

        /** Called once, when the window has been painted for the first time. */
        std::function<void()> onFirstPaint;
    };

    MainWindow (const juce::String& name, juce::ValueTree tree, Services services = {});
    ~MainWindow() override;

    void closeButtonPressed() override;
    int getDesktopWindowStyleFlags() const override;

    /** No frame: the window is exactly its content. */
    juce::BorderSize<int> getBorderThickness() override { return {}; }

    MainComponent* getMainComponent() const;
    AudioComponent* getAudioComponent() const noexcept { return audioComponent.get(); }
    juce::AudioDeviceManager& getAudioDeviceManager() noexcept { return deviceManager; }
    GlobalHotKeys& getGlobalHotKeys() noexcept { return hotKeys; }

    /** True while the window has its Sonar form (transparent, always on top). */
    bool isInSonarForm() const noexcept { return sonarForm; }

    /** Where the window goes for the saved `MainWindowX`/`MainWindowY`: kept
        when both are at least 0 and at most the width and height of the
        bounding box of all displays' user areas, else centred on the main
        display's user area, at the window's size.
    */
    static juce::Rectangle<int> placeWindow (juce::Rectangle<int> windowBounds, juce::Point<int> saved,
                                             const juce::Array<juce::Rectangle<int>>& userAreas,
                                             juce::Rectangle<int> mainUserArea);

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void visibilityChanged() override;

    void applyVisible();
    void applyHotKeysEnabled();
    void applyHotKeyCombinations();
    void applyParked();
    void attachNativeWindowHooks();
    void enterSonarWindowMode();
    void leaveSonarWindowMode();
    void setSonarForm (bool sonar);
    bool isShowingSonar() const;
    void changeNativeWindow (const std::function<void()>& change);
    void restoreDefaultOutput (const juce::String& name);

    // The output-list upkeep.
    void refreshVirtualDeviceName();
    void keepOutputListUpToDate();
    void confirmNoOutputs();
    void runNoOutputsPath();

    void requestQuit();

    juce::String initialOutputName;
    HotKeyDispatch hotKeyDispatch;
    GlobalHotKeys hotKeys;
    juce::ValueTree tree;
    Services services;

    // The engine is made on the device manager and goes before it.
    juce::AudioDeviceManager deviceManager;
    std::unique_ptr<AudioComponent> audioComponent;

    bool virtualDeviceEnabled = false;
    bool clickThrough = false;
    bool sonarForm = false;
    bool noOutputsCheckPending = false;
    bool noOutputsReported = false;

    // Made here, on the message thread: posted steps only copy it.
    const juce::Component::SafePointer<MainWindow> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace ambiro
