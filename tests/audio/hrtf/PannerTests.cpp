/*
 * Checks the gain tables for 7.1 and 5.1 and the panner that uses them to turn the speaker layout
 * with the head. A table has one row per degree and one column per speaker except the LFE. The
 * panner adds the yaw to a speaker's angle, takes the row for the sum and spreads that channel
 * over the speakers with its gains. A change of yaw fades across one block, so tests of steady
 * gains run a block first.
 */
#include "audio/hrtf/HeadRotationPanner.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace ambiro::test
{
namespace
{
constexpr int blockSize = 64;

HeadRotationPanner::GainTable embedded (const char* data, int size)
{
    return HeadRotationPanner::parseGainTable (data, (size_t) size);
}

// Parsed at the first call and then kept, so the references and pointers that the tests take stay
// valid.
const HeadRotationPanner::GainTable& table7p1()
{
    static const auto table = embedded (BinaryData::VbapGains7p1_txt, BinaryData::VbapGains7p1_txtSize);
    return table;
}

const HeadRotationPanner::GainTable& table5p1()
{
    static const auto table = embedded (BinaryData::VbapGains5p1_txt, BinaryData::VbapGains5p1_txtSize);
    return table;
}

// Channel c holds the constant c + 1, so each channel can be recognised after a rotation.
juce::AudioBuffer<float> constantChannels (int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), (float) (c + 1), blockSize);

    return buffer;
}

TEST (PanningTables, TellingRows)
{
    struct Row
    {
        const HeadRotationPanner::GainTable* table;
        int row;
        std::vector<float> gains;
    };

    // Rows at a speaker's own angle have one gain of 1; rows between two speakers divide the
    // sound. Row 15 lies midway between the centre at 0 and the front speaker at 30 degrees, so
    // both get 0.7071.
    const Row rows[] = {
        { &table7p1(), 0, { 0, 0, 1, 0, 0, 0, 0 } },
        { &table7p1(), 15, { 0, 0.707106781186548f, 0.707106781186548f, 0, 0, 0, 0 } },
        { &table7p1(), 45, { 0, 0.939070801588044f, 0, 0, 0, 0, 0.343723769333440f } },
        { &table7p1(), 120, { 0, 0, 0, 0, 0.707106781186547f, 0, 0.707106781186548f } },
        { &table7p1(), 180, { 0, 0, 0, 0.707106781186548f, 0.707106781186548f, 0, 0 } },
        { &table7p1(), 337, { 0.954642694644406f, 0, 0.297753800247903f, 0, 0, 0, 0 } },
        { &table5p1(), 90, { 0, 0, 0, 0, 0.999986669780798f } },
        { &table5p1(), 91, { 0, 0, 0, 0.0251158005026651f, 0.999819241230353f } },
        { &table5p1(), 120, { 0, 0, 0, 0.233160765348133f, 0.98225565550211f } },
        { &table5p1(), 150, { 0, 0, 0, 0.485524207316012f, 0.900842544113565f } },
        { &table5p1(), 180, { 0, 0, 0, 0.728946405440941f, 0.728946405440941f } },
        { &table5p1(), 210, { 0, 0, 0, 0.900842544113565f, 0.485524207316012f } },
        { &table5p1(), 270, { 0, 0, 0, 1, 0 } },
        { &table5p1(), 0, { 0, 0, 1, 0, 0 } },
    };

    for (const auto& r : rows)
        for (size_t e = 0; e < r.gains.size(); ++e)
            EXPECT_NEAR ((*r.table)[(size_t) r.row][e], r.gains[e], 1.0e-7f) << "row " << r.row << " column " << e;

    // Rows between the given ones are interpolated linearly.
    EXPECT_NEAR (table5p1()[135][3], 0.5f * (0.233160765348133f + 0.485524207316012f), 1.0e-7f);
    // One row for each whole degree from 0 to 359.
    EXPECT_EQ (table5p1().size(), 360u);
    EXPECT_EQ (table7p1().size(), 360u);
}

TEST (HeadRotation, YawZeroKeepsEveryChannel)
{
    HeadRotationPanner panner;
    panner.prepare (blockSize);
    auto buffer = constantChannels (8);
    panner.rotate (buffer, 0.0f);

    for (int c = 0; c < 8; ++c)
        EXPECT_FLOAT_EQ (buffer.getSample (c, 10), (float) (c + 1)) << c;
}

