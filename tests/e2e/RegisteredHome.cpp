/*
 * Builds a data folder as a signed-in user's session would leave it, and plays and records sound
 * through pacat and parec. Each audio class ties a child process to a temporary raw file: the
 * player fills its file before the tool starts, the recorder reads its file after the tool was
 * killed, and both destructors delete it. A recording has to start before the noise it should
 * catch.
 */
#include "tests/e2e/RegisteredHome.h"

#include "core/AppPaths.h"
#include "core/StateKeys.h"
#include "tests/platform/Pactl.h"
#include "tests/support/TestEnvironment.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <cstdlib>

namespace ambiro::test
{
namespace K = StateKeys;

juce::File dataFolderUnder (const juce::File& home)
{
    // The variable belongs to the whole process, so it is changed just for this lookup and put
    // back before returning.
    const auto previous = juce::SystemStats::getEnvironmentVariable ("AMBIRO_HOME", {});
    ::setenv ("AMBIRO_HOME", home.getFullPathName().toRawUTF8(), 1);
    const auto folder = AppPaths::getDataFolder();
    ::setenv ("AMBIRO_HOME", previous.toRawUTF8(), 1);
    return folder;
}

bool writeRegisteredUser (const juce::File& dataFolder, const juce::File& sofa)
{
    if (! dataFolder.createDirectory() || ! sofa.copyFileTo (dataFolder.getChildFile ("hrtf_player_one.sofa")))
        return false;

    auto* entry = new juce::DynamicObject();
    entry->setProperty ("name", "Player One");
    entry->setProperty (K::img_id, "img-1");
    // Has to match the name of the copy made above, which is how the entry refers to its file.
    entry->setProperty (K::hrtf_id, "hrtf_player_one.sofa");
    entry->setProperty (K::ambiro_id, "a-1");

    auto* user = new juce::DynamicObject();
    user->setProperty (K::user_id, "player.one@example.com");
    user->setProperty (K::curr_hrtf, 0);
    // The var becomes the reference-counted owner of the raw pointer; a return between the new and
    // this line would leak the object.
    user->setProperty (K::hrtfs, juce::Array<juce::var> { juce::var (entry) });
    user->setProperty (K::using_generic_hrtf, false);
    user->setProperty (K::do_convolution, true);
    user->setProperty (K::game_mode, 2);

    juce::ValueTree saved { K::root };
    saved.setProperty (K::FirstRegistrationComplete, true, nullptr);
    saved.setProperty (K::CurrentUser, 0, nullptr);
    saved.setProperty (K::ViewState, 1, nullptr);
    saved.setProperty (K::JSON_UserArray, juce::JSON::toString (juce::Array<juce::var> { juce::var (user) }, true),
                       nullptr);

    juce::MemoryOutputStream bytes;
    saved.writeToStream (bytes);
    return dataFolder.getChildFile ("ambiro.dat").replaceWithData (bytes.getData(), bytes.getDataSize());
}

MonitorRecording::MonitorRecording (const juce::String& sink) : file (juce::File::createTempFile (".raw"))
{
    process.start (juce::StringArray { "parec", "--device=" + sink + ".monitor", "--raw", "--format=float32le",
                                       "--rate=48000", "--channels=2", "--latency-msec=10",
                                       file.getFullPathName() },
                   0);
    // Sound played before parec writes its first bytes would be missed. After 3 s the constructor
    // returns even if none came.
    pumpMessagesUntil ([this] { return file.getSize() > 0; }, 3000);
}

MonitorRecording::~MonitorRecording()
{
    process.kill();
    file.deleteFile();
}

juce::MemoryBlock MonitorRecording::stopAndTakeSamples()
{
    process.kill();
    process.waitForProcessToFinish (2000);

    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

std::pair<float, float> MonitorRecording::stop()
{
    const auto data = stopAndTakeSamples();
    const auto* samples = static_cast<const float*> (data.getData());
    // A stereo frame is 8 bytes, so 384000 bytes make 48000 frames, one second; the division drops
    // an incomplete last frame.
    const auto frames = data.getSize() / (2 * sizeof (float));
    double sums[2] {};

    for (size_t i = 0; i < frames; ++i)
        for (size_t ch = 0; ch < 2; ++ch)
            sums[ch] += (double) samples[2 * i + ch] * samples[2 * i + ch];

    // An empty recording gives 0 for both ears instead of dividing by zero.
    const auto rms = [frames] (double sum) { return frames > 0 ? (float) std::sqrt (sum / (double) frames) : 0.0f; };
    return { rms (sums[0]), rms (sums[1]) };
}

NoisePlayer::NoisePlayer (int channel, double seconds, const juce::String& sink)
    : file (juce::File::createTempFile (".raw"))
{
    const auto frames = (int) (seconds * 48000.0);
    // Zero-filled, so the channels not written below stay silent. 3 s make 144000 frames of 8
    // floats, 4608000 bytes.
    juce::HeapBlock<float> samples ((size_t) frames * 8, true);
    juce::Random random (42);

    // channel must be 0 to 7, in the order of the channel map below: 2 is front-center. The random
    // value from 0 to 1 becomes a sample between -0.3 and 0.3.
    for (int i = 0; i < frames; ++i)
        samples[(size_t) (8 * i + channel)] = 0.3f * (2.0f * random.nextFloat() - 1.0f);

    file.replaceWithData (samples.getData(), (size_t) frames * 8 * sizeof (float));

    juce::StringArray arguments { "pacat", "--playback", "--raw", "--format=float32le", "--rate=48000",
                                  "--channels=8",
                                  "--channel-map=front-left,front-right,front-center,lfe,rear-left,rear-right,"
                                  "side-left,side-right" };

    if (sink.isNotEmpty())
        arguments.add ("--device=" + sink);

    arguments.add (file.getFullPathName());
    pacat.start (arguments, 0);
}

NoisePlayer::~NoisePlayer()
{
    pacat.kill();
    file.deleteFile();
}

void NoisePlayer::waitUntilDone (int timeoutMs)
{
    // A time-out leaves pacat playing; the destructor ends it.
    pumpMessagesUntil ([this] { return ! pacat.isRunning(); }, timeoutMs);
}

void playNoiseIntoSink (int channel, double seconds, const juce::String& sink)
{
    NoisePlayer player (channel, seconds, sink);
    player.waitUntilDone (15000);
}

juce::String waitForVirtualDefault (const juce::String& realSink, int timeoutMs)
{
    // Stays empty unless a poll succeeds, which is how the caller learns of a time-out.
    juce::String virtualSink;

    pumpMessagesUntil (
        [&]
        {
            const auto name = getDefaultSinkName();

            // Only the virtual device has a 7.1 channel map.
            if (name == realSink || name.isEmpty() || ! getSinkField (name, "Channel Map").contains ("side-right"))
                return false;

            virtualSink = name;
            return true;
        },
        timeoutMs);

    return virtualSink;
}

} // namespace ambiro::test
