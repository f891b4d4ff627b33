#pragma once

#include "platform/CameraSource.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace ambiro
{

/** A V4L2 device node and what it says of itself. */
struct VideoNode
{
    juce::File path;
    juce::String card;    ///< the device's name
    bool capture = false; ///< delivers pictures (single-planar capture)
    bool output = false;  ///< takes pictures (a loopback device's writing side)
    bool streaming = false;
};

/** The "video<N>" nodes of the folder, in the order of N, that answer as V4L2
    devices. A character device that cannot be opened or queried is reported
    and left out; any other entry is left out silently. Any thread.
*/
std::vector<VideoNode> listVideoNodes (const juce::File& folder, const ProblemReporter& reportProblem);

/** ioctl, repeated while a signal interrupts it. */
int ioctlRetrying (int fd, unsigned long request, void* argument);

} // namespace ambiro
