/*
 * Lists V4L2 cameras and turns a chosen one into a running picture source. Opening a device picks
 * the best mode within the caller's size range, sets that format, maps the driver's buffers into
 * memory and starts streaming. From then on a thread per source waits for filled buffers, decodes
 * the pictures for its listeners and gives the buffers back to the driver. resume() and pause()
 * start and stop that thread, with an eventfd to wake it out of its wait. Problems go to the
 * reporter callback as text, from the caller's thread or the capture thread.
 */
#include "platform/CameraFrames.h"
#include "platform/CameraSource.h"
#include "platform/V4L2Devices.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ambiro
{
namespace
{
constexpr int numBuffers = 4;

/** A picture size in one format, with the best frame rate the device names for it. */
struct Mode
{
    CameraPixelFormat format = CameraPixelFormat::yuyv;
    uint32_t fourcc = 0;
    int width = 0, height = 0;
    double framesPerSecond = 0.0;

    juce::int64 area() const noexcept { return (juce::int64) width * height; }
};

juce::String errorText (int error)
{
    return juce::String (std::strerror (error));
}

/** A capture buffer's record, as the buffer ioctls take it. */
v4l2_buffer describeBuffer (uint32_t index)
{
    v4l2_buffer buffer {};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    return buffer;
}

double bestFrameRate (int fd, uint32_t fourcc, int width, int height)
{
    double best = 0.0;
    v4l2_frmivalenum interval {};
    interval.pixel_format = fourcc;
    interval.width = (uint32_t) width;
    interval.height = (uint32_t) height;

    for (interval.index = 0; ioctlRetrying (fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index)
    {
        // An interval is seconds per picture, so the rate is its inverse: 1/30 gives 30 and
        // 1001/30000 about 29.97. For a range, `min` is the shortest interval and thus the highest
        // rate.
        const auto& fraction = interval.type == V4L2_FRMIVAL_TYPE_DISCRETE ? interval.discrete : interval.stepwise.min;

        if (fraction.numerator > 0)
            best = std::max (best, (double) fraction.denominator / fraction.numerator);

        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE)
            break;
    }

    // A device that names no intervals is taken at a common rate.
    return best > 0.0 ? best : 30.0;
}

/** The sizes of one format that fall inside the requested range. */
void addModes (int fd, CameraPixelFormat format, uint32_t fourcc, juce::Rectangle<int> minimum,
               juce::Rectangle<int> maximum, std::vector<Mode>& modes)
{
    const auto fits = [&] (int w, int h) {
        return w >= minimum.getWidth() && h >= minimum.getHeight() && w <= maximum.getWidth()
               && h <= maximum.getHeight();
    };

    v4l2_frmsizeenum size {};
    size.pixel_format = fourcc;

    for (size.index = 0; ioctlRetrying (fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index)
    {
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE)
        {
            const auto w = (int) size.discrete.width, h = (int) size.discrete.height;

            if (fits (w, h))
                modes.push_back ({ format, fourcc, w, h, bestFrameRate (fd, fourcc, w, h) });

            continue;
        }

        // A range of sizes: the largest inside both ranges, on the device's steps.
        const auto& s = size.stepwise;
        const auto pick = [] (uint32_t low, uint32_t high, uint32_t step, int limit)
        {
            // Steps count from `low`, not from 0. With low 160, high 1920, step 16 and limit 1000,
            // top is 1000, 840 / 16 gives 52 whole steps, and the result is 160 + 832 = 992. A
            // limit below `low` gives -1.
            const auto top = std::min<juce::int64> ((juce::int64) high, limit);

            if (top < (juce::int64) low)
                return -1;

            const auto stride = std::max<juce::int64> (1, (juce::int64) step);
            return (int) (low + ((top - (juce::int64) low) / stride) * stride);
        };
        const auto w = pick (s.min_width, s.max_width, s.step_width, maximum.getWidth());
        const auto h = pick (s.min_height, s.max_height, s.step_height, maximum.getHeight());

        if (w > 0 && h > 0 && fits (w, h))
            modes.push_back ({ format, fourcc, w, h, bestFrameRate (fd, fourcc, w, h) });

        break;
    }
}

/** The largest size that still moves at 15 pictures a second or more, then
    the faster, then YUYV (no decoding) before MJPEG.
*/
bool isBetterMode (const Mode& a, const Mode& b)
{
    // 1280x720 at 30 beats 1920x1080 at 5, yet 1920x1080 at 30 beats 1280x720 at 60. If no mode
    // reaches 15, the largest wins all the same.
    const auto smoothA = a.framesPerSecond >= 15.0, smoothB = b.framesPerSecond >= 15.0;

    if (smoothA != smoothB)
        return smoothA;

    if (a.area() != b.area())
        return a.area() > b.area();

    if (a.framesPerSecond != b.framesPerSecond)
        return a.framesPerSecond > b.framesPerSecond;

    // Two equal modes must compare false both ways, as the ordering for std::min_element requires.
    return a.format == CameraPixelFormat::yuyv && b.format != CameraPixelFormat::yuyv;
}

// One open camera. It owns both descriptors and the mappings, and is configured once before
// resume(). The capture thread reads the format, sizes and buffers without a lock, which works
// because configure() sets them before that thread exists. Listeners are borrowed pointers and
// must stay alive until removed.
class V4L2CameraSource final : public CameraSource
{
public:
    V4L2CameraSource (int deviceFd, int wakeEventFd, juce::String deviceName, ProblemReporter reporter)
        : fd (deviceFd), wakeFd (wakeEventFd), name (std::move (deviceName)), reportProblem (std::move (reporter))
    {
    }

    ~V4L2CameraSource() override
    {
        // The capture thread reads the mappings, so it has to be gone before they are unmapped.
        // Because this joins it, the last reference must not be dropped from within
        // imageReceived().
        pause();

        for (auto& buffer : buffers)
            munmap (buffer.start, buffer.length);

        // Frees the driver's buffers before the device is closed.
        v4l2_requestbuffers request {};
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        ioctlRetrying (fd, VIDIOC_REQBUFS, &request);

        close (wakeFd);
        close (fd);
    }

    // A failure at any step is reported and returns false; buffers mapped until then stay in
    // `buffers` for the destructor to unmap.
    bool configure (const Mode& mode)
    {
        v4l2_format requested {};
        requested.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        requested.fmt.pix.width = (uint32_t) mode.width;
        requested.fmt.pix.height = (uint32_t) mode.height;
        requested.fmt.pix.pixelformat = mode.fourcc;
        requested.fmt.pix.field = V4L2_FIELD_ANY;

        if (ioctlRetrying (fd, VIDIOC_S_FMT, &requested) != 0)
            return fail ("refuses its picture format: " + errorText (errno));

        // The driver may adjust the request: take what it settled on, if it is still ours.
        const auto& pix = requested.fmt.pix;

        if (pix.pixelformat != mode.fourcc || pix.width == 0 || pix.height == 0)
            return fail ("changed its picture format");

        format = mode.format;
        width = (int) pix.width;
        height = (int) pix.height;
        // YUYV takes two bytes per pixel, so a 640-wide line without a stated length counts as
        // 1280 bytes.
        bytesPerLine = pix.bytesperline != 0 ? (int) pix.bytesperline : width * 2;

        v4l2_requestbuffers request {};
        request.count = numBuffers;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;

        if (ioctlRetrying (fd, VIDIOC_REQBUFS, &request) != 0 || request.count == 0)
            return fail ("has no streaming buffers: " + errorText (errno));

        // The driver writes back the count it granted, which may differ from numBuffers. Positions
        // in `buffers` equal the driver's indexes, which resume() and capture() rely on.
        for (uint32_t index = 0; index < request.count; ++index)
        {
            auto buffer = describeBuffer (index);

            if (ioctlRetrying (fd, VIDIOC_QUERYBUF, &buffer) != 0)
                return fail ("cannot describe a buffer: " + errorText (errno));

            auto* start = mmap (nullptr, buffer.length, PROT_READ, MAP_SHARED, fd, buffer.m.offset);

            if (start == MAP_FAILED)
                return fail ("cannot map a buffer: " + errorText (errno));

            buffers.push_back ({ start, buffer.length });
        }

        return true;
    }

    juce::String getName() const override { return name; }
    juce::Rectangle<int> getFrameBounds() const override { return { width, height }; }

    // Adding a listener twice has no effect. Neither this nor removeListener() may be called from
    // imageReceived(): the lock is held then and is not recursive.
    void addListener (Listener* listener) override
    {
        const std::scoped_lock lock (listenerLock);

        if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
            listeners.push_back (listener);

        hasListeners = true;
    }

    void removeListener (Listener* listener) override
    {
        // Delivery holds the lock, so this waits for a picture in progress.
        const std::scoped_lock lock (listenerLock);
        listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
        hasListeners = ! listeners.empty();
    }

    bool resume() override
    {
        const std::scoped_lock lock (controlLock);

        // The thread stays joinable after capture() has ended on an error, so a camera that
        // stopped needs pause() before this starts it again.
        if (thread.joinable())
            return true;

        // The driver needs empty buffers to write into once streaming starts, and after a pause it
        // holds none.
        for (uint32_t index = 0; index < (uint32_t) buffers.size(); ++index)
        {
            auto buffer = describeBuffer (index);

            if (ioctlRetrying (fd, VIDIOC_QBUF, &buffer) != 0)
                return fail ("cannot queue a buffer: " + errorText (errno));
        }

        auto type = (int) V4L2_BUF_TYPE_VIDEO_CAPTURE;

        if (ioctlRetrying (fd, VIDIOC_STREAMON, &type) != 0)
        {
            fail ("does not start streaming: " + errorText (errno));
            // Takes the queued buffers back, so that a later resume() can queue them again. It
            // follows the report because it may change errno.
            ioctlRetrying (fd, VIDIOC_STREAMOFF, &type);
            return false;
        }

        // Clear any wake-up left from an earlier pause.
        uint64_t drained = 0;
        // capture() sees the wake-up but does not read it, so the counter stays above 0 after a
        // pause and would end the new thread at its first poll. The descriptor is non-blocking, so
        // an empty counter does not hold this up.
        [[maybe_unused]] const auto ignored = read (wakeFd, &drained, sizeof (drained));

        thread = std::thread ([this] { capture(); });
        return true;
    }

    void pause() override
    {
        // Held through the join, so a resume() on another thread waits until the stream is off.
        // capture() itself does not take this lock.
        const std::scoped_lock lock (controlLock);

        if (! thread.joinable())
            return;

        const uint64_t one = 1;
        [[maybe_unused]] const auto ignored = write (wakeFd, &one, sizeof (one));
        thread.join();

        // Stopping the stream also takes every buffer back from the driver.
        auto type = (int) V4L2_BUF_TYPE_VIDEO_CAPTURE;
        ioctlRetrying (fd, VIDIOC_STREAMOFF, &type);
    }

private:
    struct Mapping
    {
        void* start = nullptr;
        size_t length = 0;
    };

    bool fail (const juce::String& problem)
    {
        if (reportProblem)
            reportProblem ("Camera \"" + name + "\" " + problem);

        return false;
    }

    // The capture thread's body. It ends on a wake-up or an error; a time-out, an interrupted call
    // or a dropped picture keeps it going.
    void capture()
    {
        for (;;)
        {
            pollfd waits[2] = { { fd, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
            const auto ready = poll (waits, 2, 1000);

            if (ready < 0 && errno == EINTR)
                continue;

            if (ready < 0 || (waits[1].revents & POLLIN) != 0)
                return;

            if (ready == 0)
                continue; // a stalled camera: the watchdog upstairs notices

            if ((waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (waits[0].revents & POLLIN) == 0)
            {
                fail ("stopped delivering pictures");
                return;
            }

            // The index is a placeholder: dequeuing overwrites it with that of the filled buffer.
            auto buffer = describeBuffer (0);

            if (ioctlRetrying (fd, VIDIOC_DQBUF, &buffer) != 0)
            {
                // The device is open in non-blocking mode, so an empty queue shows up as EAGAIN
                // and not as a wait.
                if (errno == EAGAIN)
                    continue;

                fail ("stopped delivering pictures: " + errorText (errno));
                return;
            }

            if (buffer.index < buffers.size())
            {
                // Decoded before the buffer is queued again, because from then on the driver may
                // overwrite its memory.
                deliver (buffers[buffer.index], buffer);

                if (ioctlRetrying (fd, VIDIOC_QBUF, &buffer) != 0)
                {
                    fail ("cannot queue a buffer again: " + errorText (errno));
                    return;
                }
            }
        }
    }

    void deliver (const Mapping& mapping, const v4l2_buffer& buffer)
    {
        // Pictures nobody listens to are not decoded.
        if (! hasListeners || (buffer.flags & V4L2_BUF_FLAG_ERROR) != 0)
            return;

        // The byte count comes from the driver; the cap keeps the decoder inside the mapping.
        const auto used = std::min<size_t> (buffer.bytesused, mapping.length);
        const auto image = decodeCameraFrame (format, mapping.start, used, width, height, bytesPerLine);

        // A malformed picture is dropped; the next one may be fine.
        if (! image.isValid())
            return;

        // Taken only after decoding, so adding or removing a listener does not wait for that work.
        // A listener removed in the meantime is no longer in the list and is not called.
        const std::scoped_lock lock (listenerLock);

        for (auto* listener : listeners)
            listener->imageReceived (image);
    }

    const int fd, wakeFd;
    const juce::String name;
    const ProblemReporter reportProblem;
    CameraPixelFormat format = CameraPixelFormat::yuyv;
    int width = 0, height = 0, bytesPerLine = 0;
    std::vector<Mapping> buffers;

    std::mutex listenerLock;
    std::vector<Listener*> listeners;
    // Lets deliver() skip the decoding without taking the lock; written only with listenerLock
    // held.
    std::atomic<bool> hasListeners { false };

    std::mutex controlLock;
    std::thread thread;
};

// Finds the cameras in a device folder and opens them. Each call scans the folder anew, so an
// index from getAvailableDevices() fits openDevice() only while the set of cameras stays the same.
class V4L2CameraSystem final : public CameraSystem
{
public:
    V4L2CameraSystem (juce::File deviceFolder, ProblemReporter reporter)
        : folder (std::move (deviceFolder)), reportProblem (std::move (reporter))
    {
    }

    juce::StringArray getAvailableDevices() override
    {
        juce::StringArray names;

        for (const auto& node : getCameras())
            names.add (node.card);

        return names;
    }

    std::shared_ptr<CameraSource> openDevice (int index, int minWidth, int minHeight, int maxWidth,
                                              int maxHeight) override
    {
        const auto cameras = getCameras();

        if (index < 0 || index >= (int) cameras.size())
            return {};

        const auto& node = cameras[(size_t) index];
        const auto path = node.path.getFullPathName();
        // Non-blocking for the dequeue loop in capture(); close-on-exec keeps the device out of
        // programs the process starts.
        const auto fd = open (path.toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
        {
            report ("Camera \"" + node.card + "\" cannot be opened: " + errorText (errno));
            return {};
        }

        const auto wakeFd = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

        if (wakeFd < 0)
        {
            close (fd);
            return {};
        }

        // From here the source owns both descriptors, and an early return below closes them
        // through its destructor.
        auto source = std::make_shared<V4L2CameraSource> (fd, wakeFd, node.card, reportProblem);
        const auto mode = chooseMode (fd, { minWidth, minHeight }, { maxWidth, maxHeight });

        // The order matters: configure() maps the buffers that resume() queues. The source comes
        // back already streaming, and its pictures are dropped until a listener is added.
        if (! mode.has_value() || ! source->configure (*mode) || ! source->resume())
            return {};

        return source;
    }

private:
    std::vector<VideoNode> getCameras() const
    {
        // Both public methods use this filtered list, which is what makes their indexes agree.
        auto nodes = listVideoNodes (folder, reportProblem);
        nodes.erase (std::remove_if (nodes.begin(), nodes.end(),
                                     [] (const VideoNode& node) { return ! node.capture || ! node.streaming; }),
                     nodes.end());
        return nodes;
    }

    static std::optional<Mode> chooseMode (int fd, juce::Rectangle<int> minimum, juce::Rectangle<int> maximum)
    {
        std::vector<Mode> modes;
        v4l2_fmtdesc description {};
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;

        for (description.index = 0; ioctlRetrying (fd, VIDIOC_ENUM_FMT, &description) == 0; ++description.index)
        {
            if (description.pixelformat == V4L2_PIX_FMT_YUYV)
                addModes (fd, CameraPixelFormat::yuyv, V4L2_PIX_FMT_YUYV, minimum, maximum, modes);
            else if (description.pixelformat == V4L2_PIX_FMT_MJPEG)
                addModes (fd, CameraPixelFormat::mjpeg, V4L2_PIX_FMT_MJPEG, minimum, maximum, modes);
        }

        if (modes.empty())
            return std::nullopt;

        // isBetterMode() stands in for "less than", so the minimum is the best mode; of equals,
        // the first one the device named wins.
        return *std::min_element (modes.begin(), modes.end(), isBetterMode);
    }

    void report (const juce::String& problem) const
    {
        if (reportProblem)
            reportProblem (problem);
    }

    const juce::File folder;
    const ProblemReporter reportProblem;
};
} // namespace

std::unique_ptr<CameraSystem> createV4L2CameraSystem (const juce::File& deviceFolder, ProblemReporter reportProblem)
{
    return std::make_unique<V4L2CameraSystem> (deviceFolder, std::move (reportProblem));
}

} // namespace ambiro
