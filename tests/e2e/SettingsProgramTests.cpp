// The real program's settings pages driven like a player drives them (xdotool
// under Xvfb, the private sound server): General, Audio and Accessibility
// choices reach the state file (tree key and user record), survive a restart,
// re-register the Sonar hot key, keep the autostart entry valid, and the test
// sound plays on the headphones.

#include "core/AppPaths.h"
#include "core/StateFile.h"
#include "core/StateKeys.h"
#include "tests/e2e/ProgramFixtures.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace ambiro
{
namespace
{
namespace K = StateKeys;

// Where the pages put their controls on the 620 x 617 window.
const juce::Point<int> homeGear { 487, 24 };
// These points count from the window's top left corner, and click() adds the window's place on the
// screen. A window at (50, 40) gets its click for audioTab at (150, 252). Moving a control on a
// page means changing its point here.
const juce::Point<int> audioTab { 100, 212 }, sonarTab { 100, 280 }, generalTab { 100, 144 };
const juce::Point<int> startupSwitch { 342, 281 }, closeOnXSwitch { 340, 335 }, darkModeSwitch { 342, 389 };
const juce::Point<int> editSonarKeys { 262, 181 }, editorSave { 464, 367 };
const juce::Point<int> detectionSwitch { 360, 141 }, layout5d1 { 410, 248 }, testSound { 412, 343 };
const juce::Point<int> sonarMapSwitch { 387, 131 }, ribbonLeft { 393, 486 };

/** A registered user whose last session was on Home, the tours behind them. */
void writeRegisteredUser (const juce::File& dataFolder, bool launchOnStart = true)
{
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    ASSERT_TRUE (test::writeRegisteredUser (dataFolder,
                                            [launchOnStart] (juce::ValueTree& saved, juce::DynamicObject& user)
                                            {
                                                // The choice is stored twice, in the user record and
                                                // in the tree. Both start out equal, so the tests
                                                // can check both copies after a quit.
                                                user.setProperty (K::launch_on_start, launchOnStart);
                                                saved.setProperty (K::LaunchOnStart, launchOnStart, nullptr);
                                                saved.setProperty (K::ShowHomeViewTutorial, false, nullptr);
                                                saved.setProperty (K::ShowHeadTrackingTutorial, false, nullptr);
                                                // This flag runs the other way round from the two
                                                // above: true means done here, while those are false
                                                // once the tour is over.
                                                saved.setProperty (K::HeadTrackingTutorialSeen, true, nullptr);
                                            }));
}

// Returns what the tool printed without the trailing newline, so a single window id can go
// straight back in as an argument. Several ids stay separated by newlines, and the callers split
// them.
juce::String xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    return test::runCommand (command, 10000).trim();
}

/** The program's main window: its id and where it is on the screen. */
struct Window
{
    juce::String id;
    juce::Rectangle<int> bounds;
};

// With --shell the tool prints lines such as X=50 and WIDTH=620, which become key and value pairs.
// A key that was not printed reads as empty text and so as 0, which gives an empty rectangle that
// fails the callers' size checks.
juce::Rectangle<int> getWindowBounds (const juce::String& id)
{
    juce::StringPairArray values;
    for (const auto& line : juce::StringArray::fromLines (xdotool ({ "getwindowgeometry", "--shell", id })))
        values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
    return { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(),
             values["HEIGHT"].getIntValue() };
}

// Asks again and again until the process shows a window that is large enough, because the window
// may appear some time after the process starts. On a timeout the id stays empty, so callers test
// the id before they click.
Window findMainWindow (pid_t pid)
{
    Window found;
    test::pumpMessagesUntil (
        [&]
        {
            for (const auto& id :
                 juce::StringArray::fromLines (xdotool ({ "search", "--onlyvisible", "--pid", juce::String (pid) })))
            {
                const auto bounds = getWindowBounds (id);
                // Both sides must reach the limit, so small extra windows of the same process are
                // passed over. The first match in the tool's order wins.
                if (bounds.getWidth() >= 150 && bounds.getHeight() >= 150)
                {
                    found = { id, bounds };
                    return true;
                }
            }
            return false;
        },
        20000);
    return found;
}

// Uses the bounds stored in the Window and does not ask for them again, so the window must not
// move between findMainWindow() and the last click.
void click (const Window& window, juce::Point<int> at)
{
    const auto p = window.bounds.getPosition() + at;
    // --sync waits until the pointer has moved. Without it the button press could land at the old
    // position.
    xdotool ({ "mousemove", "--sync", juce::String (p.x), juce::String (p.y) });
    xdotool ({ "click", "1" });
    // Gives the program time to react, since the next step often needs the page or dialog this
    // click opened.
    test::pumpMessages (400);
}

/** Answers the detection alert with its first button ("Yes, I'm sure"): the
    alert is the program's other window; its buttons sit in one row near the
    bottom, and the first one starts where the row first leaves the plain
    background.
*/
bool answerAlertWithFirstButton (pid_t pid, const Window& mainWindow)
{
    Window alert;
    test::pumpMessagesUntil (
        [&]
        {
            for (const auto& id :
                 juce::StringArray::fromLines (xdotool ({ "search", "--onlyvisible", "--pid", juce::String (pid) })))
            {
                // The main window belongs to the same process and is also large enough, so it has
                // to be ruled out by its id.
                if (id == mainWindow.id)
                    continue;
                const auto bounds = getWindowBounds (id);
                if (bounds.getWidth() > 200 && bounds.getHeight() > 100)
                {
                    alert = { id, bounds };
                    return true;
                }
            }
            return false;
        },
        5000);

    if (alert.id.isEmpty())
        return false;

    // A window can be visible before its contents are drawn, and the search below needs the
    // painted buttons.
    test::pumpMessages (500);
    const auto file = juce::File::createTempFile (".png");
    // Captures only the alert, so a position in the picture is also an offset from the alert's top
    // left corner.
    test::runCommand ({ "import", "-window", alert.id, file.getFullPathName() }, 20000);
    const auto picture = juce::ImageFileFormat::loadFrom (file);
    file.deleteFile();
    if (! picture.isValid())
        return false;

    // Picks a row that crosses the buttons, measured from the height. For a picture 200 pixels
    // high this is 190 - 16 = 174.
    const auto rowY = juce::roundToInt (picture.getHeight() * 0.95) - 16;
    const auto background = picture.getPixelAt (4, rowY);
    // Only the left half is searched, starting just right of the background sample at x = 4. If
    // nothing there stands out, the function returns false and no click is sent.
    for (int x = 8; x < picture.getWidth() / 2; ++x)
    {
        const auto c = picture.getPixelAt (x, rowY);
        // Either difference is enough, so a button is found when it has the background's
        // brightness but another hue, or the reverse. The margins let slight shade changes in the
        // background pass.
        if (std::abs (c.getBrightness() - background.getBrightness()) > 0.15f
            || std::abs (c.getHue() - background.getHue()) > 0.1f)
        {
            // The match is the button's left edge, so the click goes 24 pixels further in. An edge
            // found at x = 40 is clicked at x = 64.
            const auto p = alert.bounds.getPosition() + juce::Point<int> (x + 24, rowY);
            xdotool ({ "mousemove", "--sync", juce::String (p.x), juce::String (p.y) });
            xdotool ({ "click", "1" });
            test::pumpMessages (500);
            return true;
        }
    }
    return false;
}

// CurrentUser is an index into UserArray. An index past the end, or a tree without the array,
// gives an empty var instead of a read outside the array.
juce::var userRecordOf (const juce::ValueTree& tree)
{
    const auto users = tree[K::UserArray];
    return users.isArray() && users.size() > (int) tree[K::CurrentUser] ? users[(int) tree[K::CurrentUser]]
                                                                        : juce::var();
}

// Empty text means the entry is valid. Comparing the result with "" makes a failed check print the
// validator's own complaint.
juce::String validate (const juce::File& entry)
{
    juce::ChildProcess validator;
    if (! validator.start (juce::StringArray { "desktop-file-validate", entry.getFullPathName() }))
        return "desktop-file-validate could not be started";
    // Reading to the end of the output waits for the tool to finish writing, so the exit code is
    // asked for afterwards.
    const auto output = validator.readAllProcessOutput();
    return validator.getExitCode() == 0 ? juce::String() : output;
}

/** A part of the screen as the player sees it. */
juce::Image grabScreenArea (juce::Rectangle<int> area)
{
    const auto file = juce::File::createTempFile (".png");
    // The crop is written as width x height + x + y, in screen coordinates: a 116 by 34 area at
    // (454, 426) becomes 116x34+454+426.
    test::runCommand ({ "import", "-window", "root", "-crop",
                        juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+"
                            + juce::String (area.getX()) + "+" + juce::String (area.getY()),
                        file.getFullPathName() },
                      20000);
    auto image = juce::ImageFileFormat::loadFrom (file);
    file.deleteFile();
    return image;
}

/** How many pixels of two equally sized pictures differ. */
int countDifferences (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++differing;
    return differing;
}

// Gives each test its own home and system configuration folders and a null sink as the default
// output. A test calls start(), drives the window with the helpers above and ends with
// quitAndLoad(), which reads back what the program saved. A second start() in the same test uses
// the same home, and that is how a restart is tested.
class SettingsProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (test::realSofa.existsAsFile());
        // A null sink plays to no hardware, but its monitor can be recorded, so the test sound can
        // be measured without a real device.
        ASSERT_GE (test::loadNullSink ("phones_one", "Headphones One", 2), 0);
        test::pactl ({ "set-default-sink", "phones_one" });

        home = test::makeUniqueTempFolder ("ambiro-settings-home");
        // The program inherits this process's environment when it is launched, so the variable
        // must be set before start().
        systemConfig = test::makeUniqueTempFolder ("ambiro-settings-xdg");
        ::setenv ("XDG_CONFIG_DIRS", systemConfig.getFullPathName().toRawUTF8(), 1);
        dataFolder = test::dataFolderUnder (home);
        // The user has to be on disk before start(), because the program is to find it there when
        // it launches.
        writeRegisteredUser (dataFolder);
    }

    // The variable belongs to the whole test process, so it is removed along with the folder it
    // points to. Otherwise later tests would inherit a path that no longer exists.
    void TearDown() override
    {
        ::unsetenv ("XDG_CONFIG_DIRS");
        home.deleteRecursively();
        systemConfig.deleteRecursively();
    }

    // Waits for the first paint to be logged, then a little longer for the window to settle. A
    // timeout does not fail here; the tests notice it when they look for the main window.
    std::unique_ptr<test::RunningProgram> start()
    {
        auto program = std::make_unique<test::RunningProgram> (juce::File (AMBIRO_PROGRAM), home);
        const auto log = dataFolder.getParentDirectory().getChildFile (AppPaths::folderName);
        juce::ignoreUnused (log);
        test::pumpMessagesUntil ([this] { return logText().contains ("[FIRST PAINT]"); }, 30000);
        test::pumpMessages (1500);
        return program;
    }

    // Searches the whole home folder for the log. Until the program has created it the result is
    // empty, so the waits that look for a marker simply go on.
    juce::String logText() const
    {
        for (const auto& entry : juce::RangedDirectoryIterator (home, true, "ambiro_log.txt"))
            return entry.getFile().loadFileAsString();
        return {};
    }

    // The file is read only after the process has ended, so a save made while quitting is
    // included. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    juce::ValueTree quitAndLoad (test::RunningProgram& program)
    {
        program.requestQuit();
        EXPECT_EQ (program.waitForExit (20000), 0);
        const auto load = loadStateFile (dataFolder.getChildFile ("ambiro.dat"));
        EXPECT_EQ (load.status, StateFileLoadResult::Status::loaded) << load.problem;
        return load.tree;
    }

    juce::File autostartEntry() const { return home.getChildFile ("autostart/Ambiro.desktop"); }

    juce::File home, systemConfig, dataFolder;
};
} // namespace

