// A newcomer's walk: the real program, run by run-with-standin on an empty
// home, driven like a player would (clicks and typing on a private display):
// an e-mail, a wrong PIN, the printed PIN, a photo sent with Enter, Next,
// head tracking skipped and "Game On" lead to Home, where games' 7.1 sound
// comes out binaurally with the stand-in's KEMAR set, and the state file
// holds one user whose HRTF file is that set; the stand-in's headset database
// reaches the chooser, and a headset's correction is heard. A second start
// lands on Home without a PIN; a start quit on the PIN screen resumes there
// and mails one new PIN. A newcomer who skips the photo ("I'm Sure") ends on
// the generic set, and the stand-in's in-app message opens its store page
// inside the window.

#include "core/AppPaths.h"
#include "core/StateFile.h"
#include "core/StateKeys.h"
#include "tests/e2e/ProgramFixtures.h"
#include "tests/platform/Pactl.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ambiro
{
namespace
{
namespace K = StateKeys;

const juce::File& kemar = test::realSofa;

/** run-with-standin running the program, with a pipe to its standard input
    (Enter sends a photo) and its output in a file.
*/
class StandInRun
{
public:
    explicit StandInRun (const juce::File& folder, const juce::StringArray& options = {})
        : output (folder.getChildFile ("run-output.txt"))
    {
        // Runs share the file: this one reads only what it added.
        startOffset = (int) output.getSize();

        int fds[2];
        EXPECT_EQ (::pipe (fds), 0);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, fds[0], 0);
        posix_spawn_file_actions_addclose (&actions, fds[1]);
        posix_spawn_file_actions_addopen (&actions, 1, output.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);

        ::setenv ("AMBIRO_STANDIN_HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("AMBIRO_POINT_AT_SERVICE", AMBIRO_POINT_AT_SERVICE, 1);

        juce::StringArray arguments { "bash", AMBIRO_RUN_WITH_STANDIN, "--photo-after", "0" };
        arguments.addArray (options);
        arguments.add (AMBIRO_PROGRAM);
        std::vector<const char*> argv;
        for (const auto& argument : arguments)
            argv.push_back (argument.toRawUTF8());
        argv.push_back (nullptr);
        EXPECT_EQ (posix_spawnp (&pid, "bash", &actions, nullptr, const_cast<char**> (argv.data()), environ), 0);
        posix_spawn_file_actions_destroy (&actions);
        ::close (fds[0]);
        input = fds[1];
    }

    ~StandInRun()
    {
        quit (20000);

        if (input >= 0)
            ::close (input);
    }

    /** Presses Enter in the stand-in's terminal. */
    void pressEnter() const { EXPECT_EQ (::write (input, "\n", 1), 1); }

    juce::String readOutput() const { return output.loadFileAsString().substring (startOffset); }

    /** The last PIN the stand-in printed for the address, or empty. */
    juce::String lastPin (const juce::String& address) const
    {
        const auto text = readOutput();
        const auto marker = "[stand-in] PIN for " + address + ": ";
        const auto at = text.lastIndexOf (marker);
        return at < 0 ? juce::String() : text.substring (at + marker.length(), at + marker.length() + 6);
    }

    int countOf (const juce::String& text) const
    {
        const auto all = readOutput();
        int count = 0;

        for (int at = all.indexOf (text); at >= 0; at = all.indexOf (at + 1, text))
            ++count;

        return count;
    }

    /** SIGTERM (forwarded to the program); the exit status, or -1. */
    int quit (int timeoutMs)
    {
        if (pid <= 0)
            return exitStatus;

        ::kill (pid, SIGTERM);
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            int status = 0;

            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
                return exitStatus;
            }

            juce::Thread::sleep (50);
        }

        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        pid = -1;
        return -1;
    }

private:
    juce::File output;
    pid_t pid = -1;
    int input = -1;
    int exitStatus = -1;
    int startOffset = 0;
};

juce::String run (const juce::StringArray& arguments)
{
    return test::runCommand (arguments, 10000).trim();
}

