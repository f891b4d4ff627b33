/*
 * Turns the bytes of a SOFA file into an HrtfSet: responses split by ear, at the file's rate and
 * at 44.1 and 48 kHz, with delays and optional sets per distance. loadCheckedHrtfSet() first has
 * the bytes opened by SofaChecker; loadHrtfSetFromFile() goes without that step. Both parse with
 * libmysofa into a SofaHrtfRecord, which owns the library's object, and buildHrtfSet() checks it
 * before copying samples out. A problem in the main data ends the load with a reason, while a
 * near-field or extra set that does not fit is left out.
 */
#include "audio/hrtf/SofaReader.h"

#include "audio/hrtf/Resampler.h"
#include "audio/hrtf/SofaChecker.h"

#include <mysofa.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ambiro
{
namespace
{
const char* findAttribute (const MYSOFA_ATTRIBUTE* attribute, const char* name) noexcept
{
    // The first match wins. Its value may itself be null, which callers cannot tell from a missing
    // attribute.
    for (; attribute != nullptr; attribute = attribute->next)
        if (attribute->name != nullptr && std::strcmp (attribute->name, name) == 0)
            return attribute->value;

    return nullptr;
}

/** A dimension stored as a variable: netCDF writes its size at the end
        of the "NAME" attribute; without one, the size is its element count.
    */
unsigned readDimensionVariable (const MYSOFA_ARRAY* array) noexcept
{
    if (array == nullptr)
        return 0;

    if (const auto* name = findAttribute (array->attributes, "NAME"))
    {
        const auto length = std::strlen (name);
        auto start = length;

        // Walks back over the trailing digits: a name ending in " 256" leaves start at the 2 and
        // yields 256.
        while (start > 0 && std::isdigit ((unsigned char) name[start - 1]))
            --start;

        // Nine digits always fit in an unsigned; a longer run, or none, falls through to the
        // element count.
        if (start < length && length - start <= 9)
            return (unsigned) std::strtoul (name + start, nullptr, 10);
    }

    return array->elements;
}

// The variable names of one set, the list of distances first and the responses second; the callers
// fill it by position.
struct AdditionalSetNames
{
    const char* list;
    const char* data;
};

/** Builds a near-field or extra set; leaves it empty (absent) when any
        count does not fit.
    */
void buildDistanceSet (const SofaHrtfRecord& record, AdditionalSetNames names, unsigned samplesDim,
                       unsigned distancesDim, double fileRate, HrtfDistanceSet& set)
{
    const auto& hrtf = record.get();
    const auto* list = record.findVariable (names.list);
    const auto* data = record.findVariable (names.data);

    if (list == nullptr || data == nullptr || list->elements == 0 || data->elements == 0 || list->values == nullptr
        || data->values == nullptr)
        return;

    // A file that omits the dimensions still describes the set through
    // its distance list and its element count.
    const auto numDistances = distancesDim != 0 ? distancesDim : list->elements;
    // Widened to 64 bits before multiplying, as R times M could overflow 32 bits.
    const auto perDistance = (uint64_t) hrtf.R * hrtf.M;
    // With R = 2, M = 1000, 3 distances and 1536000 values, a missing dimension works out as
    // 1536000 / 6000 = 256 samples. The test for zero avoids a division by zero.
    const auto samples = samplesDim != 0
                             ? (uint64_t) samplesDim
                             : (perDistance * numDistances == 0 ? 0 : data->elements / (perDistance * numDistances));

    // The exact product at the end also catches a rounded-down division: 1536100 values would give
    // 256 samples too, but 256 * 6000 is 1536000, so the set is dropped. The bounds are tested
    // first, which keeps oversized counts out of the later steps.
    if (numDistances == 0 || numDistances > SofaLimits::maxDistanceSets || list->elements != numDistances
        || samples == 0 || samples > SofaLimits::maxResponseLength
        || samples * perDistance > SofaLimits::maxValuesPerSet || samples * perDistance * numDistances != data->elements
        || ! isAllFinite (*data))
        return;

    const auto valuesPerDistance = (size_t) (samples * perDistance);
    set.distances.assign (list->values, list->values + list->elements);
    set.perDistance.resize (numDistances);

    // Distance is the outermost dimension, so each one is a block laid out like the main set. The
    // split takes two responses per measurement, which relies on R being 2.
    for (unsigned d = 0; d < numDistances; ++d)
        splitAndResampleIRs (data->values + d * valuesPerDistance, (int) samples, (int) hrtf.M, fileRate,
                             set.perDistance[d]);

    // Drops a partly filled set, so that callers see either a whole one or none.
    if (! set.isPresent())
        set = {};
}

/** Delays per measurement and ear, or none when every delay is zero. */
std::vector<float> readDelays (const MYSOFA_HRTF& hrtf)
{
    // Ordered by measurement, then ear: measurement 3 has its delays at 6 and 7.
    std::vector<float> delays ((size_t) hrtf.M * 2);
    auto any = false;

    for (unsigned m = 0; m < hrtf.M; ++m)
        for (unsigned ear = 0; ear < 2; ++ear)
            any |= (delays[(size_t) m * 2 + ear] = getSofaDelay (hrtf, m, ear)) != 0.0f;

    return any ? delays : std::vector<float> {};
}
} // namespace

//==============================================================================
SofaHrtfRecord::SofaHrtfRecord (MYSOFA_HRTF* loaded) noexcept : hrtf (loaded)
{
    // The record takes ownership of the object, which must not be null: the lookups below
    // dereference it. A variable that is not found gives 0, which buildDistanceSet() takes as a
    // dimension to derive from the data.
    jassert (hrtf != nullptr);

    N_NFIR = readDimensionVariable (findVariable ("N_NFIR"));
    M_NF = readDimensionVariable (findVariable ("M_NF"));
    N_CFIR = readDimensionVariable (findVariable ("N_CFIR"));
    M_CF = readDimensionVariable (findVariable ("M_CF"));
}

SofaHrtfRecord::~SofaHrtfRecord()
{
    mysofa_free (hrtf);
}

const MYSOFA_ARRAY* SofaHrtfRecord::findVariable (const char* name) const noexcept
{
    return findSofaVariable (*hrtf, name);
}

//==============================================================================
std::unique_ptr<SofaHrtfRecord> readSofaHrtf (const juce::MemoryBlock& fileData, int& errorCode)
{
    errorCode = MYSOFA_OK;

    if (fileData.isEmpty())
    {
        errorCode = MYSOFA_READ_ERROR;
        return {};
    }

    // The library reports some failures through errno alone.
    errno = 0;
    auto* loaded = mysofa_load_data (static_cast<const char*> (fileData.getData()), fileData.getSize(), &errorCode);

    if (loaded == nullptr)
        return {};

    // Dimensions the library read: the loader already insists on all six, I = 1 and C = 3.
    if (loaded->I != 1 || loaded->C != 3)
    {
        // No record owns the object yet, so it has to be freed by hand here.
        mysofa_free (loaded);
        errorCode = MYSOFA_INVALID_DIMENSIONS;
        return {};
    }

    return std::make_unique<SofaHrtfRecord> (loaded);
}

void patchSofaAttributes (SofaHrtfRecord& record)
{
    patchPositionAttributes (record.get());
}

void splitAndResampleIRs (const float* interleaved, int samplesPerResponse, int numMeasurements, double fileRate,
                          HrtfRateCopies& destination)
{
    // Responses are appended, so the destination has to come in empty. The input alternates left
    // and right per measurement: with 256 samples, measurement 3 has its left response at 1536 and
    // its right one at 1792.
    auto& stored = destination.stored;
    std::vector<const float*> starts;
    starts.reserve ((size_t) numMeasurements * 2);

    for (int m = 0; m < numMeasurements; ++m)
    {
        const auto* left = interleaved + (size_t) m * 2 * (size_t) samplesPerResponse;
        const auto* right = left + samplesPerResponse;
        stored.left.emplace_back (left, left + samplesPerResponse);
        stored.right.emplace_back (right, right + samplesPerResponse);
        // These point into the caller's data, not into the copies, and alternate left and right;
        // the even and odd indices further down depend on that order.
        starts.push_back (left);
        starts.push_back (right);
    }

    const auto appendCopies = [&] (double rate, HrtfResponses& copies)
    {
        // A file already at this rate gets no second copy: the list for the rate stays empty and
        // the responses are in stored.
        if (std::abs (fileRate - rate) < 0.5)
            return;

        // 256 samples at 44100 Hz become 278 at 48000 Hz (278.6 rounded down), with a gain of
        // 0.91875.
        const auto length = Resampler::getResampledLength (samplesPerResponse, fileRate, rate);
        auto converted = Resampler::resample (starts, samplesPerResponse, fileRate, rate, length);

        // The resampler returns an empty result on failure; the copies for this rate then stay
        // empty and the load goes on.
        if (converted.size() != starts.size())
            return;

        // At a higher rate an impulse response spreads over more samples: the
        // rate ratio keeps its summed gain where it was.
        const auto gain = (float) (fileRate / rate);

        for (size_t i = 0; i < converted.size(); ++i)
        {
            juce::FloatVectorOperations::multiply (converted[i].data(), gain, (int) converted[i].size());
            (i % 2 == 0 ? copies.left : copies.right).push_back (std::move (converted[i]));
        }
    };

    appendCopies (44100.0, destination.at44100);
    appendCopies (48000.0, destination.at48000);
}

std::unique_ptr<HrtfSet> buildHrtfSet (SofaHrtfRecord& record, const std::vector<SpeakerPosition>& directions,
                                       juce::String& reason)
{
    auto& hrtf = record.get();
    // Has to come first, as the code below reads the sampling rate and the responses without
    // further checks.
    reason = checkSofaContent (hrtf);

    if (reason.isEmpty())
        reason = checkLevelLengths (hrtf);

    if (reason.isNotEmpty())
        return {};

    auto set = std::make_unique<HrtfSet>();

    if (const auto* table = record.findVariable ("Data.IRlengths"); table != nullptr && table->elements > 0)
        set->levelLengths.assign (table->values, table->values + table->elements);

    // Done before the search for the nearest measurements, which thus works on the patched record.
    patchSofaAttributes (record);
    reason = findNearestMeasurements (hrtf, directions, set->directionMeasurements);

    if (reason.isNotEmpty())
        return {};

    set->fileRate = hrtf.DataSamplingRate.values[0];
    set->numSamples = (int) hrtf.N;
    set->numReceivers = (int) hrtf.R;
    set->numMeasurements = (int) hrtf.M;
    set->delays = readDelays (hrtf);

    splitAndResampleIRs (hrtf.DataIR.values, (int) hrtf.N, (int) hrtf.M, set->fileRate, set->main);

    if (! set->hasUsableMainSet())
    {
        reason = "the main filter set could not be split";
        return {};
    }

    // Neither call reports a failure: a file without these variables, or with counts that do not
    // fit, still loads with its main set.
    buildDistanceSet (record, { "Data.NFlist", "Data.NFIR" }, record.N_NFIR, record.M_NF, set->fileRate,
                      set->nearField);
    buildDistanceSet (record, { "Data.CFlist", "Data.CFIR" }, record.N_CFIR, record.M_CF, set->fileRate, set->extra);
    return set;
}

namespace
{
/** The whole file, or why it cannot be had; tooLarge marks a file too large to be an HRTF set. */
bool readFileBytes (const juce::File& file, juce::MemoryBlock& data, juce::String& reason, bool& tooLarge)
{
    tooLarge = false;

    if (! file.existsAsFile())
    {
        reason = "no such file";
        return false;
    }

    // Tested before loading, so an oversized file never gets read into memory.
    if (file.getSize() > SofaLimits::maxFileBytes)
    {
        reason = "the file is too large";
        tooLarge = true;
        return false;
    }

    if (! file.loadFileAsData (data))
    {
        reason = "the file cannot be read";
        return false;
    }

    return true;
}

std::unique_ptr<HrtfSet> buildHrtfSetFromBytes (const juce::MemoryBlock& data,
                                                const std::vector<SpeakerPosition>& directions, juce::String& reason)
{
    int errorCode = 0;
    const auto record = readSofaHrtf (data, errorCode);

    if (record == nullptr)
    {
        reason = "not a readable SOFA file (code " + juce::String (errorCode) + ")";
        return {};
    }

    // The record is freed on return; the samples in the set are copies and outlive it.
    return buildHrtfSet (*record, directions, reason);
}
} // namespace

std::unique_ptr<HrtfSet> loadHrtfSetFromFile (const juce::File& file, const std::vector<SpeakerPosition>& directions,
                                              juce::String& reason)
{
    juce::MemoryBlock data;
    bool tooLarge = false;

    // Only the reason reaches the caller here; whether the file was too large is dropped.
    if (! readFileBytes (file, data, reason, tooLarge))
        return {};

    return buildHrtfSetFromBytes (data, directions, reason);
}

SofaLoadResult loadCheckedHrtfSet (const juce::File& file, const std::vector<SpeakerPosition>& directions)
{
    SofaLoadResult result;
    juce::MemoryBlock data;

    // The tooLarge flag goes straight into malformed: an oversized file counts as malformed, a
    // missing or unreadable one does not.
    if (! readFileBytes (file, data, result.reason, result.malformed))
        return result;

    // The block that is checked is also the one parsed below, so a change to the file on disk in
    // between has no effect.
    const auto check = SofaChecker::check (data);

    // An unavailable checker stops the load as well, but with malformed left false, so callers can
    // tell a bad file from a check that could not run.
    if (check.verdict != SofaChecker::Verdict::usable)
    {
        result.reason = check.detail;
        result.malformed = check.verdict == SofaChecker::Verdict::malformed;
        return result;
    }

    // The checker opened these very bytes: the library is safe on them here.
    result.set = buildHrtfSetFromBytes (data, directions, result.reason);
    // Once the checker has passed the data, a failure to build the set is put down to the file.
    result.malformed = result.set == nullptr;
    return result;
}

} // namespace ambiro
