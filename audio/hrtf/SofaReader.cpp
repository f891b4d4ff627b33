#include "audio/hrtf/SofaReader.h"

#include "audio/hrtf/Resampler.h"

#include <mysofa.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ambiro
{
namespace
{
// Bounds on what a file may ask us to allocate.
constexpr unsigned maxResponseLength = 16384;
constexpr unsigned maxMeasurements = 100000;
constexpr uint64_t maxValuesPerSet = uint64_t { 1 } << 24;
constexpr unsigned maxDistanceSets = 64;
constexpr size_t maxLevelCount = 64;
constexpr int64_t maxFileBytes = int64_t { 512 } << 20;

struct LookupDeleter
{
    void operator() (MYSOFA_LOOKUP* lookup) const noexcept { mysofa_lookup_free (lookup); }
};

const char* findAttribute (const MYSOFA_ATTRIBUTE* attribute, const char* name) noexcept
{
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

        while (start > 0 && std::isdigit ((unsigned char) name[start - 1]))
            --start;

        if (start < length && length - start <= 9)
            return (unsigned) std::strtoul (name + start, nullptr, 10);
    }

    return array->elements;
}

bool allFinite (const MYSOFA_ARRAY& array) noexcept
{
    for (unsigned i = 0; i < array.elements; ++i)
        if (! std::isfinite (array.values[i]))
            return false;

    return true;
}

void fillMissing (MYSOFA_ATTRIBUTE* attribute, const char* name, const char* value) noexcept
{
    if (value == nullptr)
        return;

    for (; attribute != nullptr; attribute = attribute->next)
    {
        if (attribute->name == nullptr || std::strcmp (attribute->name, name) != 0)
            continue;

        if (attribute->value != nullptr && attribute->value[0] != 0)
            continue;

        // The library frees attribute values with free().
        if (auto* copy = static_cast<char*> (std::malloc (std::strlen (value) + 1)))
        {
            std::strcpy (copy, value);
            std::free (attribute->value);
            attribute->value = copy;
        }
    }
}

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
    const auto perDistance = (uint64_t) hrtf.R * hrtf.M;
    const auto samples = samplesDim != 0
                             ? (uint64_t) samplesDim
                             : (perDistance * numDistances == 0 ? 0 : data->elements / (perDistance * numDistances));

    if (numDistances == 0 || numDistances > maxDistanceSets || list->elements != numDistances || samples == 0
        || samples > maxResponseLength || samples * perDistance > maxValuesPerSet
        || samples * perDistance * numDistances != data->elements || ! allFinite (*data))
        return;

    const auto valuesPerDistance = (size_t) (samples * perDistance);
    set.distances.assign (list->values, list->values + list->elements);
    set.perDistance.resize (numDistances);

    for (unsigned d = 0; d < numDistances; ++d)
        splitAndResampleIRs (data->values + d * valuesPerDistance, (int) samples, (int) hrtf.M, fileRate,
                             set.perDistance[d]);

    if (! set.isPresent())
        set = {};
}

bool readLevelLengths (const SofaHrtfRecord& record, std::vector<float>& lengths)
{
    const auto* table = record.findVariable ("Data.IRlengths");

    if (table == nullptr || table->elements == 0 || table->values == nullptr)
        return true;

    if (table->elements > maxLevelCount)
        return false;

    for (unsigned i = 0; i < table->elements; ++i)
        if (! std::isfinite (table->values[i]) || table->values[i] < 1.0f)
            return false;

    lengths.assign (table->values, table->values + table->elements);
    return true;
}

juce::String checkStandardContent (const MYSOFA_HRTF& hrtf)
{
    if (hrtf.R != 2)
        return "the file has " + juce::String (hrtf.R) + " receivers, not 2";

    if (hrtf.N == 0 || hrtf.N > maxResponseLength)
        return "unusable response length " + juce::String (hrtf.N);

    if (hrtf.M == 0 || hrtf.M > maxMeasurements || (uint64_t) hrtf.N * hrtf.R * hrtf.M > maxValuesPerSet)
        return "unusable number of measurements " + juce::String (hrtf.M);

    if (hrtf.DataIR.values == nullptr || (uint64_t) hrtf.DataIR.elements != (uint64_t) hrtf.N * hrtf.R * hrtf.M)
        return "Data.IR does not hold N x R x M values";

    if (! allFinite (hrtf.DataIR))
        return "Data.IR holds values that are not finite";

    if (hrtf.DataSamplingRate.values == nullptr || hrtf.DataSamplingRate.elements == 0)
        return "Data.SamplingRate is missing";

    const auto rate = hrtf.DataSamplingRate.values[0];

    if (! std::isfinite (rate) || rate < 8000.0f || rate > 384000.0f)
        return "unusable sampling rate " + juce::String (rate);

    if (hrtf.SourcePosition.values == nullptr || (uint64_t) hrtf.SourcePosition.elements != (uint64_t) hrtf.C * hrtf.M
        || ! allFinite (hrtf.SourcePosition))
        return "SourcePosition does not hold M positions";

    return {};
}
} // namespace

