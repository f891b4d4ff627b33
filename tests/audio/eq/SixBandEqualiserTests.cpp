/*
 * Tests the equaliser as a whole and compares what it does to sound with the curves it reports.
 * Settings come in by two ways: parameters, and keys, which arrive as property changes on a value
 * tree and steer the gains of bands 1, 2 and 4 apart from their gain parameters. Several tests
 * prepare the equaliser, change a setting, then push a sine through processBlock and compare the
 * measured level with the expected one. Others cover the time before preparation, saved state, the
 * drawn response and the feeding of the analysers.
 */
#include "audio/eq/SixBandEqualiser.h"
#include "core/StateKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ambiro
{
namespace
{

// sineGain and magnitudeOfBandAt both assume this rate, so their levels can be compared only when
// the equaliser was prepared with it.
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

double decibels (double gain)
{
    return 20.0 * std::log10 (gain);
}

/** Runs `seconds` of a stereo sine through the equaliser and returns the RMS
    gain over the second half (after the filters have settled).
*/
double sineGain (SixBandEqualiser& equaliser, double frequency, double seconds = 0.5)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // At the default half second this is 0.5 * 48000 / 480 = 50 blocks, so measuring starts at
    // block 25, after a quarter of a second.
    const auto totalBlocks = (int) (seconds * rate / blockSize);
    double inputEnergy = 0.0, outputEnergy = 0.0;
    // Runs on across blocks so that the sine has no phase jump at a block edge, which would add
    // energy at other frequencies.
    juce::int64 sampleIndex = 0;

    for (int b = 0; b < totalBlocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i, ++sampleIndex)
        {
            const auto value
                = (float) (0.25
                           * std::sin (juce::MathConstants<double>::twoPi * frequency * (double) sampleIndex / rate));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);

            // The input has to be summed before processBlock, which overwrites the buffer in
            // place.
            if (b >= totalBlocks / 2)
                inputEnergy += (double) value * value;
        }

        equaliser.processBlock (buffer, midi);

        for (int i = 0; i < blockSize && b >= totalBlocks / 2; ++i)
        {
            EXPECT_FLOAT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
            outputEnergy += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
        }
    }

    // Both sums cover the same number of samples of one channel, so the count cancels and the root
    // of the ratio is the RMS gain.
    return std::sqrt (outputEnergy / inputEnergy);
}

// Designs the band anew for a single frequency, so the expected value does not depend on where the
// 300 curve points lie. The index must be a valid band, since the optional from bandAt is used
// unchecked.
double magnitudeOfBandAt (const SixBandEqualiser& equaliser, int index, double frequency)
{
    const auto band = equaliser.bandAt (index);
    const std::vector<double> at { frequency };
    return designBand (*band, rate, at)->magnitudes[0];
}

class SixBandEqualiserTest : public ::testing::Test
{
protected:
    // The fixture does not register the equaliser as a listener of the tree, so the callback is
    // called by hand. It therefore also arrives when the value did not change.
    void setKey (const juce::Identifier& key, const juce::var& value)
    {
        state.setProperty (key, value, nullptr);
        equaliser.valueTreePropertyChanged (state, key);
    }

