/*
 * Tests the device list against a fake endpoint backend, without a sound server. One test covers
 * the choice of the default device, the other the path from a backend change through the message
 * thread to a listener.
 */
#include "platform/PulseAudioDeviceType.h"
#include "platform/VirtualDevice.h"
#include "tests/platform/FakeEndpointBackend.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{

using test::FakeEndpointBackend;

TEST (PulseAudioDeviceType, DefaultIsTheSystemDefaultUnlessThatIsTheVirtualDevice)
{
    struct Case
    {
        juce::String systemDefault;
        int expectedIndex;
        juce::String expectedDefaultName;
    };

    // Devices keep the order in which they are added below: virtual 0, Headphones 1, USB 2. With
    // the virtual device as system default the index moves on to 1, but the reported name stays
    // that of the real default.
    const Case cases[] = {
        { "usb", 2, "USB" },
        { "virtual", 1, "Speakers (Ambiro for Parvane)" }, // the first device that can play
        { "", 1, "" },
    };

    FakeEndpointBackend backend;
    backend.addMarked ("virtual", VirtualDevice::description, VirtualDevice::marker);
    backend.add ("hp", "Headphones");
    backend.add ("usb", "USB");

    for (const auto& c : cases)
    {
        // Set before the scan, with a new device type for each case, so no earlier result carries
        // over.
        backend.defaults[EndpointRole::console] = c.systemDefault;
        PulseAudioDeviceType type (&backend);
        type.scanForDevices();

        EXPECT_EQ (type.getDeviceNames(), juce::StringArray ({ VirtualDevice::description, "Headphones", "USB" }));
        EXPECT_EQ (type.getDefaultDeviceIndex (false), c.expectedIndex) << c.systemDefault;
        EXPECT_EQ (type.getDefaultOutputName(), c.expectedDefaultName) << c.systemDefault;
        // No input device is offered, hence -1.
        EXPECT_EQ (type.getDefaultDeviceIndex (true), -1);
    }
}

TEST (PulseAudioDeviceType, ListChangesRescanOnTheMessageThread)
{
    struct Counter : juce::AudioIODeviceType::Listener
    {
        void audioDeviceListChanged() override { ++changes; }
        int changes = 0;
    } counter;

    FakeEndpointBackend backend;
    backend.add ("hp", "Headphones");

    {
        PulseAudioDeviceType type (&backend);
        type.scanForDevices();
        type.addListener (&counter);

        backend.add ("usb", "USB");
        // Both changes are fired before any message is pumped, so they have to merge into one
        // callback.
        backend.fireListChange();
        backend.fireListChange();

        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return counter.changes > 0; }, 1000));
        // Gives a second callback time to arrive before the count is checked.
        test::pumpMessages (20);
        EXPECT_EQ (counter.changes, 1);
        EXPECT_TRUE (type.getDeviceNames().contains ("USB"));
        EXPECT_EQ (type.createDevice ("Nothing", {}), nullptr);
        type.removeListener (&counter);
    }

    // The inner scope has destroyed the device type by now, which must have removed its watcher.
    EXPECT_EQ (backend.getNumWatchers(), 0);
}

} // namespace
} // namespace ambiro