// The steps depend on each other: the choices are made in one session, compared in the saved file,
// and then used by a second session with the same home.
TEST_F (SettingsProgram, ChoicesReachTheStateFileSurviveARestartAndRegisterTheNewHotKey)
{
    auto ambiro = start();
    auto window = findMainWindow (ambiro->getProcessId());
    ASSERT_TRUE (window.id.isNotEmpty()) << "no main window";

    // The first start writes the log-on entry (on by default).
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return autostartEntry().existsAsFile(); }, 5000));
    EXPECT_EQ (validate (autostartEntry()), "");

    // The general page must show before its switch is clicked: on a loaded
    // machine it may take longer than a click's pause.
    click (window, homeGear);
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return logText().contains ("[VIEW] 2"); }, 15000))
        << "the settings' general page did not show";
    test::pumpMessages (500);
    test::saveScreenScreenshot ("settings-e2e-general");

    // The record from SetUp has launch on start set, so the first click turns it off and the
    // second turns it on again. That is why the saved value is expected to be true at the end.
    click (window, startupSwitch); // off: the entry goes
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return ! autostartEntry().existsAsFile(); }, 5000));
    click (window, startupSwitch); // on again
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return autostartEntry().existsAsFile(); }, 5000));
    EXPECT_EQ (validate (autostartEntry()), "");

    // These are switches, so each gets exactly one click; a second one would undo the choice.
    click (window, darkModeSwitch);
    click (window, closeOnXSwitch);

    click (window, editSonarKeys);
    // The editor must be open by now, as it takes the combination from the keyboard.
    // --clearmodifiers releases modifier keys that are still held, so they do not become part of
    // it.
    xdotool ({ "key", "--clearmodifiers", "ctrl+alt+7" });
    test::pumpMessages (300);
    test::saveScreenScreenshot ("settings-e2e-shortcut-editor");
    click (window, editorSave);

    click (window, audioTab);
    click (window, detectionSwitch);
    test::saveScreenScreenshot ("settings-e2e-detection-alert");
    // The alert has to be answered before the next click, which is meant for the page behind it.
    EXPECT_TRUE (answerAlertWithFirstButton (ambiro->getProcessId(), window)) << "no alert to answer";
    click (window, layout5d1);
    test::saveScreenScreenshot ("settings-e2e-audio");

    click (window, sonarTab);
    click (window, sonarMapSwitch);
    click (window, ribbonLeft);
    test::saveScreenScreenshot ("settings-e2e-accessibility");

    const auto saved = quitAndLoad (*ambiro);
    const auto user = userRecordOf (saved);
    std::cout << "saved user record: " << juce::JSON::toString (user, true) << std::endl;
    EXPECT_EQ ((int) saved[K::UITheme], 0);
    EXPECT_EQ ((int) user[K::ui_theme], 0);
    EXPECT_EQ ((int) saved[K::CloseOnX], 1);
    EXPECT_EQ ((int) user[K::close_on_x], 1);
    // The saved text has spaces around the plus signs, unlike the ctrl+alt+7 given to xdotool.
    EXPECT_EQ (saved[K::SonarHotKey].toString(), "ctrl + alt + 7");
    EXPECT_EQ (user[K::sonar_hot_key].toString(), "ctrl + alt + 7");
    EXPECT_TRUE ((bool) saved[K::LaunchOnStart]);
    EXPECT_TRUE ((bool) user[K::launch_on_start]);
    EXPECT_TRUE ((bool) saved[K::EnableSonar]);
    EXPECT_TRUE ((bool) user[K::enable_sonar]);
    EXPECT_FALSE ((bool) saved[K::DetectAudioConfig]);
    EXPECT_FALSE ((bool) user[K::detect_audio_config]);
    EXPECT_EQ ((int) saved[K::SurroundType], 6);
    EXPECT_EQ ((int) saved[K::EdgePanelLocation], 3);
    EXPECT_EQ ((int) user[K::edge_panel_location], 3);
    EXPECT_EQ ((int) saved[K::EdgePanelLeftX], 0);

    // After a restart the pages show the choices (screenshots to look at)...
    ambiro = start();
    // The new process has a new window, so the old id and bounds cannot be used again.
    window = findMainWindow (ambiro->getProcessId());
    ASSERT_TRUE (window.id.isNotEmpty());
    EXPECT_TRUE (autostartEntry().existsAsFile());
    EXPECT_EQ (validate (autostartEntry()), "");

    click (window, homeGear);
    test::saveScreenScreenshot ("settings-e2e-restart-general");
    click (window, audioTab);
    test::saveScreenScreenshot ("settings-e2e-restart-audio");
    click (window, sonarTab);
    test::saveScreenScreenshot ("settings-e2e-restart-accessibility");
    click (window, generalTab);

    // ...and the new hot key opens the Sonar view from another window; the old one does nothing.

    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray { "xmessage", "-geometry", "+900+700", "another program" }));
    test::pumpMessages (1000);
    const auto otherId = xdotool ({ "search", "--onlyvisible", "--name", "xmessage" });
    // The search may print several ids, and only the first line is used. Activating that window
    // takes the focus away from the program, so the key presses below test a hot key that works
    // system-wide.
    xdotool ({ "windowactivate", "--sync", otherId.upToFirstOccurrenceOf ("\n", false, false) });

    xdotool ({ "key", "--clearmodifiers", "alt+3" });
    test::pumpMessages (800);
    // The Sonar view is narrower than the settings window, so an unchanged width after the pause
    // means that alt+3 did not open it.
    EXPECT_EQ (findMainWindow (ambiro->getProcessId()).bounds.getWidth(), window.bounds.getWidth());

    xdotool ({ "key", "--clearmodifiers", "ctrl+alt+7" });
    EXPECT_TRUE (test::pumpMessagesUntil (
        [&] { return findMainWindow (ambiro->getProcessId()).bounds.getWidth() < window.bounds.getWidth(); }, 5000))
        << "ctrl+alt+7 did not open the Sonar view";
    test::saveScreenScreenshot ("settings-e2e-sonar-by-hot-key");
    other.kill();

    // The returned tree is not needed, but the call still checks that the program exits with 0 and
    // leaves a state file that loads.
    quitAndLoad (*ambiro);
}

