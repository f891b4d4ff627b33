/*
 * Puts a signed-in user's saved state on disk, makes test sound, plays it through pacat, records a
 * sink's monitor through parec and measures the result. Sound passes between this code and the two
 * tools as raw interleaved 32-bit floats in temporary files: eight channels on the way out, two on
 * the way back. The player and recorder classes each own one such file and one child process.
 * measureHeadphoneBands runs the whole chain, and starts recording before it plays so that the
 * beginning is caught.
 */
#include "tests/e2e/ProgramFixtures.h"

#include "core/AppPaths.h"
#include "core/StateKeys.h"
#include "tests/platform/Pactl.h"
#include "tests/support/TestEnvironment.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace ambiro::test
{
namespace
{
namespace K = StateKeys;

// The pacat and parec command lines spell out this rate again, so a change here must be made there
// too, or sound would play at the wrong speed and the band limits would shift.
constexpr int rate = 48000;
} // namespace

juce::File dataFolderUnder (const juce::File& home)
{
    // The variable belongs to the whole process, so it is changed only for the one lookup; no
    // other thread should read the environment meanwhile.
    const auto previous = juce::SystemStats::getEnvironmentVariable ("AMBIRO_HOME", {});
    ::setenv ("AMBIRO_HOME", home.getFullPathName().toRawUTF8(), 1);
    const auto folder = AppPaths::getDataFolder();
    ::setenv ("AMBIRO_HOME", previous.toRawUTF8(), 1);
    return folder;
}

bool writeRegisteredUser (const juce::File& dataFolder,
                          const std::function<void (juce::ValueTree&, juce::DynamicObject&)>& adjust,
                          const juce::File& sofa)
{
    // The copy's name has to match the hrtf_id set below, which is how the saved record refers to
    // it.
    if (! dataFolder.createDirectory() || ! sofa.copyFileTo (dataFolder.getChildFile ("hrtf_player_one.sofa")))
        return false;

    auto* entry = new juce::DynamicObject();
    entry->setProperty ("name", "Player One");
    entry->setProperty (K::img_id, "img-1");
    entry->setProperty (K::hrtf_id, "hrtf_player_one.sofa");
    entry->setProperty (K::ambiro_id, "a-1");

    // Held by a counted pointer because the record is used again after the callback has changed
    // it.
    juce::DynamicObject::Ptr user = new juce::DynamicObject();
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

    if (adjust)
        adjust (saved, *user);

    // The user record is turned into text only after the callback, so changes made to it are
    // saved. A JSON_UserArray that the callback sets on the tree itself is overwritten here.
    saved.setProperty (K::JSON_UserArray, juce::JSON::toString (juce::Array<juce::var> { juce::var (user.get()) }, true),
                       nullptr);

    juce::MemoryOutputStream bytes;
    saved.writeToStream (bytes);
    return dataFolder.getChildFile ("ambiro.dat").replaceWithData (bytes.getData(), bytes.getDataSize());
}

// One generator runs on through all eight channels, so they carry different noise, while the same
// seed gives the same sound again.
juce::AudioBuffer<float> makeSurroundNoise (double seconds, bool pink, int seed)
{
    const auto frames = (int) (seconds * rate);
    juce::AudioBuffer<float> sound (8, frames);
    juce::Random random (seed);

    for (int ch = 0; ch < 8; ++ch)
    {
        // Paul Kellet's economy filter turns white noise pink (within 0.5 dB above 10 Hz).
        float b0 = 0, b1 = 0, b2 = 0;
        auto* out = sound.getWritePointer (ch);

        for (int i = 0; i < frames; ++i)
        {
            const auto white = 2.0f * random.nextFloat() - 1.0f;

            if (pink)
            {
                // Three decaying sums with long, medium and short memory add up to the falling
                // spectrum; their state starts at zero for each channel.
                b0 = 0.99765f * b0 + white * 0.0990460f;
                b1 = 0.96300f * b1 + white * 0.2965164f;
                b2 = 0.57000f * b2 + white * 1.0526913f;
                out[i] = b0 + b1 + b2 + white * 0.1848f;
            }
            else
            {
                out[i] = white;
            }
        }

        // Each channel is scaled by its own measured level to 0.1 RMS, which is -20 dBFS. White
        // noise measures about 0.577, so its gain is about 0.173. The check avoids dividing by
        // zero when there are no frames.
        const auto rms = sound.getRMSLevel (ch, 0, frames);
        if (rms > 0.0f)
            sound.applyGain (ch, 0, frames, 0.1f / rms);
    }

    return sound;
}

juce::AudioBuffer<float> makeChannelNoise (int channel, double seconds, int seed)
{
    juce::AudioBuffer<float> sound (8, (int) (seconds * rate));
    // A new AudioBuffer's samples are not initialised, so the seven unused channels must be
    // cleared to be silent.
    sound.clear();
    juce::Random random (seed);
    auto* out = sound.getWritePointer (channel);

    for (int i = 0; i < sound.getNumSamples(); ++i)
        out[i] = 0.3f * (2.0f * random.nextFloat() - 1.0f);

    return sound;
}

SurroundPlayer::SurroundPlayer (const juce::AudioBuffer<float>& sound, const juce::String& sink)
    : file (juce::File::createTempFile (".raw"))
{
    // The block starts zeroed, so a sound with fewer than eight channels leaves the rest silent;
    // channels beyond the eighth are dropped. Channel 3 of frame 2 lands at index 19.
    juce::HeapBlock<float> interleaved ((size_t) sound.getNumSamples() * 8, true);

    for (int i = 0; i < sound.getNumSamples(); ++i)
        for (int ch = 0; ch < juce::jmin (8, sound.getNumChannels()); ++ch)
            interleaved[(size_t) (8 * i + ch)] = sound.getSample (ch, i);

    file.replaceWithData (interleaved.getData(), (size_t) sound.getNumSamples() * 8 * sizeof (float));

    juce::StringArray arguments { "pacat", "--playback", "--raw", "--format=float32le", "--rate=48000",
                                  "--channels=8",
                                  "--channel-map=front-left,front-right,front-center,lfe,rear-left,rear-right,"
                                  "side-left,side-right" };

    if (sink.isNotEmpty())
        arguments.add ("--device=" + sink);

    arguments.add (file.getFullPathName());
    pacat.start (arguments, 0);
}

SurroundPlayer::~SurroundPlayer()
{
    // Playback ends before the file that pacat reads is deleted.
    stop();
    file.deleteFile();
}

bool SurroundPlayer::isPlaying() const
{
    return pacat.isRunning();
}

void SurroundPlayer::stop()
{
    if (pacat.isRunning())
        pacat.kill();
    pacat.waitForProcessToFinish (2000);
}

// Returns at the time-out as well, without reporting it; isPlaying tells the two cases apart.
void SurroundPlayer::waitUntilDone (int timeoutMs)
{
    pumpMessagesUntil ([this] { return ! pacat.isRunning(); }, timeoutMs);
}

// The temporary buffer need only last through the base constructor, which writes it to the file.
// Channels count from 0 in the order of pacat's channel map, so 3 is the lfe.
NoisePlayer::NoisePlayer (int channel, double seconds, const juce::String& sink)
    : SurroundPlayer (makeChannelNoise (channel, seconds), sink)
{
}

void playNoiseIntoSink (int channel, double seconds, const juce::String& sink)
{
    NoisePlayer player (channel, seconds, sink);
    // Sound still playing after 15 seconds is cut off when the player is destroyed, so clips must
    // be shorter than that.
    player.waitUntilDone (15000);
}

juce::String waitForVirtualDefault (const juce::String& realSink, int timeoutMs)
{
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

MonitorRecording::MonitorRecording (const juce::String& sink) : file (juce::File::createTempFile (".raw"))
{
    parec.start (juce::StringArray { "parec", "--device=" + sink + ".monitor", "--raw", "--format=float32le",
                                     "--rate=48000", "--channels=2", "--latency-msec=10", file.getFullPathName() },
                 0);
    // Sound played before parec is running would be missed, so the constructor waits for the first
    // bytes. After 3 seconds it goes on without them.
    pumpMessagesUntil ([this] { return file.getSize() > 0; }, 3000);
}

MonitorRecording::~MonitorRecording()
{
    if (parec.isRunning())
        parec.kill();
    file.deleteFile();
}

juce::MemoryBlock MonitorRecording::stopAndTakeSamples()
{
    // The process is ended and waited for before the file is read, so that the file no longer
    // grows during the load.
    parec.kill();
    parec.waitForProcessToFinish (2000);

    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

juce::AudioBuffer<float> MonitorRecording::stop()
{
    const auto data = stopAndTakeSamples();
    const auto* samples = static_cast<const float*> (data.getData());
    // A stereo frame takes 8 bytes, and the division drops an incomplete last one: 8004 bytes give
    // 1000 frames. An empty recording gives a buffer without frames.
    const auto frames = (int) (data.getSize() / (2 * sizeof (float)));

    juce::AudioBuffer<float> recording (2, frames);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            recording.setSample (ch, i, samples[2 * i + ch]);

    return recording;
}

std::vector<float> channelRms (const juce::AudioBuffer<float>& recording)
{
    std::vector<float> levels;
    for (int ch = 0; ch < recording.getNumChannels(); ++ch)
        levels.push_back (recording.getNumSamples() > 0 ? recording.getRMSLevel (ch, 0, recording.getNumSamples())
                                                        : 0.0f);
    return levels;
}

// Averages the channels' powers, not their levels: 0.3 and 0.4 give the root of (0.09 + 0.16) / 2,
// about 0.354.
float combinedRms (const juce::AudioBuffer<float>& recording)
{
    double sum = 0.0;
    for (const auto level : channelRms (recording))
        sum += (double) level * level;
    return recording.getNumChannels() > 0 ? (float) std::sqrt (sum / recording.getNumChannels()) : 0.0f;
}

// The result is not scaled for the transform size or the window, so it serves to compare bands and
// recordings measured here, not as an absolute level. A recording shorter than 4096 samples has no
// full window and gives -200.
double bandPowerDb (const juce::AudioBuffer<float>& recording, double lowHz, double highHz)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);
    // The transform works in place and needs twice its size as room.
    std::vector<float> frame (2 * size);

    // Bins are 48000 / 4096, about 11.72 Hz, apart, and rounding inwards keeps to those inside the
    // band: 200 to 2000 Hz becomes bins 18 to 170. The upper limit must not exceed 24000 Hz.
    const auto lowBin = (int) std::ceil (lowHz * size / rate);
    const auto highBin = (int) std::floor (highHz * size / rate);
    double sum = 0.0;
    int frames = 0;

    for (int ch = 0; ch < recording.getNumChannels(); ++ch)
    {
        for (int start = 0; start + size <= recording.getNumSamples(); start += size / 2)
        {
            // The last transform left its results in the frame, so it is cleared before the next
            // window is copied in.
            std::fill (frame.begin(), frame.end(), 0.0f);
            std::copy_n (recording.getReadPointer (ch, start), size, frame.begin());
            window.multiplyWithWindowingTable (frame.data(), size);
            fft.performFrequencyOnlyForwardTransform (frame.data(), true);

            for (int bin = lowBin; bin <= highBin; ++bin)
                sum += (double) frame[(size_t) bin] * frame[(size_t) bin];
            ++frames;
        }
    }

    if (frames == 0 || sum <= 0.0)
        return -200.0;

    return 10.0 * std::log10 (sum / frames);
}

BandLevels measureHeadphoneBands (const juce::String& headphonesSink, const juce::AudioBuffer<float>& sound)
{
    MonitorRecording recording (headphonesSink);
    {
        SurroundPlayer player (sound);
        player.waitUntilDone (15000);
    }
    const auto recorded = recording.stop();

    // Half a second is 24000 frames. A shorter recording leaves nothing over, and both bands then
    // read -200.
    const auto skip = juce::jmin (recorded.getNumSamples(), rate / 2);
    juce::AudioBuffer<float> steady (2, recorded.getNumSamples() - skip);
    for (int ch = 0; ch < 2; ++ch)
        steady.copyFrom (ch, 0, recorded, ch, skip, steady.getNumSamples());

    const auto rms = channelRms (steady);
    std::cout << "headphone level (RMS): " << rms[0] << ", " << rms[1] << std::endl;
    return { bandPowerDb (steady, 4000.0, 16000.0), bandPowerDb (steady, 200.0, 2000.0) };
}

} // namespace ambiro::test
