/*
 * Publishes pictures through a video loopback device, or drops them when no matching device can be
 * opened. The factory picks a node by capability and card name and hands its descriptor to the
 * sink, which owns it until destruction. A valid picture passes through a size check, a format
 * change if needed, the YUYV conversion and one write. One mutex covers the size, the failure
 * flags and the buffer, since formats and pictures arrive on different threads.
 */
#include "platform/VirtualCameraSink.h"

#include "platform/CameraFrames.h"
#include "platform/V4L2Devices.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <unistd.h>

namespace ambiro
{
namespace
{
class NullSink final : public VirtualCameraSink
{
public:
    bool isAvailable() const override { return false; }
    void setFormat (int, int) override { }
    void pushFrame (const juce::Image&) override { }
};

/** Writes YUYV pictures to a loopback device's output side. */
class LoopbackSink final : public VirtualCameraSink
{
public:
    LoopbackSink (int deviceFd, ProblemReporter reporter) : fd (deviceFd), reportProblem (std::move (reporter)) { }

    ~LoopbackSink() override { close (fd); }

    bool isAvailable() const override { return true; }

    void setFormat (int newWidth, int newHeight) override
    {
        const std::scoped_lock lock (writeLock);
        applyFormat (newWidth, newHeight);
    }

    void pushFrame (const juce::Image& image) override
    {
        const std::scoped_lock lock (writeLock);

        if (! image.isValid())
            return;

        // YUYV stores pixels in pairs, so an odd width is rounded up: 641 becomes 642. The stored
        // size starts at 0 x 0, so the first valid picture sets the format if setFormat has not
        // done so.
        const auto evenWidth = image.getWidth() + image.getWidth() % 2;

        if ((evenWidth != width || image.getHeight() != height) && ! applyFormat (evenWidth, image.getHeight()))
            return;

        encodeYuyv (image, picture);

        // Without a reader the device may refuse (EAGAIN): that picture is simply not seen.
        if (write (fd, picture.data(), picture.size()) < 0 && errno != EAGAIN && ! writeFailed)
        {
            // Never cleared, so a device that keeps failing is reported once per sink and not once
            // per picture.
            writeFailed = true;
            report ("The virtual camera refuses pictures: " + juce::String (std::strerror (errno)));
        }
    }

private:
    // Expects writeLock to be held. The mutex is not recursive, so the reporter must not call back
    // into setFormat or pushFrame. The stored size changes only on success, so after a refusal the
    // next picture tries again.
    bool applyFormat (int newWidth, int newHeight)
    {
        if (newWidth == width && newHeight == height)
            return true;

        v4l2_format format {};
        format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
        format.fmt.pix.width = (uint32_t) newWidth;
        format.fmt.pix.height = (uint32_t) newHeight;
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
        format.fmt.pix.field = V4L2_FIELD_NONE;
        // Two bytes per pixel: 640 x 480 gives rows of 1280 bytes and a picture of 614400.
        format.fmt.pix.bytesperline = (uint32_t) newWidth * 2;
        format.fmt.pix.sizeimage = (uint32_t) (newWidth * newHeight * 2);
        format.fmt.pix.colorspace = V4L2_COLORSPACE_SMPTE170M;

        // The driver may accept the request yet adjust the size, so the returned values are
        // compared too.
        if (ioctlRetrying (fd, VIDIOC_S_FMT, &format) != 0 || (int) format.fmt.pix.width != newWidth
            || (int) format.fmt.pix.height != newHeight)
        {
            // A reader holding the device keeps the old size; pictures of another size wait.
            if (! formatFailed)
                report ("The virtual camera keeps its picture size: " + juce::String (std::strerror (errno)));

            formatFailed = true;
            return false;
        }

        width = newWidth;
        height = newHeight;
        formatFailed = false;
        return true;
    }

    void report (const juce::String& problem) const
    {
        if (reportProblem)
            reportProblem (problem);
    }

    const int fd;
    const ProblemReporter reportProblem;
    std::mutex writeLock;
    int width = 0, height = 0;
    bool formatFailed = false, writeFailed = false;
    std::vector<uint8_t> picture;
};
} // namespace

std::unique_ptr<VirtualCameraSink> openVirtualCameraSink (const juce::File& deviceFolder, ProblemReporter reportProblem)
{
    for (const auto& node : listVideoNodes (deviceFolder, reportProblem))
    {
        if (! node.output || node.card != VirtualCameraSink::cardName)
            continue;

        const auto fd = open (node.path.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);

        // The reporter is moved only on the way out, so it is still usable when opening fails and
        // the loop goes on.
        if (fd >= 0)
            return std::make_unique<LoopbackSink> (fd, std::move (reportProblem));

        if (reportProblem)
            reportProblem ("The virtual camera cannot be opened: " + juce::String (std::strerror (errno)));
    }

    return std::make_unique<NullSink>();
}

} // namespace ambiro
