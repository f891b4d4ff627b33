// The camera list both head-tracking screens share: which cameras it offers
// and under which ids, how a saved camera is found again when cameras come and
// go (without touching the choice or the tracking switch), what a choice
// writes, and the preview: a mirrored picture, the last picture kept between
// frames, nothing taken while the screen is hidden.

#include "tests/ui/toolkit/CameraFixture.h"

namespace ambiro::test
{
namespace K = StateKeys;

namespace
{
// Pairs a combo item's id with its text, so a whole list can be compared in one assertion and a
// wrong id shows up even when the names are right.
struct Item
{
    int id;
    juce::String text;
    bool operator== (const Item& other) const { return id == other.id && text == other.text; }
};

// Reads the box by position rather than by id, so the order of the items and any gap in their ids
// both reach the comparison.
std::vector<Item> itemsOf (const juce::ComboBox& box)
{
    std::vector<Item> items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.push_back ({ box.getItemId (i), box.getItemText (i) });
    return items;
}

// Lets a failed comparison print its items readably, for example 2:Cam A, instead of as raw bytes.
std::ostream& operator<< (std::ostream& out, const Item& item)
{
    return out << item.id << ":" << item.text;
}

/** A screen on the desktop, as the preview needs one to be on show. */
struct ShownOwner
{
    ShownOwner()
    {
        component.setBounds (0, 0, 300, 240);
        component.addToDesktop (0);
        component.setVisible (true);
    }

    ~ShownOwner() { component.removeFromDesktop(); }