/** The program's main window: its position on the screen. */
struct Window
{
    juce::String id;
    juce::Point<int> origin;
};

std::optional<Window> findMainWindow()
{
    for (const auto& id :
         juce::StringArray::fromLines (run ({ "xdotool", "search", "--onlyvisible", "--name", "Ambiro" })))
    {
        const auto geometry = run ({ "xdotool", "getwindowgeometry", "--shell", id });
        juce::StringPairArray values;

        for (const auto& line : juce::StringArray::fromLines (geometry))
            values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

        if (values["WIDTH"].getIntValue() == 620 && values["HEIGHT"].getIntValue() == 617)
            return Window { id, { values["X"].getIntValue(), values["Y"].getIntValue() } };
    }

    return std::nullopt;
}

void clickAt (juce::Point<int> pointInWindow)
{
    const auto window = findMainWindow();
    ASSERT_TRUE (window.has_value());
    const auto at = window->origin + pointInWindow;
    run ({ "xdotool", "mousemove", "--sync", juce::String (at.x), juce::String (at.y), "click", "1" });
    test::pumpMessages (300);
}

void typeText (const juce::String& text)
{
    run ({ "xdotool", "type", "--delay", "20", text });
    test::pumpMessages (200);
}

class Walk
{
public:
    explicit Walk (const juce::File& standInHome)
        : log (standInHome.getChildFile ("home").getChildFile (AppPaths::folderName).getChildFile ("ambiro_log.txt"))
    {
    }

    /** Waits for a new line saying the view is shown. */
    bool waitForView (int view, int timeoutMs = 60000)
    {
        const auto line = "[VIEW] " + juce::String (view);

        return test::pumpMessagesUntil (
            [&]
            {
                const auto count = countOf (line);

                if (count > seen[view])
                {
                    seen[view] = count;
                    return true;
                }

                return false;
            },
            timeoutMs);
    }

    int countOf (const juce::String& text) const
    {
        const auto all = log.loadFileAsString();
        int count = 0;

        for (int at = all.indexOf (text); at >= 0; at = all.indexOf (at + 1, text))
            ++count;

        return count;
    }

    juce::File log;
    std::map<int, int> seen;
};

const juce::Point<int> emailEntry { 310, 382 }, welcomeNext { 310, 495 };
const juce::Point<int> pinEntry { 310, 383 }, pinNext { 310, 495 };
const juce::Point<int> qrNext { 310, 542 }, qrUseGeneric { 310, 588 };
const juce::Point<int> skipHeadTracking { 310, 589 }, finishButton { 310, 555 };
// Home: the newcomer's tour's "End Tour"; once the stand-in's headset
// database is in, the chooser's alert icon (shown while no headset is chosen)
// and the chooser's first headset tile.
const juce::Point<int> endTour { 463, 363 }, headsetAlertIcon { 544, 200 }, firstHeadsetTile { 400, 185 };
// Home's in-app message panel: its button; the store screen's Back button.
const juce::Point<int> inAppMessageButton { 66, 266 }, storeBack { 409, 38 };
// The store screen's page, in the window.
const juce::Rectangle<int> storePage { 20, 77, 580, 500 };

/** A shown top-level window whose title holds this: its place on the screen. */
std::optional<juce::Rectangle<int>> findWindowTitled (const juce::String& title)
{
    const auto id
        = run ({ "xdotool", "search", "--onlyvisible", "--name", title }).upToFirstOccurrenceOf ("\n", false, false);

    if (id.isEmpty())
        return std::nullopt;

    juce::StringPairArray values;
    for (const auto& line : juce::StringArray::fromLines (run ({ "xdotool", "getwindowgeometry", "--shell", id })))
        values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    return juce::Rectangle<int> { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(),
                                  values["HEIGHT"].getIntValue() };
}

