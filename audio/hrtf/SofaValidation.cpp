/*
 * Decides whether the bytes of a SOFA file can be used and answers in text: an empty string means
 * usable, anything else is the reason for refusal. checkSofaData() runs the whole chain of load,
 * content check, level check, attribute patch and lookup, and stops at the first reason it gets.
 * The order matters, because the later steps index arrays by dimensions that checkSofaContent()
 * has matched against the element counts. The lookup step converts the record's positions in
 * place, so the checks see them as loaded.
 */
#include "audio/hrtf/SofaValidation.h"

#include <mysofa.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ambiro
{
namespace
{
struct LookupDeleter
{
    void operator() (MYSOFA_LOOKUP* lookup) const noexcept { mysofa_lookup_free (lookup); }
};

// Releases the record through the library on each way out of checkSofaData(), refusals included.
struct HrtfDeleter
{
    void operator() (MYSOFA_HRTF* hrtf) const noexcept { mysofa_free (hrtf); }
};

std::string number (double value)
{
    auto text = std::to_string (value);
    // The decimal point stops the search, so the zeros of a whole number survive: 100.000000 is
    // cut to "100." and then to "100", not to "1".
    text.erase (text.find_last_not_of ('0') + 1);

    if (! text.empty() && text.back() == '.')
        text.pop_back();

    return text;
}

// Walks the attribute list and gives each attribute of this name the value if its own is null or
// empty. It adds no attribute that the list lacks.
void fillMissing (MYSOFA_ATTRIBUTE* attribute, const char* name, const char* value) noexcept
{
    // A null value marks a table entry for which nothing is to be filled in.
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
            // The old value goes only after the copy exists, so a failed allocation leaves the
            // attribute as it was.
            std::free (attribute->value);
            attribute->value = copy;
        }
    }
}

// Needs a rate that is already known to be finite and positive, since the length estimate divides
// by it.
std::string checkDelays (const MYSOFA_HRTF& hrtf, double rate)
{
    const auto& delay = hrtf.DataDelay;

    // The standard makes Data.Delay mandatory; a file without it has no delays.
    if (delay.elements == 0)
        return {};

    // Two layouts pass: one delay per ear shared by all measurements, or one per measurement and
    // ear. The product is taken in 64 bits so that it cannot wrap.
    if (delay.values == nullptr
        || (delay.elements != hrtf.R && (uint64_t) delay.elements != (uint64_t) hrtf.M * hrtf.R))
        return "Data.Delay holds neither R nor M x R values";

    float longest = 0.0f;

    for (unsigned i = 0; i < delay.elements; ++i)
    {
        const auto value = delay.values[i];

        // The finite test is needed beside the range: a NaN would fail both comparisons and pass
        // as a valid delay.
        if (! std::isfinite (value) || value < 0.0f || value > rate * SofaLimits::maxDelaySeconds)
            return "Data.Delay holds an absurd delay of " + number (value) + " samples";

        longest = std::max (longest, value);
    }

    // The longest delayed response, at the highest rate it is handed out at:
    // resampled delays have fractions, whose filter (and the bulk delay that
    // keeps it causal) adds twice its half length.
    const auto filterTaps = longest > 0.0f ? 2 * SofaLimits::fractionalDelayHalfLength : 0;
    // With N = 256 and a longest delay of 10.5 samples this is 256 + 11 + 32 = 299; from 44100 Hz
    // the next line stretches it to about 325.4.
    const auto delayedLength = (double) hrtf.N + std::ceil (longest) + filterTaps;
    // A file above 48 kHz gives a ratio below 1, which is raised to 1 so that the length at the
    // file's own rate still counts.
    const auto atHighestRate = delayedLength * std::max (1.0, SofaLimits::highestFilterRate / rate);

    if (atHighestRate > SofaLimits::maxRenderedFilterLength)
        return "the responses with their Data.Delay are too long to render";

    return {};
}
} // namespace

// Does not test values for null, so callers check the pointer first; an array without elements
// passes.
bool isAllFinite (const MYSOFA_ARRAY& array) noexcept
{
    for (unsigned i = 0; i < array.elements; ++i)
        if (! std::isfinite (array.values[i]))
            return false;

    return true;
}

// Azimuths grow counter-clockwise, so the right-hand speakers lie above 180: 330 is 30 degrees to
// the right of the front.
std::vector<SpeakerPosition> getStandardSpeakerDirections()
{
    return { { 30.0f, 0.0f, 1.0f },  { 330.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 1.0f },  { 90.0f, 0.0f, 1.0f },
             { 270.0f, 0.0f, 1.0f }, { 150.0f, 0.0f, 1.0f }, { 210.0f, 0.0f, 1.0f } };
}

// The first exact match ends the walk, and the array returned still belongs to the record.
const MYSOFA_ARRAY* findSofaVariable (const MYSOFA_HRTF& hrtf, const char* name) noexcept
{
    for (auto* variable = hrtf.variables; variable != nullptr; variable = variable->next)
        if (variable->name != nullptr && std::strcmp (variable->name, name) == 0)
            return variable->value;

    return nullptr;
}

