// The shared connection survives a restart of the sound server: it comes
// back by itself, and volume and device-list watchers carry on.

#include "audio/engine/EndpointControl.h"
#include "audio/engine/VolumeChangeListener.h"
#include "platform/PulseAudioDeviceType.h"
#include "tests/platform/Pactl.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace ambiro
{
namespace
{

bool serverAnswers()
{
    return test::pactl ({ "info" }).isNotEmpty();
}

bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    return test::pumpMessagesUntil (condition, timeoutMs);
}


TEST (PulseRestart, ConnectionAndWatchersComeBack)
{
    const auto originalPid = juce::SystemStats::getEnvironmentVariable ("AMBIRO_PULSE_PID", {}).getIntValue();
    ASSERT_GT (originalPid, 0);
    ASSERT_GE (test::loadNullSink ("hp", "Headphones", 2), 0);
    ASSERT_GE (test::loadNullSink ("old_dac", "Old DAC", 2), 0);

    struct Counter
        : juce::ChangeListener
        , juce::AudioIODeviceType::Listener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++volumeChanges; }
        void audioDeviceListChanged() override { ++listChanges; }
        int volumeChanges = 0, listChanges = 0;
    } counter;

    VolumeChangeListener listener ("hp");
    listener.addChangeListener (&counter);
    PulseAudioDeviceType type;
    type.scanForDevices();
    type.addListener (&counter);
    ASSERT_TRUE (getEndpointGain ("hp").has_value());

    ::kill (originalPid, SIGKILL);
    ASSERT_TRUE (waitFor ([] { return ! serverAnswers(); }, 5000));

    // While the server is away every call fails (each has its own time-out).
    EXPECT_FALSE (getEndpointGain ("hp").has_value());

    ASSERT_TRUE (test::startReplacementServer());
    ASSERT_TRUE (waitFor (serverAnswers, 5000));
    ASSERT_GE (test::loadNullSink ("hp", "Headphones", 2), 0);

    EXPECT_TRUE (waitFor ([] { return getEndpointGain ("hp").has_value(); }, 5000));
    EXPECT_TRUE (waitFor ([&] { return ! type.getDeviceNames().contains ("Old DAC"); }, 5000));
    EXPECT_TRUE (waitFor ([&] { return type.getDeviceNames().contains ("Headphones"); }, 5000));
    EXPECT_GE (counter.listChanges, 1);

    const auto seen = counter.volumeChanges;
    test::pactl ({ "set-sink-volume", "hp", "40%" });
    EXPECT_TRUE (waitFor ([&] { return counter.volumeChanges > seen; }, 3000));

    listener.removeChangeListener (&counter);
    type.removeListener (&counter);
}

/** Threads of this process whose name is the shared connection's ("Ambiro"). */
int countConnectionThreads()
{
    int count = 0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == "Ambiro")
            ++count;

    return count;
}

TEST (PulseRestart, ShutDownEndsTheSharedConnection)
{
    // Every user of the shared connection has gone with the test above.
    EXPECT_EQ (countConnectionThreads(), 1);
    shutdownEndpointBackend();
    EXPECT_EQ (countConnectionThreads(), 0) << "its loop thread is joined";

    // A later user gets a new connection that works.
    ASSERT_GE (test::loadNullSink ("after", "After", 2), 0);
    EXPECT_TRUE (getEndpointGain ("after").has_value());
    shutdownEndpointBackend();
}

} // namespace
} // namespace ambiro
