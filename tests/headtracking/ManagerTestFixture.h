#pragma once

// The fixture of the manager's tests over the fake library and fake cameras,
// shared by the test files of this folder (one fixture class for gtest).

#include "core/Commands.h"
#include "core/Localisation.h"
#include "tests/headtracking/HeadTrackingTestSupport.h"

#include <thread>

#include <unistd.h>

namespace ambiro::test
{

/** A picture whose every byte tells where it came from. */
inline juce::Image makeFrame (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, false);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((uint8_t) (x * 10 + 1), (uint8_t) (y * 20 + 2), (uint8_t) 77));

    return image;
}

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (fake.isLoaded());
        fake->reset();
    }

    GazelinkCalibration trackerCalibration()
    {
        const std::scoped_lock lock (fake->lock);
        return fake->calibration;
    }

    static void expectCalibration (const GazelinkCalibration& c, float pitch, float yaw, float roll)
    {
        EXPECT_FLOAT_EQ (c.pitch, pitch);
        EXPECT_FLOAT_EQ (c.yaw, yaw);
        EXPECT_FLOAT_EQ (c.roll, roll);
    }

    /** Plays the test sound on the head-tracking settings page. */
    static void playTestSound (ManagerHarness& h, bool playing)
    {
        h.state.setProperty (StateKeys::ViewState, 4, nullptr);
        h.state.setProperty (StateKeys::TEMP_TestPlaying, playing, nullptr);
    }

    FakeGazelink fake { getFakeLibrary() };
};

} // namespace ambiro::test
