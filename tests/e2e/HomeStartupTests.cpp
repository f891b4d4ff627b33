// The program as a registered user starts it: it reaches the home screen,
// which enables the virtual device; games' 7.1 sound played into the
// system's default sink comes out binaural on the headphones; quitting gives
// the default back.

#include "core/AppPaths.h"
#include "core/StateFile.h"
#include "core/StateKeys.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace ambiro
{
namespace
{
namespace K = StateKeys;

const juce::File realSofa { "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa" };

/** The data folder that the program finds under this home. */
juce::File dataFolderUnder (const juce::File& home)
{
    const auto previous = juce::SystemStats::getEnvironmentVariable ("AMBIRO_HOME", {});
    ::setenv ("AMBIRO_HOME", home.getFullPathName().toRawUTF8(), 1);
    const auto folder = AppPaths::getDataFolder();
    ::setenv ("AMBIRO_HOME", previous.toRawUTF8(), 1);
    return folder;
}

/** What a signed-in user's last session left: the user with a personal HRTF
    file in the data folder, spatial audio on.
*/
void writeRegisteredUser (const juce::File& dataFolder, bool tourSeen = false)
{
    ASSERT_TRUE (dataFolder.createDirectory());
    ASSERT_TRUE (realSofa.copyFileTo (dataFolder.getChildFile ("hrtf_player_one.sofa")));

    auto* entry = new juce::DynamicObject();
    entry->setProperty ("name", "Player One");
    entry->setProperty (K::img_id, "img-1");
    entry->setProperty (K::hrtf_id, "hrtf_player_one.sofa");
    entry->setProperty (K::ambiro_id, "a-1");

    auto* user = new juce::DynamicObject();
    user->setProperty (K::user_id, "player.one@example.com");
    user->setProperty (K::curr_hrtf, 0);
    user->setProperty (K::hrtfs, juce::Array<juce::var> { juce::var (entry) });
    user->setProperty (K::using_generic_hrtf, false);
    user->setProperty (K::do_convolution, true);
    user->setProperty (K::game_mode, 2);

    juce::ValueTree saved { K::root };
    saved.setProperty (K::FirstRegistrationComplete, true, nullptr);
    saved.setProperty (K::CurrentUser, 0, nullptr);
    saved.setProperty (K::ViewState, 1, nullptr);
    if (tourSeen)
    {
        saved.setProperty (K::ShowHomeViewTutorial, false, nullptr);
        saved.setProperty (K::HeadTrackingTutorialSeen, true, nullptr);
    }
    saved.setProperty (K::JSON_UserArray, juce::JSON::toString (juce::Array<juce::var> { juce::var (user) }, true),
                       nullptr);

    juce::MemoryOutputStream bytes;
    saved.writeToStream (bytes);
    ASSERT_TRUE (dataFolder.getChildFile ("ambiro.dat").replaceWithData (bytes.getData(), bytes.getDataSize()));
}

/** Records a sink's monitor (stereo float, 48 kHz) while it lives. */
class MonitorRecording
{
public:
    explicit MonitorRecording (const juce::String& sink) : file (juce::File::createTempFile (".raw"))
    {
        process.start (juce::StringArray { "parec", "--device=" + sink + ".monitor", "--raw", "--format=float32le",
                                           "--rate=48000", "--channels=2", "--latency-msec=10",
                                           file.getFullPathName() },
                       0);
        test::pumpMessagesUntil ([this] { return file.getSize() > 0; }, 3000);
    }

    ~MonitorRecording() { file.deleteFile(); }

    /** Ends the recording; the RMS of each ear. */
    std::pair<float, float> stop()
    {
        process.kill();
        process.waitForProcessToFinish (2000);

        juce::MemoryBlock data;
        file.loadFileAsData (data);
        const auto* samples = static_cast<const float*> (data.getData());
        const auto frames = data.getSize() / (2 * sizeof (float));
        double sums[2] {};

        for (size_t i = 0; i < frames; ++i)
            for (size_t ch = 0; ch < 2; ++ch)
                sums[ch] += (double) samples[2 * i + ch] * samples[2 * i + ch];

        const auto rms
            = [frames] (double sum) { return frames > 0 ? (float) std::sqrt (sum / (double) frames) : 0.0f; };
        return { rms (sums[0]), rms (sums[1]) };
    }

private:
    juce::File file;
    juce::ChildProcess process;
};

/** Plays noise on one channel of a 7.1 stream into the default sink. */
void playNoiseIntoDefaultSink (int channel, double seconds)
{
    const auto file = juce::File::createTempFile (".raw");
    const auto frames = (int) (seconds * 48000.0);
    juce::HeapBlock<float> samples ((size_t) frames * 8, true);
    juce::Random random (42);

    for (int i = 0; i < frames; ++i)
        samples[(size_t) (8 * i + channel)] = 0.3f * (2.0f * random.nextFloat() - 1.0f);

    file.replaceWithData (samples.getData(), (size_t) frames * 8 * sizeof (float));

    juce::ChildProcess pacat;
    pacat.start (juce::StringArray { "pacat", "--playback", "--raw", "--format=float32le", "--rate=48000",
                                     "--channels=8",
                                     "--channel-map=front-left,front-right,front-center,lfe,rear-left,rear-right,"
                                     "side-left,side-right",
                                     file.getFullPathName() },
                 0);
    test::pumpMessagesUntil ([&] { return ! pacat.isRunning(); }, 15000);
    file.deleteFile();
}

TEST (HomeStartup, RegisteredUserHearsGamesBinaurallyAndQuittingRestoresTheDefault)
{
    ASSERT_TRUE (realSofa.existsAsFile());
    ASSERT_GE (test::loadNullSink ("phones_one", "Headphones One", 2), 0);
    test::pactl ({ "set-default-sink", "phones_one" });

    const auto home = test::makeUniqueTempFolder ("ambiro-home");
    const auto dataFolder = dataFolderUnder (home);
    writeRegisteredUser (dataFolder);

    test::RunningProgram ambiro (juce::File (AMBIRO_PROGRAM), home);

    // The home screen enables the virtual device, which becomes the default.
    juce::String virtualSink;
    ASSERT_TRUE (test::pumpMessagesUntil (
        [&]
        {
            const auto name = test::getDefaultSinkName();

            if (name == "phones_one" || name.isEmpty() || test::getSinkField (name, "Channel Map").isEmpty())
                return false;

            virtualSink = name;
            return true;
        },
        30000))
        << "the default is still " << test::getDefaultSinkName();
    EXPECT_TRUE (test::getSinkField (virtualSink, "Channel Map").contains ("side-right")) << virtualSink;

    // Let the engine open the headphones and load the user's HRTF.
    ASSERT_TRUE (test::waitForFileText (dataFolder.getChildFile ("ambiro_log.txt"), "[FIRST PAINT]", 20000));
    test::pumpMessages (2500);
    test::saveScreenScreenshot ("home-registered-user");

    MonitorRecording recording ("phones_one");
    playNoiseIntoDefaultSink (0, 3.0);
    const auto [left, right] = recording.stop();
    std::cout << "ear levels (RMS): left " << left << ", right " << right << std::endl;

    EXPECT_GT (left, 0.005f) << "the left ear hears the front-left speaker";
    EXPECT_GT (right, 0.0005f) << "the right ear hears it too, later and quieter";
    EXPECT_GT (left, 1.5f * right) << left << " " << right;

    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (20000), 0);
    EXPECT_EQ (test::getDefaultSinkName(), "phones_one") << "quitting gives the previous default back";

    const auto load = loadStateFile (dataFolder.getChildFile ("ambiro.dat"));
    ASSERT_EQ (load.status, StateFileLoadResult::Status::loaded) << load.problem;
    EXPECT_EQ ((int) load.tree[K::ViewState], 1);

    home.deleteRecursively();
}

/** The process's CPU time so far, in seconds (user and system), and how
    often its message thread (the process's first) has woken up.
*/
struct Usage
{
    double cpuSeconds = 0.0;
    std::int64_t messageThreadWakes = 0;

    static Usage of (pid_t pid)
    {
        Usage u;
        const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        u.cpuSeconds = (double) (fields[12].getLargeIntValue() + fields[13].getLargeIntValue())
                       / (double) ::sysconf (_SC_CLK_TCK);

        const auto status = juce::File ("/proc/" + juce::String (pid) + "/task/" + juce::String (pid) + "/status");
        for (const auto& line : juce::StringArray::fromLines (status.loadFileAsString()))
            if (line.contains ("ctxt_switches:"))
                u.messageThreadWakes += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        return u;
    }
};

/** CPU share (percent of a core) and message-thread wake-ups per second over the seconds given. */
std::pair<double, double> idleOver (pid_t pid, int seconds)
{
    const auto start = Usage::of (pid);
    const auto startWall = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (seconds * 1000);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - startWall) / 1000.0;
    const auto end = Usage::of (pid);
    return { 100.0 * (end.cpuSeconds - start.cpuSeconds) / wall,
             (double) (end.messageThreadWakes - start.messageThreadWakes) / wall };
}

