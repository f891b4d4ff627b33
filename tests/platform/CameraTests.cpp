// The camera layer: decoding recorded frames, the picture handed on, the
// device list with no cameras, the virtual camera's fallback and the watch
// for cameras coming and going.

#include "platform/CameraFrames.h"
#include "platform/CameraSource.h"
#include "platform/DeviceWatcher.h"
#include "platform/VirtualCameraSink.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ambiro::test
{
namespace
{
// A missing fixture is recorded as a failure but still returns an empty block, because the ASSERT
// macros can't be used in a function that returns a value.
juce::MemoryBlock loadFixture (const char* name)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (getFixtureFolder().getChildFile ("camera").getChildFile (name).loadFileAsData (data)) << name;
    return data;
}

// Compares red, green and blue separately and ignores alpha. The tolerance is the largest
// difference allowed in each channel.
void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const std::string& where)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << where;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << where;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << where;
}

/** A folder standing in for /dev. */
struct DeviceFolder
{
    DeviceFolder() : folder (makeUniqueTempFolder ("devices")) { }
    ~DeviceFolder() { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace

TEST (CameraFrames, RecordedYuyvFrameDecodes)
{
    const auto data = loadFixture ("frame_yuyv_16x8.raw");
    // YUYV takes two bytes per pixel: 16 x 8 x 2 = 256 bytes, in rows of 32. Stopping here keeps a
    // missing fixture from reaching the decoder.
    ASSERT_EQ (data.getSize(), 16u * 8u * 2u);
    const auto image = decodeCameraFrame (CameraPixelFormat::yuyv, data.getData(), data.getSize(), 16, 8, 32);

    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (16, 8));
    expectNear (image.getPixelAt (2, 1), juce::Colours::white, 3, "white half");
    expectNear (image.getPixelAt (13, 1), juce::Colour (255, 0, 0), 3, "red half");
    expectNear (image.getPixelAt (9, 7), juce::Colours::black, 3, "black row");
}

// Cameras often leave the standard Huffman tables out of MJPEG frames, so the decoder has to
// supply them. The row length is passed as 0 because compressed data has no fixed rows.
TEST (CameraFrames, RecordedMjpegFrameWithoutHuffmanTablesDecodes)
{
    const auto data = loadFixture ("frame_mjpeg_32x16.jpg");
    const auto image = decodeCameraFrame (CameraPixelFormat::mjpeg, data.getData(), data.getSize(), 32, 16, 0);

    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (32, 16));
    // JPEG is lossy, hence 24 here against 3 for YUYV. The samples lie near the outer edges, away
    // from where the colours meet and blur.
    expectNear (image.getPixelAt (3, 8), juce::Colour (255, 0, 0), 24, "red half");
    expectNear (image.getPixelAt (28, 8), juce::Colour (0, 0, 255), 24, "blue half");
}