/** Clicks an alert window at a place given as fractions of its size. */
bool clickAlert (const juce::String& title, float x, float y)
{
    std::optional<juce::Rectangle<int>> alert;
    test::pumpMessagesUntil ([&] { return (alert = findWindowTitled (title)).has_value(); }, 10000);

    if (! alert.has_value())
        return false;

    // The window manager may still be placing it: its place is read again.
    test::pumpMessages (500);
    if (const auto placed = findWindowTitled (title))
        alert = placed;
    const auto at = alert->getRelativePoint (x, y);
    run ({ "xdotool", "mousemove", "--sync", juce::String (at.x), juce::String (at.y), "click", "1" });
    return true;
}

/** Answers an alert by its button and waits for the view it leads to. On a
    loaded display a click can still go astray (the window manager placing the
    alert): it is given again while the alert stays open, never once it has gone.
*/
bool answerAlertAndWaitForView (Walk& walk, const juce::String& title, float x, float y, int view, int timeoutMs)
{
    if (! clickAlert (title, x, y))
        return false;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! walk.waitForView (view, 5000))
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        if (findWindowTitled (title).has_value())
            clickAlert (title, x, y);
    }
    return true;
}

/** The delay of the right ear behind the left, in samples, at the largest
    cross-correlation within ±3 ms; and the two ears' RMS.
*/
struct EarAnalysis
{
    float left = 0, right = 0;
    int lagSamples = 0;
};

EarAnalysis analyse (const juce::MemoryBlock& data)
{
    const auto* samples = static_cast<const float*> (data.getData());
    const auto frames = (int) (data.getSize() / (2 * sizeof (float)));
    EarAnalysis result;
    double sums[2] {};

    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            sums[ch] += (double) samples[2 * i + ch] * samples[2 * i + ch];

    result.left = frames > 0 ? (float) std::sqrt (sums[0] / frames) : 0.0f;
    result.right = frames > 0 ? (float) std::sqrt (sums[1] / frames) : 0.0f;

    double best = -1.0;
    const int maxLag = 144; // 3 ms at 48 kHz

    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double sum = 0.0;

        for (int i = maxLag; i < frames - maxLag; ++i)
            sum += (double) samples[2 * i] * samples[2 * (i + lag) + 1];

        if (sum > best)
        {
            best = sum;
            result.lagSamples = lag;
        }
    }

    return result;
}

/** Plays noise on the front-left channel of a 7.1 stream into the default
    sink while the headphones' monitor is recorded; the recording.
*/
juce::MemoryBlock recordFrontLeftNoise (const juce::String& phones)
{
    test::MonitorRecording recording (phones);
    test::playNoiseIntoSink (0, 3.0);
    return recording.stopAndTakeSamples();
}

/** Front-left noise comes out binaural: louder on the left, and the right ear
    not silent (a plain down-mix would leave it so) but carrying the sound
    0.1-1 ms later, as a head-related set does.
*/
void expectFrontLeftNoiseHeardBinaurally (const juce::String& phones)
{
    const auto ears = analyse (recordFrontLeftNoise (phones));
    std::cout << "ears: left " << ears.left << ", right " << ears.right << ", right behind left by " << ears.lagSamples
              << " samples" << std::endl;
    EXPECT_GT (ears.left, 0.005f);
    EXPECT_GT (ears.right, 0.0005f) << "a plain down-mix would leave the right ear silent";
    EXPECT_GT (ears.left, ears.right);
    EXPECT_GE (ears.lagSamples, 5) << "0.1 ms at 48 kHz";
    EXPECT_LE (ears.lagSamples, 48) << "1 ms at 48 kHz";
}

juce::File dataFolderOf (const juce::File& standInHome)
{
    return standInHome.getChildFile ("home").getChildFile (AppPaths::folderName);
}

