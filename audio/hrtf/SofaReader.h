#pragma once

#include "audio/hrtf/HrtfSet.h"
#include "audio/hrtf/SofaValidation.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

struct MYSOFA_HRTF;
struct MYSOFA_ARRAY;

namespace ambiro
{

/** A SOFA file as the library reads it, with the four dimensions of the
    additional filter sets, which the library hands over as variables.
*/
class SofaHrtfRecord
{
public:
    explicit SofaHrtfRecord (MYSOFA_HRTF* loaded) noexcept;
    ~SofaHrtfRecord();

    SofaHrtfRecord (const SofaHrtfRecord&) = delete;
    SofaHrtfRecord& operator= (const SofaHrtfRecord&) = delete;

    MYSOFA_HRTF& get() const noexcept { return *hrtf; }

    /** A variable outside the standard ones, or nullptr. */
    const MYSOFA_ARRAY* findVariable (const char* name) const noexcept;

    // 0 when the file has no such dimension.
    unsigned N_CFIR = 0, M_CF = 0, N_NFIR = 0, M_NF = 0;

private:
    MYSOFA_HRTF* hrtf;
};

/** Loads a SOFA file held in memory. Returns nullptr when the library
    rejects it; errorCode then holds the library's code (informative only:
    the library may return a record and a non-zero code, or the reverse, so
    a load is judged by the record and by validating it).
*/
std::unique_ptr<SofaHrtfRecord> readSofaHrtf (const juce::MemoryBlock& fileData, int& errorCode);

/** Fills position-variable attributes that are present without a value
    ("Units", "Type", "DIMENSION_LIST") with their standard values.
*/
void patchSofaAttributes (SofaHrtfRecord& record);

/** Splits numMeasurements consecutive (left, right) responses of
    samplesPerResponse values each, appends them to the stored lists and
    appends their copies resampled from fileRate to 44100 and 48000 Hz
    (scaled by the rate ratio, so that a response keeps its summed gain).
*/
void splitAndResampleIRs (const float* interleaved, int samplesPerResponse, int numMeasurements, double fileRate,
                          HrtfRateCopies& destination);

/** Builds a complete HRTF set from a loaded record: checks every dimension
    and count, converts positions, finds the nearest measurement for each
    direction and splits and resamples the filter sets. Returns nullptr with
    a reason when the record cannot be used; additional sets that are
    missing or inconsistent are left empty.
*/
std::unique_ptr<HrtfSet> buildHrtfSet (SofaHrtfRecord& record, const std::vector<SpeakerPosition>& directions,
                                       juce::String& reason);

/** readSofaHrtf + buildHrtfSet for a file on disk (bounded in size), in this
    process: only for files known to be well-formed (the program loads with
    loadCheckedHrtfSet()).
*/
std::unique_ptr<HrtfSet> loadHrtfSetFromFile (const juce::File& file, const std::vector<SpeakerPosition>& directions,
                                              juce::String& reason);

/** What became of a SOFA file opened for use. */
struct SofaLoadResult
{
    std::unique_ptr<HrtfSet> set;
    juce::String reason;    // why there is no set
    bool malformed = false; // the file itself cannot be used (not merely unreadable or unchecked)
};

/** Reads a file (bounded in size), has the checker process open its bytes
    first (SofaChecker) and, when it finds them usable, builds the set from
    the same bytes here. Any thread but the audio thread.
*/
SofaLoadResult loadCheckedHrtfSet (const juce::File& file, const std::vector<SpeakerPosition>& directions);

} // namespace ambiro
