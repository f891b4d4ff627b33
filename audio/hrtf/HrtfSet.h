#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace ambiro
{

/** The two-ear impulse responses for one speaker direction: channel 0 the
    left ear, channel 1 the right, both of one length.
*/
using HRTFFilterPair = juce::AudioBuffer<float>;

/** Left- and right-ear responses of every measurement of one filter set, at one rate. */
struct HrtfResponses
{
    std::vector<std::vector<float>> left, right;

    bool isEmpty() const noexcept { return left.empty(); }
    int getNumMeasurements() const noexcept { return (int) left.size(); }
};

/** One filter set at the file's own rate, with copies at the two processing rates. */
struct HrtfRateCopies
{
    HrtfResponses stored;  // at the file's rate
    HrtfResponses at44100; // empty when the file's rate is 44100 Hz (stored is used)
    HrtfResponses at48000; // empty when the file's rate is 48000 Hz (stored is used)

    /** The responses to hand out at the given filter rate: the copy for
        44100 or 48000 Hz, otherwise the responses as stored.
    */
    const HrtfResponses& atRate (double fileRate, double filterRate) const noexcept;
};

/** An additional filter set (near-field or extra), measured at several distances. */
struct HrtfDistanceSet
{
    std::vector<float> distances;            // one entry per distance set
    std::vector<HrtfRateCopies> perDistance; // same length as distances

    /** A set counts as present only when it holds at least one complete distance set. */
    bool isPresent() const noexcept { return ! perDistance.empty() && ! perDistance.front().stored.isEmpty(); }
};

/** A loaded HRTF set: everything the filter supply needs, built completely
    before it replaces the one in use and never changed afterwards.
*/
struct HrtfSet
{
    double fileRate = 0.0;
    int numSamples = 0;      // N: samples per response of the main set, at the file's rate
    int numReceivers = 0;    // R
    int numMeasurements = 0; // M

    std::vector<int> directionMeasurements; // nearest measurement per speaker direction

    HrtfRateCopies main;
    HrtfDistanceSet nearField, extra;

    std::vector<float> levelLengths; // main-set length per level, in samples at 44100 Hz

    // Data.Delay of the main set per measurement and ear (left, right), in
    // samples at the file's rate; empty when every delay is zero.
    std::vector<float> delays;

    /** The number of levels offered: the length table's size, or 3 when it has fewer than two entries. */
    int getMaxDistance() const noexcept;

    /** The pair for one measurement: the extra set in mode 0 and the
        near-field set in mode 1 when the file has that set, otherwise the
        main set. A measurement outside the set gives an empty pair.
    */
    HRTFFilterPair getFilter (int measurement, int level, int mode, double filterRate) const;

    /** The pair of an additional set (mode 0 extra, mode 1 near-field; any
        other mode or a missing set gives an empty pair).
    */
    HRTFFilterPair getExtraSetFilter (int measurement, int level, int mode, double filterRate) const;

    /** The main set's pair, cut to the level's length, then delayed by the
        measurement's Data.Delay (whole samples by a shift, a fraction by a
        short windowed-sinc filter; a set with fractions is delayed by the
        filter's first half besides, every response alike). The additional
        sets carry no delays.
    */
    HRTFFilterPair getMainSetFilter (int measurement, int level, double filterRate) const;

    /** A usable main set: responses for both ears, of one length. */
    bool hasUsableMainSet() const noexcept;
};

} // namespace ambiro
