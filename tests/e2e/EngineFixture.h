/*
 * Gives each end-to-end test a fresh engine wired to real sinks. SetUp() prepares the sinks and
 * the state but creates no engine, so a test can still change properties before it calls
 * startEngine(). From then on the engine hears state changes as a listener, until TearDown() takes
 * everything apart in reverse.
 */
#pragma once

#include "audio/engine/AudioComponent.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "platform/EndpointBackend.h"
#include "tests/platform/Pactl.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ambiro::test
{

/** The engine with the real device layers against the test's private sound
    server, which has two null sinks standing for headphones.
*/
class EngineOnPrivateServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);

        ASSERT_GE (loadNullSink ("phones_one", "Headphones One", 2), 0);
        ASSERT_GE (loadNullSink ("phones_two", "Headphones Two", 2), 0);

        // Set before the engine starts: tests expect this sink as the first output and as the
        // default again at exit.
        pactl ({ "set-default-sink", "phones_one" });

        state.setProperty (StateKeys::SurroundType, 8, nullptr);
        state.setProperty (StateKeys::DetectAudioConfig, false, nullptr);
        state.setProperty (StateKeys::DoConvolution, false, nullptr);
        state.setProperty (StateKeys::SliderGainInverse, 1.0, nullptr);
    }

    void TearDown() override
    {
        // The tree keeps a raw listener pointer, so it is removed before the engine dies; a test
        // may already have reset the engine itself.
        if (engine != nullptr)
            state.removeListener (engine.get());

        engine.reset();

        // The device type talks to the shared backend: it goes first.
        manager.reset();
        shutdownEndpointBackend();
    }

    void startEngine()
    {
        auto services = AudioComponent::Services::makeDefault();
        // Messages are collected for the assertions instead of being shown, and quit does nothing,
        // so the test process lives on.
        services.showFatalError = [this] (const juce::String& title, const juce::String& message)
        { fatalErrors.add (title + ": " + message); };
        services.showMessage = [this] (const juce::String& title, const juce::String& message)
        { messages.add (title + ": " + message); };
        services.quit = [] {};
        engine = std::make_unique<AudioComponent> (*manager, state, services);
        // Listening must begin before the next line, or the engine would miss that change.
        state.addListener (engine.get());
        state.setProperty (StateKeys::TEMP_ShouldEnableVAC, true, nullptr);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return engine->getFlags().virtualDeviceEnabled.load(); }, 10000))
            << fatalErrors.joinIntoString ("\n");
        virtualSink = state[StateKeys::TEMP_VACoutputID].toString();
        ASSERT_TRUE (virtualSink.isNotEmpty());
        ASSERT_TRUE (pumpMessagesUntil ([this] { return engine->hasCapture(); }, 5000));
    }

    std::unique_ptr<juce::AudioDeviceManager> manager = std::make_unique<juce::AudioDeviceManager>();
    juce::ValueTree state { StateKeys::root };
    std::unique_ptr<AudioComponent> engine;
    juce::String virtualSink;
    juce::StringArray fatalErrors, messages;
};

} // namespace ambiro::test