    juce::Component component;
};
} // namespace

TEST (CameraPicker, ListsCamerasByTheirSystemPositionAndFindsTheSavedOne)
{
    // One row is a machine state: the cameras in system order, the name and index saved earlier,
    // and what the picker must make of them.
    struct Case
    {
        const char* what;
        juce::StringArray cameras;
        juce::String savedName;
        int savedIndex;
        // An item's id is its system position plus one, since a ComboBox reserves id 0 for no
        // selection. Hidden cameras still use up their position: in the first row "Cam A" is
        // second, so it gets id 2 although it is the only item.
        std::vector<Item> items;
        int index; ///< `HTCameraIndex` afterwards
    };

    // The name decides and the saved index is only corrected. With { "", "Cam A", "Cam B" } and
    // "Cam B" saved at index 1, the name is found at position 2, so the index becomes 2. With two
    // cameras called "Cam A", a saved index of 1 becomes 0, because the first match wins.
    const Case cases[] = {
        { "virtual camera hidden, the id keeps its position", { "Virtual Camera", "Cam A" }, "", -1, { { 2, "Cam A" } }, -1 },
        { "our own virtual camera hidden", { "Ambiro Virtual Camera", "Cam A" }, "", -1, { { 2, "Cam A" } }, -1 },
        { "a name with the word virtual in it is offered",
          { "OBS Virtual Camera", "Cam A" },
          "",
          -1,
          { { 1, "OBS Virtual Camera" }, { 2, "Cam A" } },
          -1 },
        { "hidden names match exactly", { "virtual camera", "Cam A" }, "", -1, { { 1, "virtual camera" }, { 2, "Cam A" } }, -1 },
        { "an unnamed device leaves a gap", { "", "Cam A", "Cam B" }, "Cam B", 1, { { 2, "Cam A" }, { 3, "Cam B" } }, 2 },
        { "two of one model: the saved name picks the first",
          { "Cam A", "Cam A" },
          "Cam A",
          1,
          { { 1, "Cam A" }, { 2, "Cam A" } },
          0 },
        { "the saved camera moved", { "Cam New", "Cam A" }, "Cam A", 0, { { 1, "Cam New" }, { 2, "Cam A" } }, 1 },
        { "the saved camera is missing", { "Cam B" }, "Cam A", 0, { { 1, "Cam B" } }, -1 },
        { "the saved name is a hidden one", { "Virtual Camera" }, "Virtual Camera", 0, {}, -1 },
        { "no cameras at all", {}, "Cam A", 0, {}, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CameraScreenHarness cameras (c.cameras, true);
        cameras.saveChoice (c.savedName, c.savedIndex, true);
        cameras.start();

        juce::Component owner;
        CameraPicker picker (owner, cameras.state(), "SHT_CAM_DEVICE_SELECTOR_DEFAULT", cameras.pickerServices());
        picker.rebuildCameraList();

        EXPECT_EQ (itemsOf (picker.cameraDeviceSelector), c.items);
        EXPECT_EQ ((int) cameras.state()[K::HTCameraIndex], c.index);
        // The same sum covers a missing camera: index -1 gives id 0, which is what a ComboBox
        // returns when nothing is selected.
        EXPECT_EQ (picker.cameraDeviceSelector.getSelectedId(), c.index + 1);

        // Finding (or missing) the camera never changes the choice or the switch.
        EXPECT_EQ (cameras.state()[K::HTCameraName].toString(), c.savedName);
        EXPECT_TRUE ((bool) cameras.state()[K::DoHeadTracking]);
        EXPECT_TRUE (cameras.userTracking());

        if (c.index < 0)
        {
            EXPECT_EQ (picker.cameraDeviceSelector.getText(), "Select your hardware webcam");
        }
    }
}

TEST (CameraPicker, KeepsTheSavedIndexUntilTheManagerHasStarted)
{
    CameraScreenHarness cameras ({ "Cam A", "Cam B" }, true);
    cameras.saveChoice ("Cam B", 1, true);
    // The manager is made here by hand, without cameras.start(), so that the first rebuild below
    // runs before it has started.
    cameras.harness.manager = std::make_unique<HeadTrackingManager> (cameras.state(), cameras.harness.makeServices());

    juce::Component owner;
    CameraPicker picker (owner, cameras.state(), "SHT_CAM_DEVICE_SELECTOR_DEFAULT", cameras.pickerServices());
    picker.rebuildCameraList();
    // An empty list at this stage does not mean the camera is gone. Had the index been set to -1
    // as for a missing camera, the saved position would be lost on every launch until the cameras
    // are reported.
    EXPECT_EQ ((int) cameras.state()[K::HTCameraIndex], 1) << "the list is not known yet";

    // Start-up reports the cameras once: the list fills without a device change.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return cameras.harness.manager->hasStarted(); }, 2000));
    cameras.harness.manager->stopTimer();
    // The test does not call rebuildCameraList() a second time, so these items can only have come
    // from the picker reacting to the manager's start. "Cam B" is at position 1 and therefore
    // selected as id 2.
    EXPECT_EQ (itemsOf (picker.cameraDeviceSelector), (std::vector<Item> { { 1, "Cam A" }, { 2, "Cam B" } }));
    EXPECT_EQ (picker.cameraDeviceSelector.getSelectedId(), 2);
}

TEST (CameraPicker, AnUnpluggedCameraKeepsTheChoiceAndIsTakenAgainOnReturn)
{
    CameraScreenHarness cameras ({ "Cam A", "Cam B" }, true);
    cameras.saveChoice ("Cam B", 1, true);
    auto& manager = cameras.start();
    ASSERT_TRUE (manager.isTrackingActive());
    ASSERT_NE (cameras.harness.getListenedCamera(), nullptr);
    EXPECT_EQ (cameras.harness.getListenedCamera()->name, "Cam B");

    juce::Component owner;
    CameraPicker picker (owner, cameras.state(), "SHT_CAM_DEVICE_SELECTOR_DEFAULT", cameras.pickerServices());
    int changes = 0;
    // Counts the reports, so that one plug event causing two rebuilds would be noticed as well as
    // one causing none.
    picker.onCamerasChanged = [&] { ++changes; };
    picker.rebuildCameraList();

    cameras.plug ({ "Cam A" });
    EXPECT_EQ (changes, 1);
    // Only the index says that the camera is absent. The name has to survive, as it is the key by
    // which the camera is found when it returns.
    EXPECT_EQ ((int) cameras.state()[K::HTCameraIndex], -1);
    EXPECT_EQ (cameras.state()[K::HTCameraName].toString(), "Cam B");
    EXPECT_TRUE ((bool) cameras.state()[K::DoHeadTracking]);
    EXPECT_TRUE (cameras.userTracking());
    EXPECT_EQ (manager.getOpenCameras().count ("Cam B"), 0u) << "the gone camera is forgotten";
    EXPECT_EQ (cameras.harness.getListenedCamera(), nullptr) << "and no longer listened to";

    // Waiting for the camera is not a failed stream: the switch stays on.
    cameras.harness.feedFrames = false;
    cameras.harness.tick (20);
    EXPECT_TRUE ((bool) cameras.state()[K::DoHeadTracking]);

    // Back, at another position: found by name, opened again.
    cameras.plug ({ "Cam B", "Cam A" });
    // "Cam B" was at position 1 before and is now at 0, so going back to the old index would have
    // opened "Cam A" instead.
    EXPECT_EQ ((int) cameras.state()[K::HTCameraIndex], 0);
    EXPECT_EQ (picker.cameraDeviceSelector.getSelectedId(), 1);
    ASSERT_NE (cameras.harness.getListenedCamera(), nullptr);
    EXPECT_EQ (cameras.harness.getListenedCamera()->name, "Cam B");
}

// The order of the two writes matters because a ValueTree calls its listeners during each write:
// whoever reacts to the new index must already read the name that belongs to it.
TEST (CameraPicker, AChoiceWritesTheNameBeforeTheIndexAndIsReported)
{
    CameraScreenHarness cameras ({ "Virtual Camera", "Cam A", "Cam B" }, true);
    cameras.start();

    juce::Component owner;
    CameraPicker picker (owner, cameras.state(), "SHT_CAM_DEVICE_SELECTOR_DEFAULT", cameras.pickerServices());
    picker.rebuildCameraList();

    juce::StringArray writes;
    // Notes the keys in the order they are written and ignores other properties, so unrelated
    // state changes cannot disturb the comparison.
    struct Recorder final : juce::ValueTree::Listener
    {
        explicit Recorder (juce::StringArray& w) : out (w) { }
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override
        {
            if (key == K::HTCameraName || key == K::HTCameraIndex)
                out.add (key.toString());
        }
        juce::StringArray& out;
    } recorder (writes);
    cameras.state().addListener (&recorder);

    int chosen = 0;
    picker.onCameraChosen = [&] { ++chosen; };
    // Id 3 is "Cam B" at position 2, counted with the hidden camera in front. The synchronous
    // notification runs the picker's handler before this call returns, so the checks need no
    // message loop.
    picker.cameraDeviceSelector.setSelectedId (3, juce::sendNotificationSync);

    EXPECT_EQ (writes, juce::StringArray ("HTCameraName", "HTCameraIndex"));
    EXPECT_EQ (cameras.state()[K::HTCameraName].toString(), "Cam B");
    EXPECT_EQ ((int) cameras.state()[K::HTCameraIndex], 2);
    EXPECT_EQ (chosen, 1);

    // Rebuilding selects without reporting a choice.
    picker.rebuildCameraList();
    // If a rebuild reported its own selection as a choice, every plugged or unplugged camera would
    // look like a decision by the user.
    EXPECT_EQ (chosen, 1);
    // The recorder is a local object, so it has to leave the listener list before it goes out of
    // scope.
    cameras.state().removeListener (&recorder);
}

TEST (CameraPicker, FlipAndHelpLinks)
{
    CameraScreenHarness cameras ({ "Cam A" }, true);
    cameras.start();
    juce::Component owner;
    CameraPicker picker (owner, cameras.state(), "SHT_CAM_DEVICE_SELECTOR_DEFAULT", cameras.pickerServices());

    // A triggered click is posted as a message, not handled at once, which is why messages are
    // pumped before the state is read. The direct call to toggleFlipPreview() further down needs
    // no pumping.
    picker.flipCameraToggle.triggerClick();
    pumpMessages (10);
    EXPECT_TRUE ((bool) cameras.state()[K::FlipHTCameraPreview]);
    picker.toggleFlipPreview();
    EXPECT_FALSE ((bool) cameras.state()[K::FlipHTCameraPreview]);

    picker.openVirtualCameraHelpArticle();
    ASSERT_EQ (cameras.openedUrls.size(), 1);
    EXPECT_TRUE (cameras.openedUrls[0].startsWith ("https://www.ambiro.com/"));

    // This test ignores case and accepts the word anywhere in the name. It is wider than the rule
    // for hiding cameras, which compares whole names exactly and so still lists "OBS Virtual
    // Camera".
    EXPECT_TRUE (CameraPicker::isVirtualCameraName ("OBS VIRTUAL cam"));
    EXPECT_FALSE (CameraPicker::isVirtualCameraName ("HD Webcam"));
}

TEST (CameraPicker, PreviewShowsTheMirroredPictureAndKeepsItBetweenFrames)
{
    CameraScreenHarness cameras ({ "Cam A" }, true);
    cameras.saveChoice ("Cam A", 0, true);
    cameras.start();

    ShownOwner owner;
    CameraPicker picker (owner.component, cameras.state(), "SHT_CAM_DEVICE_SELECTOR_DEFAULT", cameras.pickerServices());
    owner.component.addAndMakeVisible (picker.cameraPreview);
    picker.cameraPreview.setBounds (0, 0, 266, 200);
    picker.rebuildCameraList();

    // The return value tells whether a new picture was taken, not whether one is showing; the two
    // differ between frames.
    EXPECT_FALSE (picker.refreshPreview()) << "no picture yet";
    ASSERT_TRUE (cameras.deliver (CameraScreenHarness::makeHalvesPicture()));
    ASSERT_TRUE (picker.refreshPreview());

    // Takes a fresh snapshot at each call, so it shows the current state. The probes at x 60 and
    // 200 lie well to either side of the middle at 133, away from the blurred seam between the two
    // halves.
    const auto colourAt = [&] (int x, int y)
    { return picker.cameraPreview.createComponentSnapshot ({ 266, 200 }).getPixelAt (x, y); };
    EXPECT_GT (colourAt (60, 100).getRed(), 200) << "left stays left";
    EXPECT_GT (colourAt (200, 100).getBlue(), 200);

    // No new frame: the picture stays (blanking it between frames would flicker).
    EXPECT_FALSE (picker.refreshPreview());
    EXPECT_TRUE (picker.cameraPreview.getImage().isValid());

    picker.setMirrored (true);
    ASSERT_TRUE (cameras.deliver (CameraScreenHarness::makeHalvesPicture()));
    ASSERT_TRUE (picker.refreshPreview());
    EXPECT_GT (colourAt (60, 100).getBlue(), 200) << "mirrored: the right half shows on the left";
    EXPECT_GT (colourAt (200, 100).getRed(), 200);

    // Nothing is taken while the main window is hidden, or the screen is.
    cameras.state().setProperty (K::Visible, false, nullptr);
    // This frame is delivered while hidden and must stay waiting: the two refusals below may not
    // use it up, because the last refresh, once everything is visible again, succeeds with this
    // same frame.
    ASSERT_TRUE (cameras.deliver (CameraScreenHarness::makeHalvesPicture()));
    EXPECT_FALSE (picker.refreshPreview());
    cameras.state().setProperty (K::Visible, true, nullptr);
    // The main window's flag is already true again here, so this refusal is due to the hidden
    // owner alone.
    owner.component.setVisible (false);
    EXPECT_FALSE (picker.refreshPreview());
    owner.component.setVisible (true);
    EXPECT_TRUE (picker.refreshPreview());

    picker.startPreview();
    EXPECT_TRUE (picker.isPreviewRunning());
    picker.stopPreview();
    EXPECT_FALSE (picker.isPreviewRunning());
    // Stopping clears the picture, unlike a refresh without a new frame, which keeps it.
    EXPECT_FALSE (picker.cameraPreview.getImage().isValid()) << "a stopped preview shows nothing";
}

} // namespace ambiro::test