TEST (CameraFrames, MalformedFramesAreDropped)
{
    const auto yuyv = loadFixture ("frame_yuyv_16x8.raw");
    const auto jpeg = loadFixture ("frame_mjpeg_32x16.jpg");
    const auto* yuyvBytes = static_cast<const uint8_t*> (yuyv.getData());
    const auto* jpegBytes = static_cast<const uint8_t*> (jpeg.getData());

    // A damaged copy: the scan data overwritten halfway through.
    std::vector<uint8_t> damaged (jpegBytes, jpegBytes + jpeg.getSize());

    // The last two bytes, where a JPEG keeps its end marker, stay as they were, so the damage is
    // confined to what comes before them.
    for (size_t i = damaged.size() / 2; i < damaged.size() - 2; ++i)
        damaged[i] = 0xff;

    // A Huffman table whose counts promise 4080 values in an 18-byte segment:
    // a decoder that carries on after the library's error overruns its table
    // (the framework's own JPEG reader ends the process on this one).
    std::vector<uint8_t> badTable { 0xff, 0xd8, 0xff, 0xc4, 0x00, 0x14, 0x00 };
    // Sixteen counts of 255 make the 4080 promised values.
    badTable.insert (badTable.end(), 16, 0xff);
    // More bytes than the 4080 promised, so a reader that believes the counts doesn't run out of
    // input first.
    badTable.insert (badTable.end(), 5000, 0x01);
    badTable.insert (badTable.end(), { 0xff, 0xd9 });

    // The data pointer is borrowed: the blocks and vectors above must stay alive and unchanged
    // while the table is in use.
    struct Case
    {
        const char* what;
        CameraPixelFormat format;
        const uint8_t* data;
        size_t size;
        int width, height, bytesPerLine;
    };
    // A 16 x 8 YUYV frame needs 256 bytes in rows of at least 32, so 255 bytes or rows of 30 must
    // fail. The huge frame would need 200000 x 100000 = 20,000,000,000 bytes, which overflows a
    // 32-bit size calculation. The last case has a matching width and height, so only its content
    // is wrong.
    const Case cases[] = {
        { "YUYV one byte short", CameraPixelFormat::yuyv, yuyvBytes, yuyv.getSize() - 1, 16, 8, 32 },
        { "YUYV rows shorter than the width", CameraPixelFormat::yuyv, yuyvBytes, yuyv.getSize(), 16, 8, 30 },
        { "YUYV of odd width", CameraPixelFormat::yuyv, yuyvBytes, yuyv.getSize(), 15, 8, 32 },
        { "YUYV of no size", CameraPixelFormat::yuyv, yuyvBytes, yuyv.getSize(), 0, 8, 32 },
        { "YUYV absurdly large", CameraPixelFormat::yuyv, yuyvBytes, yuyv.getSize(), 100000, 100000, 200000 },
        { "no data", CameraPixelFormat::yuyv, nullptr, 0, 16, 8, 32 },
        { "JPEG of another size", CameraPixelFormat::mjpeg, jpegBytes, jpeg.getSize(), 640, 480, 0 },
        { "JPEG cut in half", CameraPixelFormat::mjpeg, jpegBytes, jpeg.getSize() / 2, 32, 16, 0 },
        { "JPEG cut in its header", CameraPixelFormat::mjpeg, jpegBytes, 40, 32, 16, 0 },
        { "JPEG with damaged scan data", CameraPixelFormat::mjpeg, damaged.data(), damaged.size(), 32, 16, 0 },
        { "JPEG with a bad table number", CameraPixelFormat::mjpeg, badTable.data(), badTable.size(), 32, 16, 0 },
        { "not a JPEG", CameraPixelFormat::mjpeg, yuyvBytes, yuyv.getSize(), 16, 8, 0 },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (decodeCameraFrame (c.format, c.data, c.size, c.width, c.height, c.bytesPerLine).isValid())
            << c.what;

    // The next good frame still decodes.
    EXPECT_TRUE (decodeCameraFrame (CameraPixelFormat::mjpeg, jpeg.getData(), jpeg.getSize(), 32, 16, 0).isValid());
}

TEST (CameraFrames, YuyvWrittenForTheVirtualCameraReadsBack)
{
    const auto data = loadFixture ("frame_yuyv_16x8.raw");
    const auto image = decodeCameraFrame (CameraPixelFormat::yuyv, data.getData(), data.getSize(), 16, 8, 32);
    std::vector<uint8_t> encoded;
    encodeYuyv (image, encoded);

    ASSERT_EQ (encoded.size(), data.getSize());
    const auto* original = static_cast<const uint8_t*> (data.getData());

    // Going to RGB and back rounds twice, so a byte may be off by up to 2.
    for (size_t i = 0; i < encoded.size(); ++i)
        EXPECT_NEAR (encoded[i], original[i], 2) << i;

    // An odd width takes a whole last pair.
    juce::Image odd (juce::Image::RGB, 5, 2, true);
    // YUYV stores pixels in pairs, so 5 pixels need 3 pairs: 6 x 2 bytes x 2 rows = 24. The vector
    // still holds the 256 bytes from before and must shrink to fit.
    encodeYuyv (odd, encoded);
    EXPECT_EQ (encoded.size(), 6u * 2u * 2u);
}

TEST (CameraFrames, PackedRowsLeaveOutThePadding)
{
    // Three RGB pixels fill 9 bytes, an odd length that an image may pad to align its rows.
    // Packed, the two rows must come to 18.
    juce::Image image (juce::Image::RGB, 3, 2, false);
    image.setPixelAt (0, 1, juce::Colour (1, 2, 3));
    std::vector<uint8_t> packed;
    copyPackedRgb (image, packed);

    ASSERT_EQ (packed.size(), 18u);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // The second row must start at byte 9, right behind the first; with padding copied along it
    // would start later. Comparing raw bytes also checks that the channel order is unchanged.
    EXPECT_EQ (0, std::memcmp (packed.data() + 9, pixels.getLinePointer (1), 9));
}

TEST (CameraDevices, NoCameraMeansAnEmptyListAndQuietLog)
{
    DeviceFolder devices;
    juce::StringArray problems;
    // Keeps a reference to the problem list, which therefore has to outlive the camera system and
    // the sink.
    const ProblemReporter report = [&] (const juce::String& problem) { problems.add (problem); };

    auto cameras = createV4L2CameraSystem (devices.folder, report);
    EXPECT_TRUE (cameras->getAvailableDevices().isEmpty());
    // Opening by index with no camera present has to give null.
    EXPECT_EQ (cameras->openDevice (0, 128, 64, 1920, 1080), nullptr);

    // Entries that are no devices are passed over without a word.
    devices.folder.getChildFile ("video0").replaceWithText ("not a device");
    // Both names start like a camera's, but one is a plain file and the other a folder.
    devices.folder.getChildFile ("video-loopback").createDirectory();
    EXPECT_TRUE (cameras->getAvailableDevices().isEmpty());
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");

    // A character device that is no camera is reported (the manager logs each problem once).
    ASSERT_EQ (symlink ("/dev/null", devices.folder.getChildFile ("video3").getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (cameras->getAvailableDevices().isEmpty());
    // Exactly one: the plain file and the folder are still there and must stay unreported.
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].contains ("video3")) << problems[0];

    // Without a loopback device the virtual camera takes nothing, silently.
    problems.clear();
    devices.folder.getChildFile ("video3").deleteFile();
    auto sink = openVirtualCameraSink (devices.folder, report);
    // The sink is an object even when there is no device, so callers can set a format and push
    // frames without a null check.
    ASSERT_NE (sink, nullptr);
    EXPECT_FALSE (sink->isAvailable());
    sink->setFormat (640, 480);
    sink->pushFrame (juce::Image (juce::Image::RGB, 640, 480, true));
    EXPECT_TRUE (problems.isEmpty());
}

TEST (CameraDevices, WatcherReportsVideoNodesComingAndGoingOnce)
{
    DeviceFolder devices;
    int changes = 0;
    DeviceWatcher watcher (devices.folder, [&] { ++changes; });
    ASSERT_TRUE (watcher.isWatching()) << watcher.getProblem();

    // Other devices are not cameras.
    devices.folder.getChildFile ("ttyUSB0").replaceWithText ("x");
    // Waits longer than the settle time, so a wrong call would have arrived before the count is
    // checked.
    pumpMessages (DeviceWatcher::settleMilliseconds + 300);
    EXPECT_EQ (changes, 0);

    // One camera brings two nodes: one call after the burst settles.
    devices.folder.getChildFile ("video0").replaceWithText ("x");
    devices.folder.getChildFile ("video1").replaceWithText ("x");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return changes > 0; }, 3000));
    // The first call has already come; waiting out another settle time would expose a second one
    // for the other node.
    pumpMessages (DeviceWatcher::settleMilliseconds + 300);
    EXPECT_EQ (changes, 1);

    devices.folder.getChildFile ("video1").deleteFile();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return changes > 1; }, 3000));
    EXPECT_EQ (changes, 2);

    DeviceFolder gone;
    // The parent folder exists and only the child doesn't, so the watcher has nothing to watch and
    // must name the path in its problem text.
    const auto missing = gone.folder.getChildFile ("absent");
    DeviceWatcher nothing (missing, [] {});
    EXPECT_FALSE (nothing.isWatching());
    EXPECT_TRUE (nothing.getProblem().contains ("absent"));
}

} // namespace ambiro::test
