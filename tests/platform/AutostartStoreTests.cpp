// The log-on start entry: the approval rule, our entry and a system-wide one,
// keys the desktop added, failed writes, and executables at awkward paths,
// each entry checked with desktop-file-validate and read back through GLib.

#include "platform/AutostartStore.h"
#include "tests/support/TestEnvironment.h"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ambiro::test
{
namespace
{
// Each test gets its own temporary tree, with one folder playing the user's autostart folder and
// one the system-wide folder. The store is built on those two paths, so the real desktop settings
// are not touched.
class Autostart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = makeUniqueTempFolder ("ambiro-autostart");
        // These are paths only; neither folder exists yet. A test that calls enable without
        // writing an entry first therefore also checks that the store makes the folder itself.
        user = root.getChildFile ("config/autostart");
        system = root.getChildFile ("xdg/autostart");
        store = std::make_unique<XdgAutostartStore> (user, juce::Array<juce::File> { system });
        // The program must really exist: enable refuses a path with no file behind it.
        executable = makeExecutable (root.getChildFile ("bin/ambiro"));
    }

    void TearDown() override { root.deleteRecursively(); }

    static juce::File makeExecutable (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("#!/bin/sh\nexit 0\n");
        // A newly written text file has no execute permission, and GLib's loader rejects an entry
        // whose program cannot be run.
        chmod (file.getFullPathName().toRawUTF8(), 0755);
        return file;
    }

    // Both entries share one file name, because the desktop matches them by name and lets the
    // user's file replace the system-wide one.
    juce::File userEntry() const { return user.getChildFile (XdgAutostartStore::entryName); }
    juce::File systemEntry() const { return system.getChildFile (XdgAutostartStore::entryName); }

    // Replaces the whole file. The extra keys are appended last, so they fall into the main group
    // unless the text opens a group of its own.
    static void writeEntry (const juce::File& file, const juce::String& keys)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("[Desktop Entry]\nType=Application\nName=Ambiro\nExec=/usr/bin/true\n" + keys);
    }

    /** The validator's complaints (empty when the entry is valid). */
    static juce::String validate (const juce::File& entry)
    {
        juce::ChildProcess validator;
        // A missing tool comes back as a complaint, so the test fails instead of passing
        // unchecked.
        if (! validator.start (juce::StringArray { "desktop-file-validate", entry.getFullPathName() }))
            return "desktop-file-validate could not be started";
        // Reading to the end of the output waits for the tool to finish, which the exit code below
        // needs. Anything printed along with exit code 0 is dropped.
        const auto output = validator.readAllProcessOutput();
        return validator.getExitCode() == 0 ? juce::String() : output;
    }

    /** The program GLib's launcher would start: the Exec value as GLib reads
        it, field codes expanded ("%%" to "%"), split as the launcher splits it.
    */
    static juce::String execAsGLibLaunches (const juce::File& entry)
    {
        // The result stays empty if any step fails, which can't match a real path in the caller's
        // comparison.
        GKeyFile* keyFile = g_key_file_new();
        juce::String program;

        if (g_key_file_load_from_file (keyFile, entry.getFullPathName().toRawUTF8(), G_KEY_FILE_NONE, nullptr))
        {
            // Reading the value undoes the key file's own escaping, and the shell split below
            // undoes the quoting. Four backslashes inside double quotes become two here and one
            // after the split.
            if (gchar* exec = g_key_file_get_string (keyFile, "Desktop Entry", "Exec", nullptr))
            {
                const auto expanded = juce::String::fromUTF8 (exec).replace ("%%", "%");
                gint argc = 0;
                gchar** argv = nullptr;
                // Exactly one word is required: an unquoted "with space/ambiro" would split into
                // two and leave the result empty.
                if (g_shell_parse_argv (expanded.toRawUTF8(), &argc, &argv, nullptr) && argc == 1)
                    program = juce::String::fromUTF8 (argv[0]);
                // This also runs when the split failed; argv is then still null, which g_strfreev
                // accepts.
                g_strfreev (argv);
                g_free (exec);
            }
        }

        g_key_file_free (keyFile);
        return program;
    }

    juce::File root, user, system, executable;
    std::unique_ptr<XdgAutostartStore> store;
};
} // namespace