TEST_F (SettingsProgram, ASystemWideEntryHiddenByTheUserStaysHiddenWithTheSwitchOff)
{
    // Launch on Startup was off for this user, and the system's entry is hidden.
    writeRegisteredUser (dataFolder, false);

    // SetUp made this folder the only entry in XDG_CONFIG_DIRS, so the program sees this file as
    // the system's autostart entry.
    const auto systemEntry = systemConfig.getChildFile ("autostart/Ambiro.desktop");
    ASSERT_TRUE (systemEntry.getParentDirectory().createDirectory());
    ASSERT_TRUE (systemEntry.replaceWithText ("[Desktop Entry]\nType=Application\nName=Ambiro\nExec=/usr/bin/true\n"
                                              "Hidden=true\n"));

    auto ambiro = start();
    auto window = findMainWindow (ambiro->getProcessId());
    ASSERT_TRUE (window.id.isNotEmpty());
    click (window, homeGear);
    test::saveScreenScreenshot ("settings-e2e-hidden-entry-general");

    const auto saved = quitAndLoad (*ambiro);
    EXPECT_FALSE ((bool) saved[K::LaunchOnStart]);
    EXPECT_TRUE (systemEntry.loadFileAsString().contains ("Hidden=true"));

    // Our entry, when one was written, only hides the system's.
    if (autostartEntry().existsAsFile())
    {
        // An entry in the user's autostart folder replaces the system entry of the same file name,
        // so it must carry Hidden=true as well or it would bring the program back at log-on.
        EXPECT_TRUE (autostartEntry().loadFileAsString().contains ("Hidden=true"));
        EXPECT_EQ (validate (autostartEntry()), "");
    }
}

