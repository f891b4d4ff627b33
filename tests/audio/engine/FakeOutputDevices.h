/*
 * Stands in for audio hardware behind JUCE's device interfaces, so that a device manager can list,
 * open and run outputs in a test. The device type takes its names from a shared control object and
 * creates devices that consult the same object on each open, for planned failures and the
 * resulting rate. Starting a device stores the manager's callback, and runBlock() then calls it
 * directly on the test's thread. Type and devices hold the control by reference, so it must
 * outlive them.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <map>

namespace ambiro::test
{

/** Output devices that open without hardware. The test drives their blocks
    with runBlock(), which reaches the device manager's callbacks exactly as a
    real device's thread would.
*/
struct FakeDeviceControl
{
    /** Opens that succeed before the failures below begin. */
    int succeedingFirstOpens = 0;

    /** Per device name: how many opens fail before one succeeds. */
    std::map<juce::String, int> failuresBeforeOpen;

    /** When set, every device opens at this rate whatever was asked. */
    double forcedRate = 0.0;

    std::vector<double> rates { 44100.0, 48000.0, 96000.0 };
    juce::StringArray deviceNames;
    // Counts attempts on all devices together, failed ones included.
    int opens = 0;
};

class FakeOutputDevice final : public juce::AudioIODevice
{
public:
    FakeOutputDevice (const juce::String& name, FakeDeviceControl& c)
        : juce::AudioIODevice (name, "PulseAudio"), control (c)
    {
    }

    ~FakeOutputDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override
    {
        return juce::Array<double> (control.rates.data(), (int) control.rates.size());
    }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 480, 512, 1024, 2048 }; }
    // Not the engine's size, so that setting the engine's size reopens the device.
    int getDefaultBufferSize() override { return 480; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double rate, int buffer) override
    {
        // The increment stands left of the && so that each attempt is counted. With
        // succeedingFirstOpens 1 and two failures for this name, open 1 succeeds, 2 and 3 fail,
        // and 4 succeeds.
        if (auto& failures = control.failuresBeforeOpen[getName()];
            ++control.opens > control.succeedingFirstOpens && failures > 0)
        {
            --failures;
            // JUCE takes a non-empty string from open() as the error; an empty one means success.
            return "device busy";
        }

        sampleRate = control.forcedRate > 0.0 ? control.forcedRate : (rate > 0.0 ? rate : 48000.0);
        bufferSize = buffer > 0 ? buffer : 480;
        activeOutputs = outputs;
        // Clears bits 2 to 63, so a request for more channels still leaves at most the stereo pair
        // active.
        activeOutputs.setRange (2, 62, false);
        isOpenNow = true;
        return {};
    }

    void close() override
    {
        // The callback must hear of the stop before the device counts as closed.
        stop();
        isOpenNow = false;
    }

    bool isOpen() override { return isOpenNow; }

    void start (juce::AudioIODeviceCallback* cb) override
    {
        if (cb != nullptr)
        {
            // Announced before it is stored, so the callback can prepare for the rate and block
            // size before a block reaches it.
            cb->audioDeviceAboutToStart (this);
            callback = cb;
        }
    }

    void stop() override
    {
        // Emptied before the call, so close() followed by the destructor sends only one stop
        // notice.
        if (auto* cb = std::exchange (callback, nullptr))
            cb->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** One device block through the manager's callbacks; returns the output. */
    juce::AudioBuffer<float> runBlock (int numFrames)
    {
        juce::AudioBuffer<float> out (2, numFrames);
        out.clear();

        // A stopped device skips this and returns the silence cleared above.
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, numFrames, {});

        return out;
    }

private:
    FakeDeviceControl& control;
    juce::AudioIODeviceCallback* callback = nullptr;
    double sampleRate = 48000.0;
    int bufferSize = 512;
    juce::BigInteger activeOutputs;
    bool isOpenNow = false;
};

class FakeOutputDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit FakeOutputDeviceType (FakeDeviceControl& c) : juce::AudioIODeviceType ("PulseAudio"), control (c) { }

    // Nothing to scan: names are read from the control at each query, so a test can change them at
    // any time.
    void scanForDevices() override { }
    juce::StringArray getDeviceNames (bool wantInputs) const override
    {
        return wantInputs ? juce::StringArray() : control.deviceNames;
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool asInput) const override
    {
        return d == nullptr || asInput ? -1 : control.deviceNames.indexOf (d->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        // An empty name selects the first device. If the list is empty too, the name stays empty,
        // the check below fails and no device is created.
        const auto name = outputName.isNotEmpty() ? outputName : control.deviceNames[0];
        return control.deviceNames.contains (name) ? new FakeOutputDevice (name, control) : nullptr;
    }

private:
    FakeDeviceControl& control;
};

} // namespace ambiro::test