    void setParameter (const juce::String& id, float plainValue)
    {
        auto* parameter = equaliser.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float parameterValue (const juce::String& id)
    {
        return equaliser.parameterState().getRawParameterValue (id)->load();
    }

    juce::ValueTree state { StateKeys::root };
    SixBandEqualiser equaliser;
};

TEST_F (SixBandEqualiserTest, DefaultIsFlatWithLowMidAndHighActive)
{
    equaliser.prepareToPlay (rate, blockSize);

    const auto overall = equaliser.overallMagnitudes();
    ASSERT_EQ (overall.size(), 300u);

    for (size_t k = 0; k < overall.size(); ++k)
        EXPECT_NEAR (overall[k], 1.0, 1.0e-3) << equaliser.analysisFrequencies()[k] << " Hz";

    const bool expectedActive[] = { false, true, true, false, true, false };

    for (int i = 0; i < SixBandEqualiser::bandCount(); ++i)
        EXPECT_EQ (equaliser.bandAt (i)->active, expectedActive[i]) << i;

    EXPECT_FALSE (equaliser.bandAt (6).has_value());
    EXPECT_NEAR (equaliser.analysisFrequencies().front(), 20.0, 1.0e-9);
    // The points lie 30 to the octave from 20 Hz, so the last of the 300 is 299 steps up, at about
    // 20 kHz.
    EXPECT_NEAR (equaliser.analysisFrequencies().back(), 20.0 * std::pow (2.0, 299.0 / 30.0), 1.0e-6);
}

TEST_F (SixBandEqualiserTest, MidKeyOfTwoRaisesA750HzSineBySixDecibels)
{
    equaliser.prepareToPlay (rate, blockSize);
    setKey (StateKeys::EQMid, 2.0);

    // Band 2 sits at 750 Hz by default, so a gain of 2 shows there in full: 20 * log10 (2) = 6.02
    // dB.
    const auto expected = magnitudeOfBandAt (equaliser, 2, 750.0);
    EXPECT_NEAR (decibels (expected), 6.02, 0.01);

    const auto measured = sineGain (equaliser, 750.0);
    EXPECT_NEAR (decibels (measured), 6.0, 0.1);
    EXPECT_NEAR (decibels (measured), decibels (expected), 0.1);

    // The key reaches the band without touching its gain parameter.
    EXPECT_FLOAT_EQ (parameterValue ("Low Mids-gain"), 1.0f);
}

// The curve is checked at its two ends, where the shelves have levelled out: 4.0 is 12.04 dB at 20
// Hz and 0.5 is -6.02 dB near 20 kHz. The last key set is a flag and must leave the gains alone.
TEST_F (SixBandEqualiserTest, KeysMapToLowShelfMidPeakAndHighShelf)
{
    equaliser.prepareToPlay (rate, blockSize);
    setKey (StateKeys::EQLow, 4.0);
    setKey (StateKeys::EQHigh, 0.5);
    setKey (StateKeys::ShowFullFrequalizer, true);

    EXPECT_FLOAT_EQ (equaliser.bandAt (1)->gain, 4.0f);
    EXPECT_FLOAT_EQ (equaliser.bandAt (2)->gain, 1.0f);
    EXPECT_FLOAT_EQ (equaliser.bandAt (4)->gain, 0.5f);

    const auto overall = equaliser.overallMagnitudes();
    EXPECT_NEAR (decibels (overall.front()), 12.0, 0.5);
    EXPECT_NEAR (decibels (overall.back()), -6.0, 0.5);
}

TEST_F (SixBandEqualiserTest, KeyBeforeTheFirstPreparationTakesEffectThen)
{
    setKey (StateKeys::EQMid, 2.0);
    // Point 157 is 20 * 2 ^ (157 / 30), about 752 Hz, close to the centre of band 2. It still
    // reads 1.0 because the key shows in the curve only after preparation.
    EXPECT_NEAR (equaliser.overallMagnitudes()[157], 1.0, 1.0e-9);

    equaliser.prepareToPlay (rate, blockSize);
    EXPECT_NEAR (decibels (sineGain (equaliser, 750.0)), 6.0, 0.1);
}

// The output of 0.5 takes away the 6 dB that the key adds. At 1000 Hz the two cancel to 0 dB only
// if the band's new frequency was kept as well, so losing one of the three changes shows up in the
// level.
TEST_F (SixBandEqualiserTest, ChangesBeforeTheFirstPreparationAllTakeEffectThen)
{
    setParameter ("output", 0.5f);
    equaliser.setSoloIndex (-1);
    setKey (StateKeys::EQMid, 2.0);
    setParameter ("Low Mids-frequency", 1000.0f);

    equaliser.prepareToPlay (rate, blockSize);
    EXPECT_NEAR (decibels (sineGain (equaliser, 1000.0)), 0.0, 0.1);
}

// A number must be finite and above 0 to count as a gain, and is then held to 24 dB either way:
// 1.0e-9 goes to the lower limit, while 0 and -2 give unity. Strings are not converted, so "2.0"
// gives 1 and not 2.
TEST_F (SixBandEqualiserTest, InvalidKeyValuesGiveUnityOrClampedGainsAndSoundOutput)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    const struct
    {
        juce::var value;
        float gain;
    } cases[] = {
        { 0, 1.0f },
        { 0.0, 1.0f },
        { -2.0, 1.0f },
        { nan, 1.0f },
        { infinity, 1.0f },
        { -infinity, 1.0f },
        { "loud", 1.0f },
        { "2.0", 1.0f },
        { juce::var(), 1.0f },
        { true, 1.0f },
        { 1000.0, 15.848932f },
        { 1.0e-9, 1.0f / 15.848932f },
        { (juce::int64) 3, 3.0f },
    };