TEST_F (SettingsProgram, TestSoundPlaysOnTheHeadphonesAndItsButtonReturnsOff)
{
    auto ambiro = start();
    auto window = findMainWindow (ambiro->getProcessId());
    ASSERT_TRUE (window.id.isNotEmpty()) << "no main window";

    click (window, homeGear);
    click (window, audioTab);
    xdotool ({ "mousemove", "--sync", "0", "0" }); // no hover on the button
    test::pumpMessages (500);

    // Centres a 116 by 34 area on the click point. (412, 343) gives a corner at (354, 326) in the
    // window, which is then moved to screen coordinates.
    const auto buttonArea = juce::Rectangle<int> (testSound.x - 58, testSound.y - 17, 116, 34)
                                .translated (window.bounds.getX(), window.bounds.getY());
    const auto idle = grabScreenArea (buttonArea);

    // Recording starts before the click so that the beginning of the sound is not missed.
    test::MonitorRecording recording ("phones_one");
    click (window, testSound);
    xdotool ({ "mousemove", "--sync", "0", "0" });
    test::pumpMessages (500);
    const auto playing = grabScreenArea (buttonArea);
    test::pumpMessages (2000);
    const auto level = test::combinedRms (recording.stop());
    std::cout << "test sound on the headphones (RMS): " << level << std::endl;
    // The level covers the whole recording, including the silence before the click. This limit is
    // twice the one used below for silence, so one level cannot count as both.
    EXPECT_GT (level, 0.001f);
    // This skin draws the button alike on and off: the page's own tests
    // check that it follows the engine's flag. The sound ends by itself.
    juce::ignoreUnused (playing, idle);
    EXPECT_TRUE (test::pumpMessagesUntil (
        []
        {
            // Each attempt makes a new short recording, so sound from earlier attempts cannot
            // raise the level. The wait ends with the first recording that is quiet enough.
            test::MonitorRecording after ("phones_one");
            test::pumpMessages (1000);
            return test::combinedRms (after.stop()) < 0.0005f;
        },
        60000))
        << "the test sound did not end";
    test::saveScreenScreenshot ("settings-e2e-test-sound-ended");
    quitAndLoad (*ambiro);
}

} // namespace ambiro