TEST_F (Autostart, ApprovalFollowsHiddenAndTheGnomeSwitch)
{
    // One state of the user's entry file and the two answers expected for it; the third answer,
    // launching, follows from both.
    struct Row
    {
        const char* what;
        const char* keys; // null: no entry at all
        bool exists, approved;
    };

    // A missing entry still counts as approved, since nothing has switched it off. In the last row
    // the keys open a second group, so its Hidden must not count for the main one.
    const Row rows[] = {
        { "no entry", nullptr, false, true },
        { "a plain entry", "", true, true },
        { "Hidden=true", "Hidden=true\n", true, false },
        { "Hidden=false", "Hidden=false\n", true, true },
        { "switched off in GNOME", "X-GNOME-Autostart-enabled=false\n", true, false },
        { "switched on in GNOME", "X-GNOME-Autostart-enabled=true\n", true, true },
        { "not hidden but switched off", "Hidden=false\nX-GNOME-Autostart-enabled=false\n", true, false },
        { "hidden in another group only", "\n[Desktop Action Other]\nName=Other\nHidden=true\n", true, true },
    };

    for (const auto& row : rows)
    {
        // Clears the previous row's file, or the null row would find one. One store serves all
        // rows, so its answers must follow the file as it is now.
        userEntry().deleteFile();
        if (row.keys != nullptr)
            writeEntry (userEntry(), row.keys);

        EXPECT_EQ (store->hasEntry(), row.exists) << row.what;
        EXPECT_EQ (store->isApproved(), row.approved) << row.what;
        EXPECT_EQ (store->willLaunchAtLogOn(), row.exists && row.approved) << row.what;
    }
}

TEST_F (Autostart, EnablingWritesAnApprovedValidEntryAndKeepsTheDesktopsKeys)
{
    ASSERT_TRUE (store->enable (executable.getFullPathName()).wasOk());
    EXPECT_TRUE (store->willLaunchAtLogOn());
    EXPECT_EQ (validate (userEntry()), "");
    EXPECT_EQ (store->getEntryExecutable(), executable.getFullPathName());

    // The desktop switched it off and added a key of its own.
    writeEntry (userEntry(), "X-GNOME-Autostart-enabled=false\nX-Desktop-Own=kept\nHidden=true\n");
    // The entry now carries both switches, so the next enable has to undo Hidden as well as the
    // GNOME key.
    EXPECT_FALSE (store->willLaunchAtLogOn());

    ASSERT_TRUE (store->enable (executable.getFullPathName()).wasOk());
    EXPECT_TRUE (store->willLaunchAtLogOn());
    const auto text = userEntry().loadFileAsString();
    EXPECT_TRUE (text.contains ("X-Desktop-Own=kept")) << text;
    // The line break in the expected text pins the end of the value: the earlier /usr/bin/true
    // must be gone and nothing may follow the path.
    EXPECT_TRUE (text.contains ("Exec=" + executable.getFullPathName() + "\n")) << text;
    EXPECT_EQ (validate (userEntry()), "");

    // Switching off removes our entry and nothing else.
    ASSERT_TRUE (store->disable().wasOk());
    // With no system-wide entry to mask, the file itself goes; the next test covers the case where
    // it must stay.
    EXPECT_FALSE (userEntry().exists());
    EXPECT_FALSE (store->hasEntry());
    EXPECT_TRUE (store->disable().wasOk()); // nothing to remove
}

TEST_F (Autostart, ASystemWideEntryIsHiddenByOursAndShownAgain)
{
    writeEntry (systemEntry(), "Comment=installed for every user\n");
    // No user entry exists yet, so this answer comes from the system-wide folder alone.
    EXPECT_TRUE (store->willLaunchAtLogOn());
    const auto systemText = systemEntry().loadFileAsString();

    // The system-wide file is not ours to delete, so switching off writes a user entry with
    // Hidden=true over it. That is why hasEntry stays true while approval turns false.
    ASSERT_TRUE (store->disable().wasOk());
    EXPECT_TRUE (store->hasEntry());
    EXPECT_FALSE (store->isApproved());
    EXPECT_FALSE (store->willLaunchAtLogOn());
    EXPECT_EQ (systemEntry().loadFileAsString(), systemText);
    EXPECT_TRUE (userEntry().loadFileAsString().contains ("Hidden=true"));
    EXPECT_EQ (validate (userEntry()), "");

    ASSERT_TRUE (store->enable (executable.getFullPathName()).wasOk());
    EXPECT_TRUE (store->willLaunchAtLogOn());
    // The user's entry wins here: the system-wide one still names /usr/bin/true.
    EXPECT_EQ (store->getEntryExecutable(), executable.getFullPathName());
    EXPECT_EQ (validate (userEntry()), "");
}