//==============================================================================
SofaHrtfRecord::SofaHrtfRecord (MYSOFA_HRTF* loaded) noexcept : hrtf (loaded)
{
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
    for (auto* variable = hrtf->variables; variable != nullptr; variable = variable->next)
        if (variable->name != nullptr && std::strcmp (variable->name, name) == 0)
            return variable->value;

    return nullptr;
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
        mysofa_free (loaded);
        errorCode = MYSOFA_INVALID_DIMENSIONS;
        return {};
    }

    return std::make_unique<SofaHrtfRecord> (loaded);
}

void patchSofaAttributes (SofaHrtfRecord& record)
{
    struct Row
    {
        MYSOFA_ARRAY* array;
        const char* units;
        const char* type;
        const char* dimensionList;
    };

    auto& hrtf = record.get();
    const Row rows[] = {
        { &hrtf.ListenerView, "metre", "cartesian", "I,C" },
        { &hrtf.ListenerUp, nullptr, nullptr, "I,C" },
        { &hrtf.ListenerPosition, "metre", "cartesian", "I,C" },
        { &hrtf.EmitterPosition, "metre", "cartesian", "E,C,I" },
        { &hrtf.ReceiverPosition, "metre", "cartesian", "R,C,I" },
        { &hrtf.SourcePosition, "degree, degree, metre", "spherical", "M,C" },
    };

    for (const auto& row : rows)
    {
        fillMissing (row.array->attributes, "Units", row.units);
        fillMissing (row.array->attributes, "Type", row.type);
        fillMissing (row.array->attributes, "DIMENSION_LIST", row.dimensionList);
    }
}

void splitAndResampleIRs (const float* interleaved, int samplesPerResponse, int numMeasurements, double fileRate,
                          HrtfRateCopies& destination)
{
    auto& stored = destination.stored;
    std::vector<const float*> starts;
    starts.reserve ((size_t) numMeasurements * 2);

    for (int m = 0; m < numMeasurements; ++m)
    {
        const auto* left = interleaved + (size_t) m * 2 * (size_t) samplesPerResponse;
        const auto* right = left + samplesPerResponse;
        stored.left.emplace_back (left, left + samplesPerResponse);
        stored.right.emplace_back (right, right + samplesPerResponse);
        starts.push_back (left);
        starts.push_back (right);
    }

    const auto appendCopies = [&] (double rate, HrtfResponses& copies)
    {
        if (std::abs (fileRate - rate) < 0.5)
            return;

        const auto length = Resampler::getResampledLength (samplesPerResponse, fileRate, rate);
        auto converted = Resampler::resample (starts, samplesPerResponse, fileRate, rate, length);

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
    reason = checkStandardContent (hrtf);

    if (reason.isNotEmpty())
        return {};

    auto set = std::make_unique<HrtfSet>();

    if (! readLevelLengths (record, set->levelLengths))
    {
        reason = "Data.IRlengths holds unusable lengths";
        return {};
    }

    patchSofaAttributes (record);
    mysofa_tocartesian (&hrtf);

    const std::unique_ptr<MYSOFA_LOOKUP, LookupDeleter> lookup { mysofa_lookup_init (&hrtf) };

    if (lookup == nullptr)
    {
        reason = "no nearest-measurement lookup could be built over the source positions";
        return {};
    }

    for (const auto& direction : directions)
    {
        float point[3] = { direction.azimuth, direction.elevation, direction.distance };
        mysofa_s2c (point);
        const auto index = mysofa_lookup (lookup.get(), point);

        if (index < 0 || index >= (int) hrtf.M)
        {
            reason = "no measurement found for the direction at " + juce::String (direction.azimuth) + " degrees";
            return {};
        }

        set->directionMeasurements.push_back (index);
    }

    set->fileRate = hrtf.DataSamplingRate.values[0];
    set->numSamples = (int) hrtf.N;
    set->numReceivers = (int) hrtf.R;
    set->numMeasurements = (int) hrtf.M;

    splitAndResampleIRs (hrtf.DataIR.values, (int) hrtf.N, (int) hrtf.M, set->fileRate, set->main);

    if (! set->hasUsableMainSet())
    {
        reason = "the main filter set could not be split";
        return {};
    }

    buildDistanceSet (record, { "Data.NFlist", "Data.NFIR" }, record.N_NFIR, record.M_NF, set->fileRate,
                      set->nearField);
    buildDistanceSet (record, { "Data.CFlist", "Data.CFIR" }, record.N_CFIR, record.M_CF, set->fileRate, set->extra);
    return set;
}

std::unique_ptr<HrtfSet> loadHrtfSetFromFile (const juce::File& file, const std::vector<SpeakerPosition>& directions,
                                              juce::String& reason)
{
    if (! file.existsAsFile())
    {
        reason = "no such file";
        return {};
    }

    if (file.getSize() > maxFileBytes)
    {
        reason = "the file is too large";
        return {};
    }

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
    {
        reason = "the file cannot be read";
        return {};
    }

    int errorCode = 0;
    const auto record = readSofaHrtf (data, errorCode);

    if (record == nullptr)
    {
        reason = "not a readable SOFA file (code " + juce::String (errorCode) + ")";
        return {};
    }

    return buildHrtfSet (*record, directions, reason);
}

} // namespace ambiro
