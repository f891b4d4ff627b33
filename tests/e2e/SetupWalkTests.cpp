// A newcomer's walk: the real program, run by run-with-standin on an empty
// home, driven like a player would (clicks and typing on a private display):
// an e-mail, a wrong PIN, the printed PIN, a photo sent with Enter, Next,
// head tracking skipped and "Game On" lead to Home, where games' 7.1 sound
// comes out binaurally with the stand-in's KEMAR set, and the state file
// holds one user whose HRTF file is that set. A second start lands on Home
// without a PIN; a start quit on the PIN screen resumes there and mails one
// new PIN.

#include "core/AppPaths.h"
#include "core/StateFile.h"
#include "core/StateKeys.h"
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

extern char** environ;

namespace ambiro
{
namespace
{
namespace K = StateKeys;

const juce::File kemar { "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa" };

/** run-with-standin running the program, with a pipe to its standard input
    (Enter sends a photo) and its output in a file.
*/
class StandInRun
{
public:
    explicit StandInRun (const juce::File& folder) : output (folder.getChildFile ("run-output.txt"))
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

        const char* argv[] = { "bash", AMBIRO_RUN_WITH_STANDIN, "--photo-after", "0", AMBIRO_PROGRAM, nullptr };
        EXPECT_EQ (posix_spawnp (&pid, "bash", &actions, nullptr, const_cast<char**> (argv), environ), 0);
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
    for (const auto& id : juce::StringArray::fromLines (run ({ "xdotool", "search", "--onlyvisible", "--name", "Ambiro" })))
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
const juce::Point<int> qrNext { 310, 542 }, skipHeadTracking { 310, 589 }, finishButton { 310, 555 };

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
    const auto recorded = juce::File::createTempFile (".raw");
    juce::ChildProcess recorder;
    recorder.start (juce::StringArray { "parec", "--device=" + phones + ".monitor", "--raw", "--format=float32le",
                                        "--rate=48000", "--channels=2", "--latency-msec=10",
                                        recorded.getFullPathName() },
                    0);
    test::pumpMessagesUntil ([&] { return recorded.getSize() > 0; }, 3000);

    const auto noise = juce::File::createTempFile (".raw");
    const int frames = 3 * 48000;
    juce::HeapBlock<float> samples ((size_t) frames * 8, true);
    juce::Random random (7);

    for (int i = 0; i < frames; ++i)
        samples[(size_t) (8 * i)] = 0.3f * (2.0f * random.nextFloat() - 1.0f);

    noise.replaceWithData (samples.getData(), (size_t) frames * 8 * sizeof (float));
    juce::ChildProcess player;
    player.start (juce::StringArray { "pacat", "--playback", "--raw", "--format=float32le", "--rate=48000",
                                      "--channels=8",
                                      "--channel-map=front-left,front-right,front-center,lfe,rear-left,rear-right,"
                                      "side-left,side-right",
                                      noise.getFullPathName() },
                  0);
    test::pumpMessagesUntil ([&] { return ! player.isRunning(); }, 15000);
    recorder.kill();
    recorder.waitForProcessToFinish (2000);

    juce::MemoryBlock data;
    recorded.loadFileAsData (data);
    recorded.deleteFile();
    noise.deleteFile();
    return data;
}

juce::ValueTree loadSavedState (const juce::File& standInHome)
{
    const auto file = standInHome.getChildFile ("home").getChildFile (AppPaths::folderName).getChildFile ("ambiro.dat");
    auto load = loadStateFile (file);
    return load.tree;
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
            const auto log = folder.getChildFile ("home").getChildFile (AppPaths::folderName).getChildFile ("ambiro_log.txt");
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

        // Head tracking skipped: its alert's "OK" confirms.
        clickAt (skipHeadTracking);
        test::pumpMessages (1500);
        const auto alert = run ({ "xdotool", "search", "--onlyvisible", "--name", "Introducing Head Tracking" });
        const auto geometry = run ({ "xdotool", "getwindowgeometry", "--shell", alert.upToFirstOccurrenceOf ("\n", false, false) });
        juce::StringPairArray values;
        for (const auto& line : juce::StringArray::fromLines (geometry))
            values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
        const auto okX = values["X"].getIntValue() + juce::roundToInt (values["WIDTH"].getIntValue() * 0.70);
        const auto okY = values["Y"].getIntValue() + juce::roundToInt (values["HEIGHT"].getIntValue() * 0.84);
        run ({ "xdotool", "mousemove", "--sync", juce::String (okX), juce::String (okY), "click", "1" });

        ASSERT_TRUE (walk.waitForView (13, 20000));
        test::pumpMessages (1000);
        test::saveScreenScreenshot ("walk-finish");
        clickAt (finishButton);
        ASSERT_TRUE (walk.waitForView (1, 30000));
        test::pumpMessages (4000);
        test::saveScreenScreenshot ("walk-home");

        // A 7.1 stream with noise on its front-left channel alone comes out binaural.
        const auto ears = analyse (recordFrontLeftNoise ("phones_walk"));
        std::cout << "ears: left " << ears.left << ", right " << ears.right << ", right behind left by "
                  << ears.lagSamples << " samples" << std::endl;
        EXPECT_GT (ears.left, 0.005f);
        EXPECT_GT (ears.right, 0.0005f) << "a plain down-mix would leave the right ear silent";
        EXPECT_GT (ears.left, ears.right);
        EXPECT_GE (ears.lagSamples, 5) << "0.1 ms at 48 kHz";
        EXPECT_LE (ears.lagSamples, 48) << "1 ms at 48 kHz";

        standIn.quit (60000);
    }

    const auto saved = loadSavedState (folder);
    const auto* users = saved[K::UserArray].getArray();
    ASSERT_NE (users, nullptr);
    ASSERT_EQ (users->size(), 1);
    const auto user = users->getFirst();
    EXPECT_EQ (user[K::user_id].toString(), address);
    EXPECT_FALSE ((bool) user[K::using_generic_hrtf]);

    juce::MemoryBlock installed, original;
    const auto data = folder.getChildFile ("home").getChildFile (AppPaths::folderName);
    data.getChildFile (user[K::curr_hrtf_id].toString()).loadFileAsData (installed);
    kemar.loadFileAsData (original);
    EXPECT_EQ (installed, original);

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
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return standIn.countOf ("[stand-in] PIN for " + address) == 1; }, 20000));
        test::pumpMessages (1500);
        EXPECT_EQ (standIn.countOf ("[stand-in] PIN for " + address), 1);
        standIn.quit (60000);
    }
}

} // namespace
} // namespace ambiro