    equaliser.prepareToPlay (rate, blockSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString());

        for (const auto* key : { "EQLow", "EQMid", "EQHigh" })
            setKey (key, c.value);

        for (const int band : { 1, 2, 4 })
            EXPECT_NEAR (equaliser.bandAt (band)->gain, c.gain, 1.0e-4f);

        juce::Random random (7);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        float peak = 0.0f;

        for (int block = 0; block < 10; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.2f - 0.1f);

            equaliser.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                    peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
                }
        }

        // Guards against answering a bad value with silence. Even the lowest gain, 0.063, leaves
        // about 0.006 of noise that peaks near 0.1.
        EXPECT_GT (peak, 1.0e-3f);
    }
}

TEST_F (SixBandEqualiserTest, RemovedKeyReadsAsUnity)
{
    equaliser.prepareToPlay (rate, blockSize);
    setKey (StateKeys::EQMid, 2.0);
    state.removeProperty (StateKeys::EQMid, nullptr);
    equaliser.valueTreePropertyChanged (state, StateKeys::EQMid);

    EXPECT_FLOAT_EQ (equaliser.bandAt (2)->gain, 1.0f);
}

TEST_F (SixBandEqualiserTest, SoloLetsOnlyThatBandThroughAndMinusOneReturnsToTheActiveFlags)
{
    equaliser.prepareToPlay (rate, blockSize);
    setParameter ("High Mids-gain", 4.0f);

    // High Mids is inactive by default: its gain changes nothing yet.
    EXPECT_NEAR (decibels (sineGain (equaliser, 1000.0)), 0.0, 0.05);

    equaliser.setSoloIndex (3);
    EXPECT_TRUE (equaliser.isBandSoloed (3));
    EXPECT_NEAR (decibels (sineGain (equaliser, 1000.0)), 12.0, 0.1);

    // While band 3 is soloed the active middle band is out of the path.
    setKey (StateKeys::EQMid, 2.0);
    EXPECT_NEAR (sineGain (equaliser, 750.0), magnitudeOfBandAt (equaliser, 3, 750.0), 0.01);
    // The overall curve follows the solo too, so at point 150, which is 20 * 2 ^ 5 = 640 Hz, it
    // equals band 3 alone.
    EXPECT_NEAR (equaliser.overallMagnitudes()[150], equaliser.bandAt (3)->magnitudes[150], 1.0e-9);

    equaliser.setSoloIndex (-1);
    EXPECT_FALSE (equaliser.isBandSoloed (3));
    // The key that arrived during the solo was kept, so its 6 dB appear once band 2 is back in the
    // path.
    EXPECT_NEAR (decibels (sineGain (equaliser, 750.0)), 6.0, 0.1);
}

TEST_F (SixBandEqualiserTest, BypassedBandPassesTheSignalUnchanged)
{
    equaliser.prepareToPlay (rate, blockSize);
    setKey (StateKeys::EQMid, 2.0);
    setParameter ("Low Mids-active", 0.0f);

    EXPECT_FALSE (equaliser.bandAt (2)->active);
    EXPECT_NEAR (decibels (sineGain (equaliser, 750.0)), 0.0, 0.05);

    // Bypassing does not discard the key's gain: the 6 dB return without the key being sent again.
    setParameter ("Low Mids-active", 1.0f);
    EXPECT_NEAR (decibels (sineGain (equaliser, 750.0)), 6.0, 0.1);
}