/** The state a walk saved: one user, the address's, personal or generic,
    whose installed HRTF file is the stand-in's KEMAR set.
*/
juce::ValueTree expectOneUserOnKemar (const juce::File& standInHome, const juce::String& address, bool generic)
{
    const auto saved = loadStateFile (dataFolderOf (standInHome).getChildFile ("ambiro.dat")).tree;
    const auto users = saved[K::UserArray];
    EXPECT_TRUE (users.isArray() && users.size() == 1) << juce::JSON::toString (users, true);

    if (! users.isArray() || users.size() != 1)
        return saved;

    const auto user = users[0];
    EXPECT_EQ (user[K::user_id].toString(), address);
    EXPECT_EQ ((bool) user[K::using_generic_hrtf], generic);

    // The set in use is the one the walk asked for: the service's generic
    // set, or a personal one made from the photo.
    const auto hrtfId = user[K::curr_hrtf_id].toString();
    if (generic)
        EXPECT_EQ (hrtfId, "standin-generic-kemar");
    else
        EXPECT_TRUE (hrtfId.startsWith ("standin-kemar-")) << hrtfId;

    juce::MemoryBlock installed, original;
    dataFolderOf (standInHome).getChildFile (user[K::curr_hrtf_id].toString()).loadFileAsData (installed);
    kemar.loadFileAsData (original);
    EXPECT_EQ (installed, original) << "the installed HRTF file is the stand-in's KEMAR set";
    return saved;
}

class SetupWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (kemar.existsAsFile());
        ASSERT_GE (test::loadNullSink ("phones_walk", "Headphones Walk", 2), 0);
        test::pactl ({ "set-default-sink", "phones_walk" });
        folder = test::makeUniqueTempFolder ("ambiro-standin");
    }

    void TearDown() override
    {
        // What the stand-in and the program said, for a failed walk.
        if (HasFailure())
        {
            std::cout << folder.getChildFile ("run-output.txt").loadFileAsString() << std::endl;
            const auto log
                = folder.getChildFile ("home").getChildFile (AppPaths::folderName).getChildFile ("ambiro_log.txt");
            std::cout << log.loadFileAsString().getLastCharacters (6000) << std::endl;
        }

        folder.deleteRecursively();
    }

    /** Welcome, PIN (a wrong one first), and on to the QR screen. */
    void signIn (StandInRun& standIn, Walk& walk, const juce::String& address)
    {
        ASSERT_TRUE (walk.waitForView (9));
        test::pumpMessages (1000);
        test::saveScreenScreenshot ("walk-welcome");
        clickAt (emailEntry);
        typeText (address);
        clickAt (welcomeNext);

        ASSERT_TRUE (walk.waitForView (10));
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return standIn.lastPin (address).length() == 6; }, 20000));
        const auto pin = standIn.lastPin (address);

        clickAt (pinEntry);
        typeText (pin == "000000" ? "111111" : "000000");
        clickAt (pinNext);
        test::pumpMessages (2500);
        test::saveScreenScreenshot ("walk-wrong-pin");
        EXPECT_EQ (walk.countOf ("[VIEW] 11"), 0) << "a wrong PIN leads nowhere";

        clickAt (pinEntry);
        run ({ "xdotool", "key", "ctrl+a", "BackSpace" });
        typeText (pin);
        clickAt (pinNext);
    }

    /** Head tracking skipped (its alert's "OK" confirms), then "Game On" on
        the finish screen, to Home.
    */
    static void skipHeadTrackingAndFinish (Walk& walk)
    {
        clickAt (skipHeadTracking);
        test::pumpMessages (1000);
        ASSERT_TRUE (answerAlertAndWaitForView (walk, "Introducing Head Tracking", 0.70f, 0.84f, 13, 60000));
        test::pumpMessages (1000);
        test::saveScreenScreenshot ("walk-finish");
        clickAt (finishButton);
        ASSERT_TRUE (walk.waitForView (1, 30000));
        test::pumpMessages (4000);
    }

    juce::File folder;
};

