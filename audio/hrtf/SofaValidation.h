#pragma once

// What decides whether a SOFA file can be used, written on libmysofa and the
// standard library alone: the program runs it on every file it loads, and so
// does the checker process, which opens each file first (libmysofa's reader
// is not safe on malformed input, and the checker is what it may crash).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MYSOFA_HRTF;
struct MYSOFA_ARRAY;

namespace ambiro
{

/** A speaker direction: azimuth counter-clockwise from the front and
    elevation in degrees, distance in metres.
*/
struct SpeakerPosition
{
    float azimuth = 0.0f, elevation = 0.0f, distance = 1.0f;
};

/** The seven speaker directions of the renderer; the position in the list
    is the convolver index (front left, front right, centre, side left, side
    right, rear left, rear right).
*/
std::vector<SpeakerPosition> getStandardSpeakerDirections();

/** Bounds on what a file may ask us to allocate or render. */
namespace SofaLimits
{
inline constexpr unsigned maxResponseLength = 16384;
inline constexpr unsigned maxMeasurements = 100000;
inline constexpr uint64_t maxValuesPerSet = uint64_t { 1 } << 24;
inline constexpr unsigned maxDistanceSets = 64;
inline constexpr size_t maxLevelCount = 64;
inline constexpr int64_t maxFileBytes = int64_t { 512 } << 20;

/** The longest filter the renderer convolves, in samples at the processing rate. */
inline constexpr int maxRenderedFilterLength = 32768;

/** Data.Delay longer than this many seconds is absurd. */
inline constexpr double maxDelaySeconds = 1.0;

/** Half the length of the filter that applies a fractional delay (taps on each side). */
inline constexpr int fractionalDelayHalfLength = 16;

/** The highest rate at which responses are handed out (the 48 kHz copies). */
inline constexpr double highestFilterRate = 48000.0;
} // namespace SofaLimits

/** True when every value of the array is finite. */
bool isAllFinite (const MYSOFA_ARRAY& array) noexcept;

/** A variable outside the standard ones, or nullptr. */
const MYSOFA_ARRAY* findSofaVariable (const MYSOFA_HRTF& hrtf, const char* name) noexcept;

/** Why the standard content cannot be used: receivers, response length and
    count, Data.IR, the sampling rate, the source positions and Data.Delay
    (R or M x R values, none negative, none longer than a second, and the
    delayed responses short enough to render). Empty when usable.
*/
std::string checkSofaContent (const MYSOFA_HRTF& hrtf);

/** Why Data.IRlengths cannot be used (empty when it is absent or usable). */
std::string checkLevelLengths (const MYSOFA_HRTF& hrtf);

/** The delay of one measurement and ear in samples at the file's rate
    (Data.Delay per measurement, or one per ear for all); 0 without one.
    Only for content that checkSofaContent() accepted.
*/
float getSofaDelay (const MYSOFA_HRTF& hrtf, unsigned measurement, unsigned ear) noexcept;

/** Fills position-variable attributes that are present without a value
    ("Units", "Type", "DIMENSION_LIST") with their standard values.
*/
void patchPositionAttributes (MYSOFA_HRTF& hrtf);

/** Converts the positions to cartesian coordinates and finds the nearest
    measurement for each direction with the library's lookup. Returns why
    that failed (empty on success).
*/
std::string findNearestMeasurements (MYSOFA_HRTF& hrtf, const std::vector<SpeakerPosition>& directions,
                                     std::vector<int>& measurements);

/** Everything the program does with the library on a file's bytes: load,
    check, patch, convert and look up the standard directions. Returns why
    the file cannot be used; empty when it can.
*/
std::string checkSofaData (const char* data, size_t numBytes);

} // namespace ambiro