TEST_F (SixBandEqualiserTest, OutputGainAppliesFromTheNextBlock)
{
    equaliser.prepareToPlay (rate, blockSize);
    setParameter ("output", 0.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, blockSize);

    equaliser.processBlock (buffer, midi);
    // Exactly 0 over the whole block, so the new output gain has to hold from the first sample,
    // without a ramp from the old one.
    EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);

    setParameter ("output", 2.0f);
    EXPECT_NEAR (decibels (sineGain (equaliser, 1000.0)), 6.02, 0.05);
}

// At 44.1 kHz half the sample rate is 22.05 kHz, so a band at 20 kHz sits close to the upper limit
// of what a digital filter can represent.
TEST_F (SixBandEqualiserTest, FilterTypesKeepEveryBandStableAtBothBaseRates)
{
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        equaliser.prepareToPlay (sampleRate, blockSize);

        for (int type = 0; type < 12; ++type)
        {
            SCOPED_TRACE (type);
            setParameter ("Highest-type", (float) type);
            setParameter ("Highest-frequency", 20000.0f);
            setParameter ("Highest-active", 1.0f);

            const auto band = equaliser.bandAt (5);

            for (const auto magnitude : band->magnitudes)
                ASSERT_TRUE (std::isfinite (magnitude));

            EXPECT_TRUE (std::isfinite (sineGain (equaliser, 440.0, 0.05)));
        }
    }
}

TEST_F (SixBandEqualiserTest, UnpreparedEqualiserPassesBlocksThrough)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 3, 0.5f);

    equaliser.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
}

TEST_F (SixBandEqualiserTest, ResponsePathStaysFiniteForANotch)
{
    equaliser.prepareToPlay (rate, blockSize);
    setParameter ("High Mids-type", 7.0f);
    // Puts the narrow notch exactly on a curve point, so that its deepest spot is sampled and does
    // not fall between two points.
    setParameter ("High Mids-frequency", (float) equaliser.analysisFrequencies()[150]);
    setParameter ("High Mids-quality", 100.0f);

    auto magnitudes = equaliser.bandAt (3)->magnitudes;
    // An exact 0 and a NaN are planted as well, because neither has a finite logarithm and one
    // such coordinate could spoil the bounds of the path.
    magnitudes[10] = 0.0;
    magnitudes[11] = std::numeric_limits<double>::quiet_NaN();

    juce::Path path;
    SixBandEqualiser::buildResponsePath (path, magnitudes, { 0, 0, 600, 200 }, 25.0);
    const auto bounds = path.getBounds();

    EXPECT_TRUE (std::isfinite (bounds.getBottom()));
    EXPECT_EQ (bounds.getX(), 0.0f);

    // One doubling moves 25 pixels up from the centre.
    std::vector<double> doubled (300, 2.0);
    SixBandEqualiser::buildResponsePath (path, doubled, { 0, 0, 600, 200 }, 25.0);
    EXPECT_EQ (path.getBounds().getY(), 75.0f);
}

// Saves from an equaliser that was never prepared and loads into a second one, then compares the
// parameters by id in their 0 to 1 form. The bands are checked too, since they must follow the
// loaded parameters.
TEST_F (SixBandEqualiserTest, StateRoundTripsThroughBytes)
{
    setParameter ("Low Mids-frequency", 900.0f);
    setParameter ("High-type", 11.0f);
    setParameter ("Lowest-active", 1.0f);
    setParameter ("output", 0.5f);
    equaliser.setEditorSize (1000, 600);

    juce::MemoryBlock bytes;
    equaliser.getStateInformation (bytes);

    SixBandEqualiser other;
    other.setStateInformation (bytes.getData(), (int) bytes.getSize());

    for (auto* parameter : equaliser.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        EXPECT_FLOAT_EQ (other.parameterState().getParameter (ranged->paramID)->getValue(), ranged->getValue())
            << ranged->paramID;
    }

    EXPECT_EQ (other.editorSize(), juce::Rectangle<int> (1000, 600));
    EXPECT_FLOAT_EQ (other.bandAt (2)->frequency, 900.0f);
    EXPECT_EQ (other.bandAt (4)->type, 11);
    EXPECT_TRUE (other.bandAt (0)->active);
}