TEST_F (SetupWalk, ANewcomerReachesHomeAndHearsTheKemarSetBinaurallyAndASecondStartMailsNoPin)
{
    const juce::String address = "newcomer@example.org";

    {
        StandInRun standIn (folder);
        Walk walk (folder);
        signIn (standIn, walk, address);

        ASSERT_TRUE (walk.waitForView (11));
        test::pumpMessages (2000);
        test::saveScreenScreenshot ("walk-qr");
        standIn.pressEnter();
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return standIn.countOf ("an ear photo arrived") == 1; }, 10000));
        clickAt (qrNext);

        // The photo's HRTF is registered and the head-tracking setup follows.
        ASSERT_TRUE (walk.waitForView (12, 120000)) << standIn.readOutput();
        test::pumpMessages (1000);
        test::saveScreenScreenshot ("walk-head-tracking");

        skipHeadTrackingAndFinish (walk);
        test::saveScreenScreenshot ("walk-home");

        // A 7.1 stream with noise on its front-left channel alone comes out binaural.
        expectFrontLeftNoiseHeardBinaurally ("phones_walk");

        // The stand-in's headset database and media arrive once the setup
        // ends; the chooser lists its headsets, and the shelf headset's
        // correction (+6 dB above 4 kHz) is heard on the headphones.
        const auto assets = dataFolderOf (folder).getChildFile ("assets");
        EXPECT_TRUE (test::pumpMessagesUntil (
            [&]
            {
                for (const auto* name :
                     { "hs-shelf_left.dat", "hs-shelf_right.dat", "hs-shelf_1x.dat", "br-arden.dat" })
                    if (assets.getChildFile (name).getSize() == 0)
                        return false;
                return dataFolderOf (folder).getChildFile ("resources.dat").existsAsFile()
                       && dataFolderOf (folder).getChildFile ("tutorialresources.dat").existsAsFile();
            },
            30000))
            << "the stand-in's resources were not stored";
        test::pumpMessages (1500);

        const auto noise = test::makeSurroundNoise (4.0, true);
        const auto reference = test::measureHeadphoneBands ("phones_walk", noise);
        clickAt (endTour);
        clickAt (headsetAlertIcon);
        test::pumpMessages (2000);
        test::saveScreenScreenshot ("walk-headset-chooser");
        clickAt (firstHeadsetTile);
        test::pumpMessages (1500);
        const auto corrected = test::measureHeadphoneBands ("phones_walk", noise);
        std::cout << "4-16 kHz: " << reference.high << " dB without a headset, " << corrected.high
                  << " dB with the stand-in's shelf headset; 200-2000 Hz: " << reference.low << ", " << corrected.low
                  << std::endl;
        EXPECT_NEAR (corrected.high - reference.high, 6.0, 1.0);
        EXPECT_NEAR (corrected.low - reference.low, 0.0, 1.0);

        standIn.quit (60000);
    }

    const auto saved = expectOneUserOnKemar (folder, address, false);
    EXPECT_EQ (saved[K::CurrentHeadset].toString(), "hs-shelf");
    EXPECT_EQ (saved[K::UserArray][0][K::headphone_eq].toString(), "hs-shelf");

    // A second start goes past the setup to Home, and no PIN is mailed.
    {
        StandInRun standIn (folder);
        Walk walk (folder);
        ASSERT_TRUE (walk.waitForView (1));
        test::pumpMessages (2000);
        EXPECT_EQ (standIn.countOf ("[stand-in] PIN for"), 0);
        standIn.quit (60000);
    }
}

TEST_F (SetupWalk, AStartQuitOnThePinScreenResumesThereAndMailsOneNewPin)
{
    const juce::String address = "resumer@example.org";

    {
        StandInRun standIn (folder);
        Walk walk (folder);
        ASSERT_TRUE (walk.waitForView (9));
        test::pumpMessages (1000);
        clickAt (emailEntry);
        typeText (address);
        clickAt (welcomeNext);
        ASSERT_TRUE (walk.waitForView (10));
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return standIn.lastPin (address).length() == 6; }, 20000));
        EXPECT_EQ (standIn.quit (30000), 0);
    }

    {
        StandInRun standIn (folder);
        Walk walk (folder);
        ASSERT_TRUE (walk.waitForView (10));

        // One new PIN, mailed because the start resumed on this screen.
        ASSERT_TRUE (
            test::pumpMessagesUntil ([&] { return standIn.countOf ("[stand-in] PIN for " + address) == 1; }, 20000));
        test::pumpMessages (1500);
        EXPECT_EQ (standIn.countOf ("[stand-in] PIN for " + address), 1);

        // The resumed screen is drawn, not left black.
        const auto window = findMainWindow();
        ASSERT_TRUE (window.has_value());
        const auto picture = juce::ImageFileFormat::loadFrom (test::saveScreenScreenshot ("walk-resumed-pin"));
        ASSERT_TRUE (picture.isValid());
        int lit = 0;
        for (int y = 0; y < 617; y += 4)
            for (int x = 0; x < 620; x += 4)
                if (picture.getPixelAt (window->origin.x + x, window->origin.y + y).getBrightness() > 0.2f)
                    ++lit;
        EXPECT_GT (lit, 200) << "the resumed PIN screen shows almost nothing";

        // Quit by signal while the screen's alert ("Registration in Progress") is open.
        EXPECT_EQ (standIn.quit (20000), 0);
    }
}