TEST (HeadRotation, TurnPansOntoTheEnclosingSpeakersAndKeepsTheLfe)
{
    struct Case
    {
        int numChannels, channel;
        float yaw;
        int row;
    };

    // Channel 0 sits at -30 degrees; the sum is cut toward zero before wrapping.
    const Case cases[] = { { 8, 0, 90.0f, 60 },   { 8, 0, -30.0f, 300 }, { 8, 0, 0.9f, 331 },
                           { 8, 2, 359.5f, 359 }, { 6, 0, 90.0f, 60 },   { 6, 4, 45.0f, 315 } };

    for (const auto& c : cases)
    {
        HeadRotationPanner panner;
        panner.prepare (blockSize);
        juce::AudioBuffer<float> settle (c.numChannels, blockSize);
        settle.clear();
        // The panner starts at yaw 0, so the first block at another yaw is a crossfade. A silent
        // block uses it up, and the next one has constant gains.
        panner.rotate (settle, c.yaw);

        juce::AudioBuffer<float> buffer (c.numChannels, blockSize);
        buffer.clear();
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c.channel), 1.0f, blockSize);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (3), 0.25f, blockSize);
        panner.rotate (buffer, c.yaw);

        // The layout maps table column e to a buffer channel; the two differ because channel 3,
        // the LFE, has no column.
        const auto& layout = HeadRotationPanner::getLayout (c.numChannels);
        const auto& table = c.numChannels == 6 ? table5p1() : table7p1();

        // With 1.0 in one channel, the outputs are the gains of the row. For yaw 0.9 the sum is
        // -30 + 0.9 = -29.1, cut to -29, which wraps to row 331. Channel 4 of 5.1 sits at -90, so
        // yaw 45 gives -45 and row 315.
        for (size_t e = 0; e < layout.size(); ++e)
            EXPECT_NEAR (buffer.getSample (layout[e].channel, 5), table[(size_t) c.row][e], 1.0e-6f)
                << c.numChannels << " channels, yaw " << c.yaw << ", entry " << e;

        EXPECT_FLOAT_EQ (buffer.getSample (3, 5), 0.25f);
    }
}

TEST (HeadRotation, YawChangeCrossfadesAcrossTheBlock)
{
    HeadRotationPanner panner;
    panner.prepare (blockSize);
    juce::AudioBuffer<float> buffer (8, blockSize);
    buffer.clear();
    juce::FloatVectorOperations::fill (buffer.getWritePointer (2), 1.0f, blockSize);
    panner.rotate (buffer, 10.0f);

    // Centre at 10 degrees: row 10 feeds the centre and right front speakers.
    const auto newGain = table7p1()[10][2];
    // Sample n mixes n / 64 of the new gain with 1 - n / 64 of the old one. Sample 0 still has the
    // old gain 1; sample 63 has 63/64 of the new gain plus 1/64.
    EXPECT_FLOAT_EQ (buffer.getSample (2, 0), 1.0f);
    EXPECT_NEAR (buffer.getSample (2, blockSize - 1), (float) (blockSize - 1) / blockSize * newGain + 1.0f / blockSize,
                 1.0e-6f);
    // This speaker had gain 0 for the centre channel at yaw 0, so only the rising part is left.
    EXPECT_NEAR (buffer.getSample (1, blockSize - 1), (float) (blockSize - 1) / blockSize * table7p1()[10][1], 1.0e-6f);
}

TEST (HeadRotation, InvalidTablesAndLayoutsPassThrough)
{
    auto shortTable = table7p1();
    // With 361 rows the 7.1 table is refused, while the 5.1 table of the same panner stays usable.
    shortTable.push_back ({}); // a row too many
    HeadRotationPanner broken (table5p1(), shortTable);
    broken.prepare (blockSize);
    EXPECT_FALSE (broken.isTableValid (8));
    EXPECT_TRUE (broken.isTableValid (6));

    auto buffer = constantChannels (8);
    broken.rotate (buffer, 90.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 3), 1.0f);

    // Two channels have no table at all, so stereo passes unchanged even with valid tables.
    HeadRotationPanner panner;
    panner.prepare (blockSize);
    auto stereo = constantChannels (2);
    panner.rotate (stereo, 45.0f);
    EXPECT_FLOAT_EQ (stereo.getSample (1, 3), 2.0f);
    EXPECT_FALSE (panner.isTableValid (2));
}

TEST (HeadRotation, WrapAngle)
{
    // The % operator keeps the sign in C++, so negative angles need the extra cases: -1 must give
    // 359, and -360 must give 0, not 360.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 359, 359 }, { 360, 0 }, { -1, 359 }, { -360, 0 }, { 725, 5 } };

    for (const auto& [angle, wrapped] : cases)
        EXPECT_EQ (wrapAngle360 (angle), wrapped) << angle;
}
} // namespace
} // namespace ambiro::test
