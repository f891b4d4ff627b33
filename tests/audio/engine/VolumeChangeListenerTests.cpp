#include "audio/engine/EndpointControl.h"
#include "audio/engine/VolumeChangeListener.h"
#include "tests/platform/FakeEndpointBackend.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ambiro
{
namespace
{

using test::FakeEndpointBackend;

struct CountingListener : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class VolumeChangeListenerTest : public ::testing::Test
{
protected:
    VolumeChangeListenerTest()
    {
        backend.add ("speakers", "Speakers");
        backend.add ("hp", "Headphones");
        backend.defaults[EndpointRole::console] = "speakers";
    }

    FakeEndpointBackend backend;
    ScopedEndpointBackendOverride useFake { backend };
    CountingListener counter;
};

TEST_F (VolumeChangeListenerTest, BurstOfChangesGivesOneCallback)
{
    for (const int burst : { 1, 2, 25 })
    {
        VolumeChangeListener listener ("hp");
        listener.addChangeListener (&counter);
        counter.count = 0;

        std::thread outside (
            [&]
            {
                for (int i = 0; i < burst; ++i)
                    backend.fireVolumeChange ("hp");
            });
        outside.join();

        test::pumpMessages (50);
        EXPECT_EQ (counter.count, 1) << burst;
        listener.removeChangeListener (&counter);
    }
}

TEST_F (VolumeChangeListenerTest, OwnChangesComeBackAndOtherEndpointsStayQuiet)
{
    VolumeChangeListener listener ("hp");
    listener.addChangeListener (&counter);

    backend.fireVolumeChange ("speakers");
    test::pumpMessages (30);
    EXPECT_EQ (counter.count, 0);

    EXPECT_TRUE (setEndpointGain ("hp", 0.4f));
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return counter.count == 1; }, 1000));

    EXPECT_TRUE (setEndpointMuted ("hp", true));
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return counter.count == 2; }, 1000));
    listener.removeChangeListener (&counter);
}

TEST_F (VolumeChangeListenerTest, NoStaleMessageAfterAttach)
{
    VolumeChangeListener listener ("hp");

    backend.fireVolumeChange ("hp");
    backend.fireVolumeChange ("hp");
    listener.addChangeListener (&counter);

    test::pumpMessages (50);
    EXPECT_EQ (counter.count, 0);
    listener.removeChangeListener (&counter);
}

TEST_F (VolumeChangeListenerTest, EmptyIdFollowsTheDefaultAtConstruction)
{
    VolumeChangeListener listener ({});
    EXPECT_EQ (listener.getEndpointId(), "speakers");
    listener.addChangeListener (&counter);

    backend.defaults[EndpointRole::console] = "hp";
    backend.fireVolumeChange ("hp");
    test::pumpMessages (30);
    EXPECT_EQ (counter.count, 0);

    backend.fireVolumeChange ("speakers");
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return counter.count == 1; }, 1000));
    listener.removeChangeListener (&counter);
}

TEST_F (VolumeChangeListenerTest, UnknownIdOrUnreadableDefaultWatchesNothing)
{
    {
        VolumeChangeListener unknown ("nope");
        EXPECT_TRUE (unknown.getEndpointId().isEmpty());

        backend.defaultReadFails = true;
        VolumeChangeListener noDefault ({});
        EXPECT_TRUE (noDefault.getEndpointId().isEmpty());
        EXPECT_EQ (backend.getNumWatchers(), 0);
    }

    EXPECT_EQ (backend.getNumWatchers(), 0);
}

TEST_F (VolumeChangeListenerTest, DestructionWhileNotificationsArriveIsClean)
{
    std::atomic<bool> stop { false };
    std::thread storm (
        [&]
        {
            while (! stop)
                backend.fireVolumeChange ("hp");
        });

    for (int round = 0; round < 200; ++round)
    {
        auto listener = std::make_unique<VolumeChangeListener> ("hp");
        listener->addChangeListener (&counter);

        // Now and then a message is let through before the listener goes.
        if (round % 4 == 0)
        {
            const auto seen = counter.count;
            EXPECT_TRUE (test::pumpMessagesUntil ([&] { return counter.count > seen; }, 2000));
        }

        listener->removeChangeListener (&counter);
        listener.reset();
    }

    stop = true;
    storm.join();
    test::pumpMessages (20);

    EXPECT_EQ (backend.getNumWatchers(), 0);
    EXPECT_GT (counter.count, 0);
}

} // namespace
} // namespace ambiro