TEST_F (SetupWalk, SkippingThePhotoEndsOnTheGenericSetAndTheInAppMessageOpensTheStoreInsideTheWindow)
{
    const juce::String address = "skipper@example.org";

    {
        // The message comes with the status check after the sign-in.
        StandInRun standIn (folder, { "--in-app-message" });
        Walk walk (folder);
        signIn (standIn, walk, address);

        // No photo: "Skip, don't personalize my audio", and "I'm Sure" in the alert
        // that recommends one (its second button).
        ASSERT_TRUE (walk.waitForView (11));
        test::pumpMessages (2000);
        clickAt (qrUseGeneric);
        test::pumpMessages (1000);
        test::saveScreenScreenshot ("walk-generic-confirm");
        ASSERT_TRUE (answerAlertAndWaitForView (walk, "Are you sure?", 0.62f, 0.84f, 12, 120000))
            << standIn.readOutput();
        test::pumpMessages (1000);
        skipHeadTrackingAndFinish (walk);
        test::saveScreenScreenshot ("walk-generic-home");
        EXPECT_EQ (standIn.countOf ("an ear photo arrived"), 0);

        // The engine renders with the generic set.
        expectFrontLeftNoiseHeardBinaurally ("phones_walk");

        // Home's in-app message panel opens the stand-in's store page inside
        // the window, and Back returns Home.
        EXPECT_GT (standIn.countOf ("[stand-in] in-app message sent"), 0);
        clickAt (endTour);
        test::pumpMessages (1000);
        test::saveScreenScreenshot ("walk-in-app-message");
        clickAt (inAppMessageButton);

        ASSERT_TRUE (walk.waitForView (15, 20000));
        EXPECT_TRUE (
            test::pumpMessagesUntil ([&] { return standIn.countOf ("[stand-in] store page shown") == 1; }, 30000))
            << "the store screen did not load the message's page";
        // The stand-in's page is drawn there: its dark heading on its white
        // page (no browser yet shows the screen's own background instead, a
        // blank page white alone).
        const auto window = findMainWindow();
        ASSERT_TRUE (window.has_value());
        EXPECT_TRUE (test::saveScreenScreenshotOnceShowing (
            "walk-store",
            [&] (const juce::Image& picture)
            {
                int white = 0, dark = 0;
                for (int y = storePage.getY(); y < storePage.getBottom(); y += 2)
                    for (int x = storePage.getX(); x < storePage.getRight(); x += 2)
                    {
                        const auto brightness
                            = picture.getPixelAt (window->origin.x + x, window->origin.y + y).getBrightness();
                        white += brightness > 0.95f ? 1 : 0;
                        dark += brightness < 0.3f ? 1 : 0;
                    }
                return white > storePage.getWidth() * storePage.getHeight() / 8 && dark > 30;
            },
            30000))
            << "the store screen does not show the stand-in's page";
        EXPECT_EQ (standIn.countOf ("[stand-in] store page shown"), 1);

        clickAt (storeBack);
        EXPECT_TRUE (walk.waitForView (1, 20000));
        standIn.quit (60000);
    }

    expectOneUserOnKemar (folder, address, true);
}

} // namespace
} // namespace ambiro