std::string checkSofaContent (const MYSOFA_HRTF& hrtf)
{
    using namespace SofaLimits;

    if (hrtf.I != 1 || hrtf.C != 3)
        return "the dimensions I and C are not 1 and 3";

    if (hrtf.R != 2)
        return "the file has " + std::to_string (hrtf.R) + " receivers, not 2";

    if (hrtf.N == 0 || hrtf.N > maxResponseLength)
        return "unusable response length " + std::to_string (hrtf.N);

    // The product is bounded as well as each factor: with N at 16384 and two receivers, 2^24
    // values leave room for 512 measurements.
    if (hrtf.M == 0 || hrtf.M > maxMeasurements || (uint64_t) hrtf.N * hrtf.R * hrtf.M > maxValuesPerSet)
        return "unusable number of measurements " + std::to_string (hrtf.M);

    // An exact match lets later code index responses by N, R and M without running past the array.
    if (hrtf.DataIR.values == nullptr || (uint64_t) hrtf.DataIR.elements != (uint64_t) hrtf.N * hrtf.R * hrtf.M)
        return "Data.IR does not hold N x R x M values";

    if (! isAllFinite (hrtf.DataIR))
        return "Data.IR holds values that are not finite";

    if (hrtf.DataSamplingRate.values == nullptr || hrtf.DataSamplingRate.elements == 0)
        return "Data.SamplingRate is missing";

    // Only the first rate is read, and it stands for all measurements.
    const auto rate = hrtf.DataSamplingRate.values[0];

    if (! std::isfinite (rate) || rate < 8000.0f || rate > 384000.0f)
        return "unusable sampling rate " + number (rate);

    // The pointer and the count are tested before isAllFinite() reads the values.
    if (hrtf.SourcePosition.values == nullptr || (uint64_t) hrtf.SourcePosition.elements != (uint64_t) hrtf.C * hrtf.M
        || ! isAllFinite (hrtf.SourcePosition))
        return "SourcePosition does not hold M positions";

    return checkDelays (hrtf, rate);
}

std::string checkLevelLengths (const MYSOFA_HRTF& hrtf)
{
    const auto* table = findSofaVariable (hrtf, "Data.IRlengths");

    // The table is optional, so an absent or empty one is no reason to refuse the file.
    if (table == nullptr || table->elements == 0 || table->values == nullptr)
        return {};

    if (table->elements > SofaLimits::maxLevelCount)
        return "Data.IRlengths holds too many levels";

    for (unsigned i = 0; i < table->elements; ++i)
        if (! std::isfinite (table->values[i]) || table->values[i] < 1.0f)
            return "Data.IRlengths holds unusable lengths";

    return {};
}

// Handles both layouts that checkDelays() accepts. With two receivers, measurement 5 and ear 1
// read index 5 * 2 + 1 = 11 of the full table, or index 1 of the shared one.
float getSofaDelay (const MYSOFA_HRTF& hrtf, unsigned measurement, unsigned ear) noexcept
{
    const auto& delay = hrtf.DataDelay;

    if (delay.values == nullptr || ear >= hrtf.R)
        return 0.0f;

    if (delay.elements == hrtf.R)
        return delay.values[ear];

    const auto index = (uint64_t) measurement * hrtf.R + ear;
    return index < delay.elements ? delay.values[index] : 0.0f;
}

// Has to run before findNearestMeasurements(), because the library's conversion to cartesian goes
// by the Type attribute.
void patchPositionAttributes (MYSOFA_HRTF& hrtf)
{
    struct Row
    {
        MYSOFA_ARRAY* array;
        const char* units;
        const char* type;
        const char* dimensionList;
    };

    // ListenerUp has null units and type, so only its dimension list is ever filled in.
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

// On success measurements holds one index per direction in the same order, and an index may repeat
// when directions share a nearest measurement. After a failure it may be partly filled, so use it
// only when the returned text is empty.
std::string findNearestMeasurements (MYSOFA_HRTF& hrtf, const std::vector<SpeakerPosition>& directions,
                                     std::vector<int>& measurements)
{
    measurements.clear();
    // Changes the record itself. The lookup compares cartesian points, so the source positions and
    // each query must both be converted.
    mysofa_tocartesian (&hrtf);

    const std::unique_ptr<MYSOFA_LOOKUP, LookupDeleter> lookup { mysofa_lookup_init (&hrtf) };

    if (lookup == nullptr)
        return "no nearest-measurement lookup could be built over the source positions";

    for (const auto& direction : directions)
    {
        float point[3] = { direction.azimuth, direction.elevation, direction.distance };
        // Converts in place from degrees and metres: { 90, 0, 1 } becomes about { 0, 1, 0 }, which
        // is directly left.
        mysofa_s2c (point);
        const auto index = mysofa_lookup (lookup.get(), point);

        // Callers use the result as a measurement number, so it must lie within 0 to M - 1.
        if (index < 0 || index >= (int) hrtf.M)
            return "no measurement found for the direction at " + number (direction.azimuth) + " degrees";

        measurements.push_back (index);
    }

    return {};
}

std::string checkSofaData (const char* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return "the file is empty";

    if ((int64_t) numBytes > SofaLimits::maxFileBytes)
        return "the file is too large";

    // The code only enriches the message; the null test on the record decides.
    int errorCode = MYSOFA_OK;
    const std::unique_ptr<MYSOFA_HRTF, HrtfDeleter> hrtf { mysofa_load_data (data, numBytes, &errorCode) };

    if (hrtf == nullptr)
        return "not a readable SOFA file (code " + std::to_string (errorCode) + ")";

    auto reason = checkSofaContent (*hrtf);

    if (reason.empty())
        reason = checkLevelLengths (*hrtf);

    if (! reason.empty())
        return reason;

    patchPositionAttributes (*hrtf);
    // The indices are dropped here, since only the success of the lookup counts.
    std::vector<int> measurements;
    return findNearestMeasurements (*hrtf, getStandardSpeakerDirections(), measurements);
}

} // namespace ambiro