// Three kinds of bad input are tried: bytes that are no tree, a null pointer with a length, and a
// well-formed tree of another type. The 300 Hz set first differs from the default 250, so a silent
// reset would show.
TEST_F (SixBandEqualiserTest, BadStateBytesChangeNothing)
{
    setParameter ("Low-frequency", 300.0f);

    const char garbage[] = "\x05\x01\xff\xff\xff\x7f not a tree";
    equaliser.setStateInformation (garbage, (int) sizeof (garbage));
    equaliser.setStateInformation (nullptr, 10);

    juce::MemoryOutputStream foreign;
    juce::ValueTree ("somethingElse").writeToStream (foreign);
    equaliser.setStateInformation (foreign.getData(), (int) foreign.getDataSize());

    EXPECT_FLOAT_EQ (parameterValue ("Low-frequency"), 300.0f);
    EXPECT_FLOAT_EQ (equaliser.bandAt (1)->frequency, 300.0f);
}

TEST_F (SixBandEqualiserTest, RestoreDefaultStateResetsParametersAndSizeButNotTheSoloOrKeys)
{
    equaliser.prepareToPlay (rate, blockSize);
    setKey (StateKeys::EQMid, 2.0);
    setParameter ("Low-frequency", 300.0f);
    setParameter ("Highest-active", 1.0f);
    equaliser.setEditorSize (1200, 700);
    equaliser.setSoloIndex (4);

    equaliser.restoreDefaultState();

    EXPECT_FLOAT_EQ (parameterValue ("Low-frequency"), 250.0f);
    EXPECT_FLOAT_EQ (parameterValue ("Highest-active"), 0.0f);
    EXPECT_EQ (equaliser.editorSize(), juce::Rectangle<int> (900, 500));
    EXPECT_TRUE (equaliser.isBandSoloed (4));
    // The key's gain is held apart from the gain parameter, so putting the parameters back to
    // their defaults leaves it at 2.0.
    EXPECT_FLOAT_EQ (equaliser.bandAt (2)->gain, 2.0f);
}

TEST_F (SixBandEqualiserTest, AnalysersAreFedOnlyWhileAnEditorIsOpen)
{
    equaliser.prepareToPlay (rate, blockSize);
    sineGain (equaliser, 1000.0, 0.3);
    // Analysis runs on another thread, so some time must pass before a count of 0 means that
    // nothing was fed.
    juce::Thread::sleep (150);
    EXPECT_EQ (equaliser.getAnalyser (true).getFramesAnalysed(), 0);

    equaliser.editorOpened();
    sineGain (equaliser, 1000.0, 0.3);
    equaliser.editorClosed();

    // Samples handed over before the editor closed can still be analysed, so this polls for up to
    // 5 seconds and stops as soon as both analysers have a frame.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    while ((equaliser.getAnalyser (true).getFramesAnalysed() == 0
            || equaliser.getAnalyser (false).getFramesAnalysed() == 0)
           && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);

    EXPECT_GT (equaliser.getAnalyser (true).getFramesAnalysed(), 0);
    EXPECT_GT (equaliser.getAnalyser (false).getFramesAnalysed(), 0);

    equaliser.releaseResources();
    EXPECT_FALSE (equaliser.getAnalyser (true).isRunning());
}

TEST (SanitiseBandGain, HoldsGainsToPlusMinus24Decibels)
{
    EXPECT_FLOAT_EQ (sanitiseBandGain (1), 1.0f);
    EXPECT_FLOAT_EQ (sanitiseBandGain (2.0), 2.0f);
    // 16 is 24.08 dB, just over the limit, and 0.01 is -40 dB, far below it.
    EXPECT_FLOAT_EQ (sanitiseBandGain (16.0), maxBandGain);
    EXPECT_FLOAT_EQ (sanitiseBandGain (0.01), minBandGain);
    EXPECT_FLOAT_EQ (sanitiseBandGain (juce::var ("3")), 1.0f);
}

} // namespace
} // namespace ambiro
