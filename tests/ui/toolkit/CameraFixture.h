#pragma once

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "tests/headtracking/HeadTrackingTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "ui/toolkit/CameraPicker.h"
#include "ui/toolkit/QuenorSkinDrawables.h"

#include <gtest/gtest.h>

namespace ambiro::test
{

/** A head-tracking manager over fake cameras, with or without the fake
    tracking library, for the screens that pick a camera. The test changes the
    system's cameras with plug() and reports it as the device watch would.
*/
class CameraScreenHarness
{
public:
    CameraScreenHarness (juce::StringArray cameraNames, bool withLibrary)
        : CameraScreenHarness (std::move (cameraNames), withLibrary ? HeadTrackerLibrary::getDefaultFolder() : juce::File())
    {
    }

    /** The tracking library is looked for in that folder (an empty File: none anywhere). */
    CameraScreenHarness (juce::StringArray cameraNames, const juce::File& libraryFolder)
        : emptyFolder (makeUniqueTempFolder ("ambiro-no-tracking-library")),
          harness (libraryFolder == juce::File() ? emptyFolder : libraryFolder, std::move (cameraNames))
    {
        if (juce::LocalisedStrings::getCurrentMappings() == nullptr)
            installLocalisationTable (UILanguages::english);

        harness.state.setProperty (StateKeys::Visible, true, nullptr);
        harness.state.setProperty (StateKeys::FlipHTCameraPreview, false, nullptr);
        harness.state.setProperty (StateKeys::UITheme, 1, nullptr);
        harness.state.setProperty (StateKeys::UILanguage, 1, nullptr);
    }

    ~CameraScreenHarness() { emptyFolder.deleteRecursively(); }

    /** Starts the manager (its own timer stays off: the test ticks it). */
    HeadTrackingManager& start() { return harness.start(); }

    CameraPicker::Services pickerServices()
    {
        CameraPicker::Services s;
        s.manager = harness.manager.get();
        s.openUrl = [this] (const juce::String& url)
        {
            openedUrls.add (url);
            return true;
        };
        return s;
    }

    /** Replaces the system's cameras and tells the manager's listeners. */
    void plug (juce::StringArray names)
    {
        harness.cameras->names = std::move (names);

        if (harness.devicesChanged != nullptr)
            harness.devicesChanged();
    }

    /** A saved choice, as the state file would bring it. */
    void saveChoice (const juce::String& name, int index, bool tracking)
    {
        harness.state.setProperty (StateKeys::HTCameraName, name, nullptr);
        harness.state.setProperty (StateKeys::HTCameraIndex, index, nullptr);
        harness.state.setProperty (StateKeys::DoHeadTracking, tracking, nullptr);
        harness.user().setProperty (StateKeys::do_head_tracking, tracking);
    }

    /** Sends a picture from the camera the manager listens to; false when none. */
    bool deliver (const juce::Image& picture)
    {
        if (auto* camera = harness.getListenedCamera())
        {
            camera->deliver (picture);
            return true;
        }

        return false;
    }

    /** A 640 x 480 picture: red on the left half, blue on the right. */
    static juce::Image makeHalvesPicture()
    {
        juce::Image picture (juce::Image::RGB, 640, 480, false);
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::blue);
        g.fillRect (320, 0, 320, 480);
        return picture;
    }

    juce::ValueTree& state() { return harness.state; }
    bool userTracking() { return static_cast<bool> (harness.user().getProperty (StateKeys::do_head_tracking)); }

    juce::File emptyFolder;
    ManagerHarness harness;
    juce::StringArray openedUrls;
};

} // namespace ambiro::test
