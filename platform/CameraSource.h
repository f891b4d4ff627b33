#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace ambiro
{

/** One opened camera: a stream of pictures delivered on a thread of its own.

    The device stays open as long as the object lives; pause() and resume()
    stop and restart the picture stream without closing it.
*/
class CameraSource
{
public:
    /** Receives the camera's pictures, 24-bit RGB images, on the camera's thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void imageReceived (const juce::Image& image) = 0;
    };

    virtual ~CameraSource() = default;

    /** The device's name, as getAvailableDevices lists it. */
    virtual juce::String getName() const = 0;

    /** The size of the pictures it delivers. */
    virtual juce::Rectangle<int> getFrameBounds() const = 0;

    /** Adds a listener once; any thread. */
    virtual void addListener (Listener* listener) = 0;

    /** Removes a listener; any thread but the camera's. When this returns,
        no call to the listener is running or will run.
    */
    virtual void removeListener (Listener* listener) = 0;

    /** Starts the picture stream again (it runs from the start); true when it runs. */
    virtual bool resume() = 0;

    /** Stops the picture stream; the device stays open. */
    virtual void pause() = 0;
};

/** The system's cameras. */
class CameraSystem
{
public:
    virtual ~CameraSystem() = default;

    /** The names of the video capture devices, in enumeration order. */
    virtual juce::StringArray getAvailableDevices() = 0;

    /** Opens the device at that position of getAvailableDevices with the
        largest picture size inside the given range and starts its stream;
        null when it cannot be opened or offers no size in the range.
    */
    virtual std::shared_ptr<CameraSource> openDevice (int index, int minWidth, int minHeight, int maxWidth,
                                                      int maxHeight)
        = 0;
};

/** Reports a problem of a Linux layer in words; may be called on any thread. */
using ProblemReporter = std::function<void (const juce::String& problem)>;

/** The V4L2 cameras among the "video*" nodes of a device folder (normally
    /dev): capture devices with streaming I/O that deliver YUYV or MJPEG.
*/
std::unique_ptr<CameraSystem> createV4L2CameraSystem (const juce::File& deviceFolder, ProblemReporter reportProblem);

} // namespace ambiro
