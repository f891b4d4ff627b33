/*
 * Finds the video device nodes of a folder and records what each can do. A directory scan picks
 * candidates by file name, they are sorted by number, and each is then opened, queried with
 * VIDIOC_QUERYCAP and closed again, so the result holds paths and no open descriptors. A node that
 * fails a step is skipped and the scan goes on. The retrying ioctl wrapper also serves the code
 * that writes to such a device.
 */
#include "platform/V4L2Devices.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambiro
{
namespace
{
/** N of "video<N>", or -1 for any other name. */
int nodeNumber (const juce::String& name)
{
    if (! name.startsWith ("video"))
        return -1;

    const auto digits = name.substring (5);

    // At most six digits keep the value inside an int: video10 gives 10, while video, video1a and
    // video1234567 give -1.
    if (digits.isEmpty() || digits.length() > 6 || ! digits.containsOnly ("0123456789"))
        return -1;

    return digits.getIntValue();
}

juce::String describeError (int error)
{
    return juce::String (std::strerror (error));
}
} // namespace

int ioctlRetrying (int fd, unsigned long request, void* argument)
{
    int result;

    do
        result = ioctl (fd, request, argument);
    while (result == -1 && errno == EINTR);

    return result;
}

std::vector<VideoNode> listVideoNodes (const juce::File& folder, const ProblemReporter& reportProblem)
{
    std::vector<std::pair<int, juce::File>> candidates;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "video*", juce::File::findFiles))
        if (const auto number = nodeNumber (entry.getFile().getFileName()); number >= 0)
            candidates.emplace_back (number, entry.getFile());

    // Directory order is unspecified and text order would put video10 before video2, so the
    // numbers are compared.
    std::sort (candidates.begin(), candidates.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<VideoNode> nodes;

    for (const auto& [number, file] : candidates)
    {
        const auto path = file.getFullPathName();
        struct stat info
        {
        };

        if (stat (path.toRawUTF8(), &info) != 0 || ! S_ISCHR (info.st_mode))
            continue;

        const auto fd = open (path.toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
        {
            if (reportProblem)
                reportProblem (path + " cannot be opened: " + describeError (errno));

            continue;
        }

        v4l2_capability capability {};

        if (ioctlRetrying (fd, VIDIOC_QUERYCAP, &capability) != 0)
        {
            // Reported before the close below, which may overwrite errno.
            if (reportProblem)
                reportProblem (path + " is not a V4L2 device: " + describeError (errno));

            close (fd);
            continue;
        }

        close (fd);

        // The capabilities field covers the whole physical device and device_caps just the opened
        // node. Where the driver fills device_caps, a camera's metadata node is therefore not
        // taken for a capture node.
        const auto caps
            = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps : capability.capabilities;
        VideoNode node;
        node.path = file;
        node.card = juce::String::fromUTF8 (
            reinterpret_cast<const char*> (capability.card),
            (int) strnlen (reinterpret_cast<const char*> (capability.card), sizeof (capability.card)));
        node.capture = (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
        node.output = (caps & V4L2_CAP_VIDEO_OUTPUT) != 0;
        node.streaming = (caps & V4L2_CAP_STREAMING) != 0;
        nodes.push_back (node);
    }

    return nodes;
}

} // namespace ambiro
