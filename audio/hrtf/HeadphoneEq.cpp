/*
 * Turns headphone correction responses from MAT files into a two-channel filter pair and applies
 * it to the stereo output. File data passes through a temporary file to the MAT reader, the two
 * ears are joined into a pair, and the pair is converted to 48000 Hz where needed before the stage
 * takes it. The stage must be prepared before it can process; loading prepares it if that has not
 * happened. Empty results signal failure along the way, and a failed load leaves the correction
 * already in the stage untouched.
 */
#include "audio/hrtf/HeadphoneEq.h"

#include "audio/hrtf/RateCompensation.h"
#include "audio/hrtf/Resampler.h"

#include <matio.h>

namespace ambiro
{
namespace
{
// Correction files are short; these bound what a file may make us allocate.
constexpr size_t maxResponseLength = 1 << 16;
// This is 4194304 doubles, or 32 MiB for one variable. It is larger than the response limit
// because a matrix is read whole although only its first column is used.
constexpr size_t maxVariableValues = 1 << 22;

struct MatFileCloser
{
    void operator() (mat_t* mat) const noexcept { Mat_Close (mat); }
};

struct MatVarFreer
{
    void operator() (matvar_t* variable) const noexcept { Mat_VarFree (variable); }
};

using MatVariable = std::unique_ptr<matvar_t, MatVarFreer>;

/** How many values of a variable make the response: all of a vector, the first column of a matrix. */
size_t getResponseValueCount (const matvar_t& info) noexcept
{
    // A count of 0 marks a variable to be skipped, here anything but a real two-dimensional array
    // of doubles.
    if (info.class_type != MAT_C_DOUBLE || info.isComplex || info.rank != 2 || info.dims == nullptr)
        return 0;

    const auto rows = info.dims[0], columns = info.dims[1];

    // Dividing the limit avoids the overflow that rows * columns could hit with huge sizes from a
    // file header.
    if (rows == 0 || columns == 0 || rows > maxVariableValues / columns)
        return 0;

    // A 1 x 300 or 300 x 1 variable gives 300 values, a 300 x 2 matrix also 300.
    return rows == 1 || columns == 1 ? rows * columns : rows;
}
} // namespace

//==============================================================================
HeadphoneEqStage::HeadphoneEqStage() = default;

void HeadphoneEqStage::prepare()
{
    // Two slots: each output channel through its own ear's correction.
    engine.prepare (processingBlockSize, (int) maxResponseLength, 2);
    scratch.setSize (2, processingBlockSize);
}

// The pair must have two channels, as both are read here; loadHeadphoneEqPair checks that before
// calling.
void HeadphoneEqStage::load (const HRTFFilterPair& correction)
{
    if (! isPrepared())
        prepare();

    // Slot 0 carries the left channel to the left ear only, slot 1 the right to the right.
    std::vector<HRTFFilterPair> pairs (2);

    for (int ear = 0; ear < 2; ++ear)
    {
        auto& pair = pairs[(size_t) ear];
        pair.setSize (2, correction.getNumSamples());
        // The ear that is not copied must be silent, or this slot's channel would leak into the
        // other ear.
        pair.clear();
        pair.copyFrom (ear, 0, correction, ear, 0, correction.getNumSamples());
    }

    engine.setFilters (engine.makeFilterSet (pairs));
    engine.collectGarbage();
    loadedLength.store (correction.getNumSamples());
}

void HeadphoneEqStage::process (juce::AudioBuffer<float>& stereo) noexcept
{
    // Before prepare the scratch buffer has no samples, so the block passes through unchanged.
    const auto numSamples = std::min (stereo.getNumSamples(), scratch.getNumSamples());

    if (numSamples <= 0 || stereo.getNumChannels() < 2)
        return;

    const float* inputs[BinauralConvolutionEngine::maxSlots] = { stereo.getReadPointer (0), stereo.getReadPointer (1) };
    // The output goes to scratch because the inputs still point into the stereo buffer.
    engine.process (inputs, numSamples, scratch.getWritePointer (0), scratch.getWritePointer (1));

    // Read once, so both ears get the same gain even if setGain runs meanwhile.
    const auto g = gain.load();
    stereo.copyFrom (0, 0, scratch.getReadPointer (0), numSamples, g);
    stereo.copyFrom (1, 0, scratch.getReadPointer (1), numSamples, g);
}

//==============================================================================
std::vector<float> loadMatImpulseFromFile (const juce::File& file)
{
    const std::unique_ptr<mat_t, MatFileCloser> mat { Mat_Open (file.getFullPathName().toRawUTF8(), MAT_ACC_RDONLY) };

    if (mat == nullptr)
        return {};

    std::vector<float> response;

    while (const MatVariable info { Mat_VarReadNextInfo (mat.get()) })
    {
        const auto count = getResponseValueCount (*info);

        // A variable that would pass the limit is left out whole, not cut, and a later one may
        // still fit. With 65000 values held, 1000 more are skipped but 500 are added.
        if (count == 0 || info->name == nullptr || response.size() + count > maxResponseLength)
            continue;

        // Sizes are checked from the header before the data is read.
        const MatVariable variable { Mat_VarRead (mat.get(), info->name) };

        // The insert below copies count values, so the data read must match the size the header
        // announced.
        if (variable == nullptr || variable->data == nullptr || variable->class_type != MAT_C_DOUBLE
            || getResponseValueCount (*variable) != count)
            continue;

        const auto* values = static_cast<const double*> (variable->data);
        // MAT matrices are stored column by column, so the first count values are the first
        // column. They are narrowed to float here.
        response.insert (response.end(), values, values + count);
    }

    return response;
}

std::vector<float> loadMatImpulseFromMemory (const juce::MemoryBlock& data)
{
    if (data.isEmpty())
        return {};

    // The library reads files only.
    const juce::TemporaryFile temporary;

    if (! temporary.getFile().replaceWithData (data.getData(), data.getSize()))
        return {};

    // The temporary file is deleted when this function returns, after the response has been read
    // into memory.
    return loadMatImpulseFromFile (temporary.getFile());
}

HRTFFilterPair makeHeadsetEqPair (const juce::MemoryBlock& leftFile, const juce::MemoryBlock& rightFile)
{
    if (leftFile.isEmpty() || rightFile.isEmpty())
        return {};

    const auto left = loadMatImpulseFromMemory (leftFile);
    const auto right = loadMatImpulseFromMemory (rightFile);

    if (left.empty() || right.empty())
        return {};

    // The left response sets the length; a shorter right one is padded with silence.
    const auto length = (int) left.size();
    HRTFFilterPair pair (2, length);
    pair.clear();
    pair.copyFrom (0, 0, left.data(), length);
    pair.copyFrom (1, 0, right.data(), std::min (length, (int) right.size()));
    return pair;
}

bool loadHeadphoneEqPair (HeadphoneEqStage& stage, double sampleRate, const HRTFFilterPair& correction)
{
    const auto rate = (int) sampleRate;
    // The gain is set before any check, so it follows the rate even when this returns false and
    // the earlier correction stays in use.
    stage.setGain (getRateCompensationGain (rate));

    if (correction.getNumChannels() < 2 || correction.getNumSamples() == 0)
        return false;

    auto pair = correction;

    // Corrections are designed at 44100 Hz; the gain makes up for the longer response.
    if (rate > 0 && rate % 48000 == 0)
    {
        // The response must keep its duration: 441 samples at 44100 Hz last 10 ms, which takes 480
        // samples at 48000 Hz. At a rate of 44100 this branch is skipped and the pair is loaded as
        // it is.
        const auto length = Resampler::getResampledLength (pair.getNumSamples(), 44100.0, 48000.0);
        const auto converted = Resampler::resample ({ correction.getReadPointer (0), correction.getReadPointer (1) },
                                                    correction.getNumSamples(), 44100.0, 48000.0, length);

        if (converted.size() != 2)
            return false;

        pair.setSize (2, length);

        for (int ear = 0; ear < 2; ++ear)
            pair.copyFrom (ear, 0, converted[(size_t) ear].data(), length);
    }

    stage.load (pair);
    return true;
}

bool loadHeadphoneEq (HeadphoneEqStage& stage, int blockSize, double sampleRate, const juce::String& headsetUid,
                      int profileIndex)
{
    juce::ignoreUnused (blockSize);

    if (! stage.isPrepared())
        stage.prepare();

    HRTFFilterPair correction;

    // A profile index of 1 or more takes precedence, and the uid is not tried if that profile has
    // no correction. With neither, the pair stays empty and only the gain is set.
    if (profileIndex >= 1)
        correction = loadHeadsetEqByIndex (profileIndex);
    else if (headsetUid.isNotEmpty())
        correction = loadHeadsetEqByName (headsetUid);

    return loadHeadphoneEqPair (stage, sampleRate, correction);
}

} // namespace ambiro