TEST (HomeStartup, IdleCostShownAndHidden)
{
    // A figure for scripts/bench (scripts/bench-idle), not a test of the
    // ordinary suite: it takes two minutes and what it measures depends on
    // the machine.
    const auto seconds = juce::SystemStats::getEnvironmentVariable ("AMBIRO_IDLE_SECONDS", {}).getIntValue();
    if (seconds <= 0)
        GTEST_SKIP() << "run by scripts/bench-idle";

    ASSERT_GE (test::loadNullSink ("phones_one", "Headphones One", 2), 0);
    test::pactl ({ "set-default-sink", "phones_one" });

    // A player who has seen the home screen's tour before.
    const auto home = test::makeUniqueTempFolder ("ambiro-idle");
    const auto dataFolder = dataFolderUnder (home);
    writeRegisteredUser (dataFolder, true);

    test::RunningProgram ambiro (juce::File (AMBIRO_PROGRAM), home);
    const auto pid = ambiro.getProcessId();
    ASSERT_TRUE (test::waitForFileText (dataFolder.getChildFile ("ambiro_log.txt"), "[FIRST PAINT]", 30000));

    juce::StringArray windows;
    ASSERT_TRUE (test::pumpMessagesUntil (
        [&]
        {
            windows = juce::StringArray::fromLines (
                test::runTool ({ "xdotool", "search", "--onlyvisible", "--pid", juce::String (pid) }));
            windows.removeEmptyStrings();
            return windows.size() == 1;
        },
        10000));

    // The engine opens the headphones and loads the HRTF; then nothing plays.
    test::pumpMessages (5000);
    const auto [shownShare, shownWakes] = idleOver (pid, seconds);
    std::cout << "[ FIGURE   ] shown: " << juce::String (shownShare, 2) << " % of a core, "
              << juce::String (shownWakes, 0) << " message-thread wake-ups a second" << std::endl;
    test::saveScreenScreenshot ("idle-registered-user");

    // The close button (top right) hides the window.
    test::runTool ({ "xdotool", "mousemove", "--window", windows[0], "594", "22", "click", "1" });
    ASSERT_TRUE (test::pumpMessagesUntil (
        [&] {
            return test::runTool ({ "xdotool", "search", "--onlyvisible", "--pid", juce::String (pid) }).isEmpty();
        },
        5000));
    test::pumpMessages (2000);
    const auto [hiddenShare, hiddenWakes] = idleOver (pid, seconds);

    std::cout << "[ FIGURE   ] idle CPU of a registered user's program over " << seconds << " s, no sound: shown "
              << juce::String (shownShare, 2) << " % of a core (" << juce::String (shownWakes, 0)
              << " message-thread wake-ups a second), hidden " << juce::String (hiddenShare, 2) << " % ("
              << juce::String (hiddenWakes, 0) << " a second)";
    if (shownWakes > hiddenWakes + 1.0)
        std::cout << "; each wake-up the shown window adds costs about "
                  << juce::String (1.0e4 * (shownShare - hiddenShare) / (shownWakes - hiddenWakes), 0) << " us";
    std::cout << std::endl;

    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (20000), 0);
    home.deleteRecursively();
}

} // namespace
} // namespace ambiro
