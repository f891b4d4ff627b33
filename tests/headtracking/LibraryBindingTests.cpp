// Loading and binding the tracking library, and the dependency flag that
// start-up derives from it.

#include "core/Localisation.h"
#include "tests/headtracking/HeadTrackingTestSupport.h"

#include <unistd.h>

namespace ambiro::test
{
namespace
{
/** A folder of its own with what a case puts beside the "executable". */
struct LibraryFolder
{
    // Each instance owns a fresh folder and deletes it with its contents at the end of its scope,
    // so no case sees a library left behind by another.
    LibraryFolder() : folder (makeUniqueTempFolder ("gazelink")) { }
    ~LibraryFolder() { folder.deleteRecursively(); }

    juce::File library() const { return folder.getChildFile (HeadTrackerLibrary::fileName); }
    // The copy takes the name the binding looks for, whatever the source is called, so a complete
    // and an incomplete fake are found the same way. A failed copy is recorded, but the test goes
    // on.
    void copy (const juce::File& from) const { EXPECT_TRUE (from.copyFileTo (library())); }

    juce::File folder;
};

enum class Setup
{
    nothing,
    garbage,
    folderInstead,
    incomplete,
    library
};

// One row: the scene to build, then the status and the flag expected from it. The version and the
// tracker failure reach the fake only with Setup::library; in the other rows they have no effect.
struct FlagCase
{
    const char* what;
    Setup setup;
    int32_t version;
    bool yawOffsetFolder;
    bool trackerFails;
    HeadTrackerLibrary::Status status;
    bool flag;
};
} // namespace

TEST (LibraryBinding, StatusAndDependencyFlagTable)
{
    using Status = HeadTrackerLibrary::Status;
    // The version rows sit on both sides of a boundary: 0x10205 gets the flag with or without a
    // yaw_offset folder, 0x10206 only with one. The last row shows that a bound library is not
    // enough, since the flag stays false when no tracker can be made.
    const FlagCase cases[] = {
        { "no library", Setup::nothing, 0, false, false, Status::notFound, false },
        { "a folder by the library's name", Setup::folderInstead, 0, false, false, Status::notFound, false },
        { "garbage", Setup::garbage, 0, false, false, Status::notLoadable, false },
        { "missing entry point", Setup::incomplete, 0, false, false, Status::missingEntryPoint, false },
        { "old version", Setup::library, 0x10205, false, false, Status::bound, true },
        { "old version with yaw_offset", Setup::library, 0x10205, true, false, Status::bound, true },
        { "new version without yaw_offset", Setup::library, 0x10206, false, false, Status::bound, false },
        { "new version with yaw_offset", Setup::library, 0x10206, true, false, Status::bound, true },
        { "no tracker made", Setup::library, 0x10205, false, true, Status::bound, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Declared before the fake and the harness, so it is destroyed after them and the folder
        // outlives everything that uses the library in it.
        LibraryFolder place;

        if (c.setup == Setup::garbage)
            place.library().replaceWithText ("not a shared library\n");
        else if (c.setup == Setup::folderInstead)
            place.library().createDirectory();
        else if (c.setup == Setup::incomplete)
            place.copy (getIncompleteFakeLibrary());
        else if (c.setup == Setup::library)
            place.copy (getFakeLibrary());

        if (c.yawOffsetFolder)
            place.folder.getChildFile ("yaw_offset").createDirectory();

        // The fake's state for this copy: loaded here first, shared with the manager.
        std::unique_ptr<FakeGazelink> fake;

        if (c.setup == Setup::library)
        {
            fake = std::make_unique<FakeGazelink> (place.library());
            // Stops the whole test, not just this row, because the lines below reach through the
            // fake into the loaded library. Both values have to be set before the harness starts
            // the manager, as the flag is derived at start-up.
            ASSERT_TRUE (fake->isLoaded());
            (*fake)->version = c.version;
            (*fake)->trackerCreationFails = c.trackerFails;
        }

        {
            // The binding is first checked without a manager, in a scope of its own, so it is gone
            // before the harness below starts.
            const HeadTrackerLibrary binding (place.folder);
            EXPECT_EQ (binding.getStatus(), c.status);
            EXPECT_EQ (binding.isBound(), c.status == Status::bound);

            if (c.status == Status::missingEntryPoint)
            {
                // The problem text has to name the entry point, so that a log or message can tell
                // which one is missing.
                EXPECT_TRUE (binding.getProblem().contains ("refreshHT")) << binding.getProblem();
            }

            // Also covers the incomplete library, where some entry points might have been resolved
            // before one was missing: a binding that failed must not hand out a pointer.
            if (! binding.isBound())
            {
                EXPECT_EQ (binding.getEntryPoints().getOrientation, nullptr);
            }
        }

        ManagerHarness harness (place.folder);
        auto& manager = harness.start();
        EXPECT_EQ ((bool) harness.state[StateKeys::TEMP_HasHTDependencies], c.flag);
        // Found means that a library file is there, not that it is usable: the garbage and missing
        // entry point rows expect true here while their flag is false.
        EXPECT_EQ (manager.wasLibraryFound(), c.status != Status::notFound);

        // No library file at all: nothing runs, and nothing but a log line says so.
        EXPECT_EQ (harness.timerWasRunning, c.status != Status::notFound);
        EXPECT_EQ (harness.log.joinIntoString ("|").contains ("Head tracking not available"),
                   c.status == Status::notFound);

        // The missing virtual camera is worth a word only where tracking can run.
        EXPECT_EQ (harness.shownAlerts().size(), c.flag ? 1u : 0u);

        // Tracking never runs without the flag, however the keys stand.
        harness.trackWith (0);
        EXPECT_EQ (manager.isTrackingActive(), c.flag);

        if (fake != nullptr)
        {
            // The tracker's life does not follow the flag. The new version without yaw_offset
            // expects one living tracker although its flag is false; only a failed creation leaves
            // none.
            const auto madeTracker = ! c.trackerFails;
            EXPECT_EQ ((*fake)->trackersAlive.load(), madeTracker ? 1 : 0);
            // Destroys the manager early, while the fake still keeps the library loaded and its
            // counter readable. The reference `manager` dangles from here on.
            harness.manager.reset();
            EXPECT_EQ ((*fake)->trackersAlive.load(), 0) << "the tracker is destroyed at shutdown";
        }
    }
}

TEST (LibraryBinding, OnlyTheExecutablesFolderIsSearched)
{
    LibraryFolder executableFolder, workingFolder;
    workingFolder.copy (getFakeLibrary());
    // The working directory belongs to the whole process, so it is put back at the end. Once it
    // has changed, the checks in this body are EXPECTs, which let a failing test still reach that
    // line.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (workingFolder.folder.setAsCurrentWorkingDirectory());

    {
        // A library in the working directory is never loaded, not even by its bare name.
        const HeadTrackerLibrary binding (executableFolder.folder);
        EXPECT_EQ (binding.getStatus(), HeadTrackerLibrary::Status::notFound);
        // The status alone would not show a library that was loaded and then turned down, so the
        // process itself is asked.
        EXPECT_FALSE (isLibraryLoaded (workingFolder.library()));

        // The same again through the manager, whose start-up must not search more widely than the
        // bare binding does.
        ManagerHarness harness (executableFolder.folder);
        harness.start();
        EXPECT_FALSE ((bool) harness.state[StateKeys::TEMP_HasHTDependencies]);
        EXPECT_FALSE (harness.manager->wasLibraryFound());
        EXPECT_FALSE (isLibraryLoaded (workingFolder.library()));
    }

    {
        // With one in each place, the executable's is loaded and the working directory stays.
        executableFolder.copy (getFakeLibrary());
        ManagerHarness harness (executableFolder.folder);
        harness.start();
        EXPECT_TRUE ((bool) harness.state[StateKeys::TEMP_HasHTDependencies]);
        EXPECT_TRUE (isLibraryLoaded (executableFolder.library()));
        EXPECT_FALSE (isLibraryLoaded (workingFolder.library()));
        EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingFolder.folder);
    }

    // Runs before the two folders are deleted, so the process is not left standing in a removed
    // directory.
    EXPECT_TRUE (previous.setAsCurrentWorkingDirectory());
}

TEST (LibraryBinding, DefaultFolderIsTheRunningProgramsOwn)
{
    char path[4096] = {};
    // readlink writes no terminating zero. The zeroed buffer and the one byte held back supply it,
    // and the comparison with 0 also catches its error value of -1.
    ASSERT_GT (readlink ("/proc/self/exe", path, sizeof (path) - 1), 0);
    EXPECT_EQ (HeadTrackerLibrary::getDefaultFolder(), juce::File (path).getParentDirectory());
    EXPECT_TRUE (getFakeLibrary().existsAsFile()) << "the fake library is built beside the tests";
}

TEST (LibraryBinding, VirtualCameraAlertOnlyWhereTrackingCanRun)
{
    {
        // The normal Linux case: no library, no virtual camera, no alert.
        LibraryFolder empty;
        ManagerHarness harness (empty.folder);
        harness.start();
        EXPECT_TRUE (harness.shownAlerts().empty());
    }

    {
        ManagerHarness harness;
        harness.start();
        // An ASSERT, because the next line reads the first alert and must not run on an empty
        // list.
        ASSERT_EQ (harness.shownAlerts().size(), 1u);
        const auto& alert = harness.alerts[0];
        EXPECT_EQ (alert.title, localise ("WARN_HT_VCAM_NOT_FOUND_TITLE"));
        EXPECT_EQ (alert.message, localise ("WARN_HT_VCAM_NOT_FOUND_MESSAGE"));
        EXPECT_TRUE (alert.warningIcon);
        EXPECT_EQ (alert.buttons, juce::StringArray (localise ("WARN_HT_CALIBRATION_SUCCESS_CONFIRM_BUTTON")));
        harness.tick (3);
        EXPECT_EQ (harness.shownAlerts().size(), 1u) << "shown once";
    }

    {
        // The library comes from the program's own folder, where the fake is built, so the silence
        // here is due to the camera arguments and not to a missing library.
        ManagerHarness harness (HeadTrackerLibrary::getDefaultFolder(), { "Cam A" }, true);
        harness.start();
        EXPECT_TRUE (harness.shownAlerts().empty());
    }
}

} // namespace ambiro::test
