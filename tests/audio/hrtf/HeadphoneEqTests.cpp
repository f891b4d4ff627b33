/*
 * Follows a headphone correction from the bytes of a MAT file to filtered audio. The helpers build
 * files in memory whose values encode variable and index, so a test can tell which sample ended up
 * where. The loader turns them into responses, two responses become a left and right pair, and the
 * pair goes into a HeadphoneEqStage whose length and gain depend on the sample rate. One test
 * replaces the records of the shared headset database and restores them at its end.
 */
#include "audio/hrtf/HeadphoneEq.h"

#include "core/HeadsetDatabase.h"

#include "tests/support/MatFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ambiro::test
{
namespace
{
struct MatVariableSpec
{
    std::string name;
    size_t rows, columns;
    bool isText = false;
};

/** Writes a MAT file with the given variables; double variable v holds value v + i / 1000 at index i. */
juce::MemoryBlock writeMatFile (const std::vector<MatVariableSpec>& variables)
{
    std::vector<MatFileVariable> file;

    for (size_t v = 0; v < variables.size(); ++v)
    {
        const auto& spec = variables[v];
        MatFileVariable variable { spec.name, spec.rows, spec.columns, {}, {} };

        // Text gets rows * columns characters so that its data fits the declared size. It still
        // takes up an index v, so a double variable after it starts at 1.0, not 0.0.
        if (spec.isText)
            variable.text.assign (spec.rows * spec.columns, 'x');
        else
            for (size_t i = 0; i < spec.rows * spec.columns; ++i)
                variable.values.push_back ((double) v + (double) i / 1000.0);

        file.push_back (std::move (variable));
    }

    return test::writeMatFile (file);
}

// The text variable has index 0, so sample i of the response is 1 + i / 1000: sample 299 holds
// 1.299.
juce::MemoryBlock correctionFile (size_t length)
{
    return writeMatFile ({ { "Description", 1, 12, true }, { "EQ_Left", length, 1 } });
}

TEST (MatImpulse, TakesEveryDoubleVariableInOrder)
{
    struct Case
    {
        std::vector<MatVariableSpec> variables;
        size_t expectedLength;
        float expectedLast;
    };

    // The last value tells which variable and index ended the response. A (0, 0.001, 0.002)
    // followed by B (1.0, 1.001) gives 5 samples ending in 1.001. The 4 x 3 matrix is stored by
    // columns, so its first column ends at index 3 with 0.003.
    const Case cases[] = {
        { { { "Info", 1, 5, true }, { "EQ", 512, 1 } }, 512, 1.0f + 0.511f }, // column vector
        { { { "EQ", 1, 512 } }, 512, 0.511f },                                // row vector: all of it
        { { { "A", 3, 1 }, { "B", 2, 1 } }, 5, 1.001f },                      // appended in file order
        { { { "M", 4, 3 } }, 4, 0.003f },                                     // a matrix: its first column
        { { { "Text", 1, 9, true } }, 0, 0.0f },                              // no double variable
    };

    for (const auto& c : cases)
    {
        const auto response = loadMatImpulseFromMemory (writeMatFile (c.variables));
        ASSERT_EQ (response.size(), c.expectedLength);

        if (! response.empty())
        {
            EXPECT_NEAR (response.back(), c.expectedLast, 1.0e-6f);
        }
    }

    EXPECT_TRUE (loadMatImpulseFromMemory ({}).empty());
    EXPECT_TRUE (loadMatImpulseFromMemory (juce::MemoryBlock ("not a MAT file", 14)).empty());
    EXPECT_TRUE (loadMatImpulseFromFile (juce::File ("/nonexistent/eq.mat")).empty());
}

TEST (HeadsetEqPair, RightResponseIsCutOrPaddedAndEmptyDataDisables)
{
    // The left response sets the length; the right one keeps samples 0 to 299 and gets zeros from
    // 300 on.
    const auto padded = makeHeadsetEqPair (correctionFile (512), correctionFile (300));
    ASSERT_EQ (padded.getNumSamples(), 512);
    EXPECT_NEAR (padded.getSample (1, 299), 1.299f, 1.0e-6f);
    EXPECT_EQ (padded.getSample (1, 300), 0.0f);
    EXPECT_EQ (padded.getSample (1, 511), 0.0f);

    EXPECT_EQ (makeHeadsetEqPair (correctionFile (256), correctionFile (512)).getNumSamples(), 256);
    EXPECT_EQ (makeHeadsetEqPair (correctionFile (256), {}).getNumChannels(), 0);
    EXPECT_EQ (makeHeadsetEqPair ({}, correctionFile (256)).getNumChannels(), 0);
}

TEST (HeadphoneEqLoading, LengthAndGainFollowTheRate)
{
    struct Case
    {
        double rate;
        int expectedLength;
        float expectedGain;
    };

    const auto correction = makeHeadsetEqPair (correctionFile (512), correctionFile (512));

    // The gain is 44100 / rate: 44100 / 48000 = 0.91875. The length does not follow the full rate:
    // 512 * 48000 / 44100 = 557.3 gives 557 at 48 kHz and at 96 kHz too, while 88.2 kHz keeps 512.
    for (const auto& c : { Case { 44100.0, 512, 1.0f }, Case { 48000.0, 557, 0.91875f },
                           Case { 96000.0, 557, 0.459375f }, Case { 88200.0, 512, 0.5f } })
    {
        HeadphoneEqStage stage;
        ASSERT_TRUE (loadHeadphoneEqPair (stage, c.rate, correction)) << c.rate;
        EXPECT_EQ (stage.getLoadedLength(), c.expectedLength) << c.rate;
        EXPECT_FLOAT_EQ (stage.getGain(), c.expectedGain) << c.rate;
    }
}

TEST (HeadphoneEqLoading, NoCorrectionLeavesTheStageOffButSetsTheGain)
{
    HeadphoneEqStage stage;
    EXPECT_FALSE (loadHeadphoneEq (stage, 480, 48000.0, {}, -1));
    EXPECT_FLOAT_EQ (stage.getGain(), 0.91875f);
    EXPECT_FALSE (loadHeadphoneEq (stage, 512, 44100.0, "no-such-headset", -1));
    EXPECT_FLOAT_EQ (stage.getGain(), 1.0f);
    EXPECT_EQ (stage.getLoadedLength(), 0);
    // The test itself does not call prepare(), so loading prepares the stage even when there is no
    // correction.
    EXPECT_TRUE (stage.isPrepared());
}

TEST (HeadphoneEqLoading, TheChosenHeadsetsRecordSuppliesTheCorrection)
{
    auto& database = getHeadsetDatabase();
    // A copy, because database refers to the shared object that the lookup reads.
    const auto saved = database;

    HeadsetRecord complete;
    complete.uid.value = "hs-1";
    complete.leftCorrectionData = correctionFile (400);
    complete.rightCorrectionData = correctionFile (400);

    HeadsetRecord missingRight;
    missingRight.uid.value = "hs-2";
    missingRight.leftCorrectionData = correctionFile (400);

    database.headsets = { complete, missingRight };

    struct Case
    {
        const char* uid;
        int expectedLength;
    };

    // The uid must match in case as well, and a record without right data counts as no correction.
    for (const auto& c : { Case { "hs-1", 400 }, Case { "HS-1", 0 }, Case { "hs-2", 0 }, Case { "hs-3", 0 } })
    {
        HeadphoneEqStage stage;
        EXPECT_EQ (loadHeadphoneEq (stage, 512, 44100.0, c.uid, -1), c.expectedLength > 0) << c.uid;
        EXPECT_EQ (stage.getLoadedLength(), c.expectedLength) << c.uid;
    }

    database = saved;
}

TEST (HeadphoneEqStage, ConvolvesEachChannelWithItsOwnResponse)
{
    HeadphoneEqStage stage;
    HRTFFilterPair correction (2, 3);
    correction.clear();
    correction.setSample (0, 0, 0.5f); // left: half, no delay
    correction.setSample (1, 2, 2.0f); // right: double, two samples late
    stage.prepare();
    stage.load (correction);
    stage.setGain (0.5f);

    juce::AudioBuffer<float> block (2, HeadphoneEqStage::processingBlockSize);
    block.clear();
    block.setSample (0, 10, 1.0f);
    block.setSample (1, 20, 1.0f);
    stage.process (block);

    // Left: 1.0 * 0.5 * gain 0.5 = 0.25 at sample 10. Right: 1.0 * 2.0 * 0.5 = 1.0 at sample 20 +
    // 2 = 22.
    EXPECT_NEAR (block.getSample (0, 10), 0.25f, 1.0e-6f);
    EXPECT_NEAR (block.getSample (1, 22), 1.0f, 1.0e-6f);
    EXPECT_NEAR (block.getSample (1, 20), 0.0f, 1.0e-6f);
    EXPECT_NEAR (block.getSample (0, 22), 0.0f, 1.0e-6f);
}
} // namespace
} // namespace ambiro::test