TEST_F (Autostart, AFailedWriteOrABadPathChangesNothing)
{
    // The autostart "folder" is a file: nothing can be written below it.
    user.getParentDirectory().createDirectory();
    // A plain file in the folder's place makes the write fail even for root, whom permission bits
    // would not stop.
    user.replaceWithText ("not a folder");
    auto result = store->enable (executable.getFullPathName());
    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (result.getErrorMessage().isEmpty());
    EXPECT_EQ (user.loadFileAsString(), "not a folder");
    // Must go before the loop, which checks that a refused path doesn't even leave the folder
    // behind.
    user.deleteFile();

    // A newline, a relative path, a missing file and an empty path. Written unchecked, the newline
    // would end the Exec value early and put the rest on a line of its own.
    for (const auto& path : { executable.getFullPathName() + "\nrm -rf ~", juce::String ("relative/ambiro"),
                              root.getChildFile ("bin/missing").getFullPathName(), juce::String() })
    {
        EXPECT_TRUE (store->enable (path).failed()) << path;
        EXPECT_FALSE (userEntry().exists()) << path;
        EXPECT_FALSE (user.exists()) << path;
    }

    // A path with a newline is refused even when such a file exists.
    const auto withNewline = makeExecutable (root.getChildFile ("odd\nname/ambiro"));
    // The first path in the loop above also fails for naming no file. Here the file exists and is
    // executable, so the newline alone must cause the refusal.
    EXPECT_TRUE (store->enable (withNewline.getFullPathName()).failed());
    EXPECT_FALSE (userEntry().exists());
}

TEST_F (Autostart, AwkwardExecutablePathsStartExactlyThatFile)
{
    for (const auto* folder : { "with space", "with \"quote\"", "with $HOME and `cmd`", "100% sure", "back\\slash",
                                "all of ' \" $ % \\ ; & ( ) #" })
    {
        // The awkward characters sit in the folder name, so each full path contains them while the
        // program's name stays plain.
        const auto program = makeExecutable (root.getChildFile (folder).getChildFile ("ambiro"));
        ASSERT_TRUE (program.existsAsFile()) << folder;
        ASSERT_TRUE (store->enable (program.getFullPathName()).wasOk()) << folder;

        EXPECT_EQ (validate (userEntry()), "") << folder;
        EXPECT_EQ (store->getEntryExecutable(), program.getFullPathName()) << folder;
        // Checks the two helpers against each other without a file. They could share a mistake,
        // which is why GLib reads the written entry next.
        EXPECT_EQ (XdgAutostartStore::unquoteExecValue (XdgAutostartStore::quoteExecValue (program.getFullPathName())),
                   program.getFullPathName());
        // For "100% sure" the entry must hold "%%", which this reader turns back into a single
        // "%".
        EXPECT_EQ (execAsGLibLaunches (userEntry()), program.getFullPathName()) << folder;

        // GLib's loader checks the program before it expands "%%", so it cannot
        // load an entry for a path with "%" at all; every other one it loads.
        if (! juce::String (folder).containsChar ('%'))
        {
            // A null result means GLib rejected the entry, for example because it couldn't find
            // the program.
            GDesktopAppInfo* info = g_desktop_app_info_new_from_filename (userEntry().getFullPathName().toRawUTF8());
            ASSERT_NE (info, nullptr) << folder;
            gint argc = 0;
            gchar** argv = nullptr;
            // The command line is still quoted as in the entry, so it has to be split before it
            // can be compared with the path.
            ASSERT_TRUE (g_shell_parse_argv (g_app_info_get_commandline (G_APP_INFO (info)), &argc, &argv, nullptr));
            ASSERT_EQ (argc, 1);
            EXPECT_EQ (juce::String::fromUTF8 (argv[0]), program.getFullPathName()) << folder;
            g_strfreev (argv);
            g_object_unref (info);
        }
    }
}

TEST (AutostartFolders, AmbiroHomeMovesTheUserFolder)
{
    // The override has to be in place before the default folder is asked for, and lasts as long as
    // this object.
    const ScopedTestHome home;
    EXPECT_EQ (XdgAutostartStore::getDefaultUserFolder(), home.getFolder().getChildFile ("autostart"));
}

} // namespace ambiro::test
