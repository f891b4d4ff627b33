#pragma once

#include "platform/CameraSource.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace ambiro
{

/** Where the webcam's pictures are re-published for other programs: the
    writing side of a v4l2loopback device whose card name is cardName, or,
    when there is none, a sink that drops everything.
*/
class VirtualCameraSink
{
public:
    static constexpr const char* cardName = "Ambiro Virtual Camera";

    virtual ~VirtualCameraSink() = default;

    /** True when a loopback device takes the pictures (false: the null sink). */
    virtual bool isAvailable() const = 0;

    /** Sets the picture size other programs see. Message thread. */
    virtual void setFormat (int width, int height) = 0;

    /** Publishes one picture; a picture of another size changes the format
        first when the device allows it. Camera thread.
    */
    virtual void pushFrame (const juce::Image& image) = 0;
};

/** The loopback device among the "video*" nodes of the folder (normally
    /dev) whose card name is VirtualCameraSink::cardName, else a null sink.
*/
std::unique_ptr<VirtualCameraSink> openVirtualCameraSink (const juce::File& deviceFolder,
                                                          ProblemReporter reportProblem);

} // namespace ambiro
