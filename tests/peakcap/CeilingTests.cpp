// The output limiter's promise to the ears behind it, checked through the C interface: its ceiling holds from the
// first output sample, through every fade, every change of rate and every order of calls.

#include "tests/peakcap/PeakcapFixtures.h"
#include "tests/peakcap/ReconstructionMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>

namespace ambiro::peakcap::test
{
namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double ceilingDb = -0.2;
constexpr int engineBlock = 512;
// The last frames of a test signal are not measured for true peak: the signal stops there as a step, and the
// reconstruction of a step rings.
constexpr size_t endOfTest = 200;

/** The largest sample the float output may hold: the ceiling as the nearest float. */
double floatCeiling()
{
    return (double) (float) fromDecibels (ceilingDb);
}

double samplePeak (const StereoSignal& s, size_t first = 0, size_t last = SIZE_MAX)
{
    double peak = 0.0;
    for (size_t i = first; i < std::min (last, s.size()); ++i)
        peak = std::max ({ peak, std::abs (s.left[i]), std::abs (s.right[i]) });
    return peak;
}

const ReconstructionMeter& meter()
{
    static const ReconstructionMeter m;
    return m;
}

/** Both limiters as the audio engine runs them: in place on float buffers, main limiter first. */
struct Chain
{
    LimiterHandle main;
    OutputLimiterHandle output;

    explicit Chain (double rate) : main (makeAmbiroMainLimiter (rate)), output (makeAmbiroOutputLimiter (rate)) { }

    /** Runs frames [first, last) of `s` through the chain in engine-sized blocks, replacing them by the output. */
    void run (StereoSignal& s, size_t first, size_t last, bool withMain = true)
    {
        std::vector<float> left (engineBlock), right (engineBlock);

        for (auto i = first; i < last; i += engineBlock)
        {
            const auto n = (int32_t) std::min<size_t> (engineBlock, last - i);
            std::copy_n (s.left.begin() + (long) i, n, left.begin());
            std::copy_n (s.right.begin() + (long) i, n, right.begin());

            if (withMain)
                Vrekh_Limiter_processSamplesStereo_float (main.get(), left.data(), right.data(), left.data(),
                                                          right.data(), n);
            Vrekh_OutputLimiter_processSamplesStereo_float (output.get(), left.data(), right.data(), left.data(),
                                                            right.data(), n);

            std::copy_n (left.begin(), n, s.left.begin() + (long) i);
            std::copy_n (right.begin(), n, s.right.begin() + (long) i);
        }
    }
};

struct Material
{
    const char* name;
    std::function<StereoSignal (size_t, double)> make;
};

const Material materials[] = {
    { "1 kHz sine at +5 dBFS", [] (size_t n, double rate) { return sine (n, rate, 1000.0, fromDecibels (5.0)); } },
    { "pink noise at +10 dBFS",
      [] (size_t n, double rate) { return audioBandPinkNoise (n, rate, fromDecibels (10.0), 41); } },
};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Start-up and switching on

TEST (CeilingFromTheFirstSample, FirstPreparationAndSwitchingOnAgain)
{
    std::printf ("%-24s %-8s %-30s %14s %14s\n", "material", "rate", "scenario", "sample peak dB", "true peak dB");

    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& material : materials)
            for (const bool toggled : { false, true })
            {
                const auto fade = (size_t) std::floor (0.15 * rate + 0.5);
                const auto on = (size_t) (0.3 * rate);   // switched off here when toggled
                const auto off = (size_t) (0.55 * rate); // and on again here
                const auto length = (size_t) (0.9 * rate);

                auto signal = material.make (length, rate);
                Chain chain (rate);

                if (toggled)
                {
                    chain.run (signal, 0, on);
                    Vrekh_OutputLimiter_setParamValue (chain.output.get(), PEAKCAP_OUTPUT_ENABLE, 0.0);
                    chain.run (signal, on, off);
                    Vrekh_OutputLimiter_setParamValue (chain.output.get(), PEAKCAP_OUTPUT_ENABLE, 1.0);
                    chain.run (signal, off, length);
                }
                else
                {
                    chain.run (signal, 0, length);
                }

                // Fully limited output: after the first fade-in, and after the fade-in that follows switching on.
                const auto limitedFrom = toggled ? off + fade : fade;
                const auto peak = samplePeak (signal);
                const auto truePeak = meter().peakDb (signal, limitedFrom, length - endOfTest);
                std::printf ("%-24s %-8.0f %-30s %14.3f %14.3f\n", material.name, rate,
                             toggled ? "switched off and on again" : "first preparation", decibels (peak), truePeak);

                EXPECT_LE (peak, floatCeiling()) << material.name << " at " << rate << (toggled ? ", toggled" : "");
                EXPECT_LE (truePeak, ceilingDb + 0.05)
                    << material.name << " at " << rate << (toggled ? ", toggled" : "");
            }
}

// ---------------------------------------------------------------------------------------------------------------
// The true peak from the first sample: every event that starts the limiters afresh, on every rate the engine uses

namespace
{
const Material startMaterials[] = {
    materials[0],
    materials[1],
    { "noise below 5 kHz at +10 dBFS", [] (size_t n, double rate)
      { return scaledToPeak (lowPassed (whiteNoise (n, 1.0, 43), rate, 5000.0), fromDecibels (10.0)); } },
};

enum class StartEvent
{
    firstPreparation,
    switchedOn,
    newRate
};

const char* describe (StartEvent e)
{
    switch (e)
    {
        case StartEvent::firstPreparation:
            return "first preparation";
        case StartEvent::switchedOn:
            return "off, then on";
        default:
            return "new rate, no reset";
    }
}

struct StartRun
{
    StereoSignal output;
    size_t from = 0; ///< the first output frame that the event governs
};

/** Runs `material` through the chain (or the output limiter alone) around one event at `rate`, in engine blocks. */
StartRun runAroundEvent (const Material& material, double rate, StartEvent event, bool withMain)
{
    const auto before = (size_t) (0.2 * rate) / engineBlock * engineBlock;
    const auto after = (size_t) (0.3 * rate);

    switch (event)
    {
        case StartEvent::firstPreparation:
        {
            StartRun r { material.make (after, rate), 0 };
            Chain (rate).run (r.output, 0, after, withMain);
            return r;
        }

        case StartEvent::switchedOn:
        {
            StartRun r { material.make (before + after, rate), before };
            Chain chain (rate);
            Vrekh_OutputLimiter_setParamValue (chain.output.get(), PEAKCAP_OUTPUT_ENABLE, 0.0);
            chain.run (r.output, 0, before, withMain);
            Vrekh_OutputLimiter_setParamValue (chain.output.get(), PEAKCAP_OUTPUT_ENABLE, 1.0);
            chain.run (r.output, before, before + after, withMain);
            return r;
        }

        default:
        {
            // The handles ran at another rate; the device comes back at this one and the material starts again.
            const auto previousRate = rate == 48000.0 ? 44100.0 : 48000.0;
            Chain chain (previousRate);
            auto earlier = material.make ((size_t) (0.2 * previousRate), previousRate);
            chain.run (earlier, 0, earlier.size(), withMain);

            Vrekh_Limiter_setSampleRate (chain.main.get(), rate);
            Vrekh_OutputLimiter_setSampleRate (chain.output.get(), rate);
            StartRun r { material.make (after, rate), 0 };
            chain.run (r.output, 0, after, withMain);
            return r;
        }
    }
}
} // namespace

TEST (TruePeakFromTheFirstSample, AfterPreparationSwitchingOnAndANewRate)
{
    // After a preparation and after a new rate nothing has been heard yet: the ceiling holds from the first sample.
    // Switching on follows a stretch the player chose to hear unlimited (clipped at the ceiling); from the switch
    // on, the output is limited, within a small allowance for the reconstruction of what was clipped just before.
    constexpr double startAllowance = 0.1;
    constexpr double switchAllowance = 0.5;

    std::printf ("%-30s %-7s %-20s %-16s %14s %14s\n", "material", "rate", "event", "path", "sample peak dB",
                 "true peak dB");

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& material : startMaterials)
            for (const auto event : { StartEvent::firstPreparation, StartEvent::switchedOn, StartEvent::newRate })
                for (const bool withMain : { true, false })
                {
                    const auto run = runAroundEvent (material, rate, event, withMain);
                    const auto peak = samplePeak (run.output, run.from);
                    const auto truePeak = meter().peakDb (run.output, run.from, run.output.size() - endOfTest);
                    const auto allowance = event == StartEvent::switchedOn ? switchAllowance : startAllowance;

                    std::printf ("%-30s %-7.0f %-20s %-16s %14.3f %14.3f\n", material.name, rate, describe (event),
                                 withMain ? "chain" : "output limiter", decibels (peak), truePeak);

                    EXPECT_LE (peak, floatCeiling()) << material.name << " at " << rate << ", " << describe (event);
                    EXPECT_LE (truePeak, ceilingDb + allowance)
                        << material.name << " at " << rate << ", " << describe (event)
                        << (withMain ? ", chain" : ", output limiter alone");
                }
}

TEST (TruePeakFromTheFirstSample, MainLimiterLimitsFromTheFirstSampleInEveryCallOrder)
{
    // A loud sine from the first sample, through the main limiter alone. The engine's order (rate, reset, then the
    // parameters) is the reference; every other order the interface allows must limit as early and as deep: no
    // 2 ms window may peak more than 0.5 dB above the same window in the engine's order.
    constexpr double allowance = 0.5;
    const auto apply = [] (PeakcapLimiter* l)
    {
        for (int i = 0; i < 11; ++i)
            Vrekh_Limiter_setParamValue (l, i, ambiroMainValues[i]);
    };

    const std::pair<const char*, std::function<void (PeakcapLimiter*, double)>> orders[] = {
        { "parameters, rate, reset",
          [&] (PeakcapLimiter* l, double rate)
          {
              apply (l);
              Vrekh_Limiter_setSampleRate (l, rate);
              Vrekh_Limiter_reset (l);
          } },
        { "rate, parameters, reset",
          [&] (PeakcapLimiter* l, double rate)
          {
              Vrekh_Limiter_setSampleRate (l, rate);
              apply (l);
              Vrekh_Limiter_reset (l);
          } },
        { "new rate on a running handle",
          [] (PeakcapLimiter* l, double rate)
          {
              const auto previousRate = rate == 48000.0 ? 44100.0 : 48000.0;
              prepareLikeTheEngine (l, previousRate);
              auto earlier = sine ((size_t) (0.2 * previousRate), previousRate, 440.0, fromDecibels (10.0));
              Vrekh_Limiter_processSamplesStereo (l, earlier.left.data(), earlier.right.data(), earlier.left.data(),
                                                  earlier.right.data(), (int32_t) earlier.size());
              Vrekh_Limiter_setSampleRate (l, rate);
          } },
        { "the engine's order, again", [] (PeakcapLimiter* l, double rate) { prepareLikeTheEngine (l, rate); } },
    };

    std::printf ("%-30s %-7s %22s %22s\n", "order", "rate", "worst window over dB", "first 2 ms peak dBFS");

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto input = sine ((size_t) (0.4 * rate), rate, 440.0, fromDecibels (10.0));
        const auto window = (size_t) (0.002 * rate);

        auto reference = input;
        auto engine = makeAmbiroMainLimiter (rate);
        Vrekh_Limiter_processSamplesStereo (engine.get(), reference.left.data(), reference.right.data(),
                                            reference.left.data(), reference.right.data(), (int32_t) input.size());

        for (const auto& [name, prepare] : orders)
        {
            LimiterHandle l (Vrekh_Limiter_Create());
            prepare (l.get(), rate);
            auto out = input;
            Vrekh_Limiter_processSamplesStereo (l.get(), out.left.data(), out.right.data(), out.left.data(),
                                                out.right.data(), (int32_t) out.size());

            double worst = -1000.0;
            for (size_t w = 0; w + window <= input.size(); w += window)
                worst = std::max (worst, decibels (samplePeak (out, w, w + window))
                                             - decibels (samplePeak (reference, w, w + window)));

            std::printf ("%-30s %-7.0f %22.3f %22.3f\n", name, rate, worst, decibels (samplePeak (out, 0, 2 * window)));
            EXPECT_LE (worst, allowance) << name << " at " << rate;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// A new rate between blocks, without a reset

TEST (CeilingAcrossRateChanges, NewRateBetweenBlocksHoldsTheCeiling)
{
    const std::pair<double, double> changes[]
        = { { 8000.0, 768000.0 }, { 48000.0, 44100.0 }, { 384000.0, 48000.0 }, { 48000.0, 8000.0 } };

    std::printf ("%-24s %-20s %12s %12s %18s %12s %16s\n", "material", "rates", "chain dBTP", "fresh",
                 "output alone dBTP", "fresh", "main alone dBFS");

    for (const auto& material : materials)
        for (const auto& [before, after] : changes)
        {
            const auto first = material.make ((size_t) (0.3 * before), before);
            // After the change the limiters start from silence; the material resumes with a short onset, as
            // audio does after a device restarts (an abrupt start would be a step, with content up to the Nyquist
            // frequency).
            const auto second = fadedIn (material.make ((size_t) (0.02 * after) + 2 * endOfTest + 400, after),
                                         (size_t) (0.002 * after));
            const auto inputPeak = std::max (samplePeak (first), samplePeak (second));
            char rates[32];
            std::snprintf (rates, sizeof rates, "%.0f -> %.0f", before, after);

            // The chain and the output limiter alone hold the ceiling once the new rate is set, as well as limiters
            // prepared afresh at that rate hold it on the same material: the sine within 0.05 dB at every rate. At
            // 8 kHz, where the output limiter looks 3 samples ahead through a gain window of 19, its dips modulate
            // fast enough to spread pink noise near the Nyquist frequency, which its detector does not see: there
            // a fresh limiter reads about 0.06 dB over, and the limiter that changed rate must do no worse.
            double truePeaks[2] {}, freshPeaks[2] {};
            for (const bool withMain : { true, false })
            {
                Chain chain (before);
                auto a = first, b = second;
                chain.run (a, 0, a.size(), withMain);
                Vrekh_Limiter_setSampleRate (chain.main.get(), after);
                Vrekh_OutputLimiter_setSampleRate (chain.output.get(), after);
                chain.run (b, 0, b.size(), withMain);

                Chain fresh (after);
                Vrekh_Limiter_reset (fresh.main.get());
                Vrekh_OutputLimiter_reset (fresh.output.get());
                auto c = second;
                fresh.run (c, 0, c.size(), withMain);

                truePeaks[withMain ? 0 : 1] = meter().peakDb (b, 0, b.size() - endOfTest);
                freshPeaks[withMain ? 0 : 1] = meter().peakDb (c, 0, c.size() - endOfTest);
                EXPECT_LE (samplePeak (b), floatCeiling())
                    << material.name << ", " << rates << (withMain ? "" : ", output limiter alone");
            }

            // The main limiter alone has no ceiling, but a new rate must not make anything louder than the input.
            auto main = makeAmbiroMainLimiter (before);
            auto a = first, b = second;
            Vrekh_Limiter_processSamplesStereo (main.get(), a.left.data(), a.right.data(), a.left.data(),
                                                a.right.data(), (int32_t) a.size());
            Vrekh_Limiter_setSampleRate (main.get(), after);
            Vrekh_Limiter_processSamplesStereo (main.get(), b.left.data(), b.right.data(), b.left.data(),
                                                b.right.data(), (int32_t) b.size());
            const auto mainPeak = samplePeak (b);

            std::printf ("%-24s %-20s %12.3f %12.3f %18.3f %12.3f %16.3f\n", material.name, rates, truePeaks[0],
                         freshPeaks[0], truePeaks[1], freshPeaks[1], decibels (mainPeak));

            for (const int path : { 0, 1 })
                EXPECT_LE (truePeaks[path], std::max (ceilingDb, freshPeaks[path]) + 0.05)
                    << material.name << ", " << rates << (path == 0 ? "" : ", output limiter alone");
            EXPECT_TRUE (std::isfinite (mainPeak) && mainPeak <= inputPeak)
                << material.name << ", " << rates << ": " << mainPeak;
        }
}

// ---------------------------------------------------------------------------------------------------------------
// Full-band noise

TEST (CeilingOnFullBandNoise, NoiseUpToTheNyquistFrequencyStaysWithinTheDetectorsReach)
{
    // White noise, and pink noise made digitally, carry energy up to the Nyquist frequency. There the four
    // interpolated values and the cubic through them under-read the reconstructed peak by up to about 0.4 dB (the
    // interpolator is 6 dB down at the Nyquist frequency), and the dips that bring one peak down raise the
    // reconstruction of their neighbours: the true peak may pass the ceiling by this much. (Audio-band material is
    // held within 0.05 dB, see above.)
    constexpr double fullBandAllowance = 0.3;

    const Material noises[] = {
        { "white noise bursts",
          [] (size_t n, double rate)
          {
              // Full-scale bursts of 0.1 s after 0.2 s of silence each.
              const auto silence = (size_t) (0.2 * rate), burst = (size_t) (0.1 * rate);
              const auto noise = whiteNoise (n, 1.0, 51);
              StereoSignal s (n);
              for (size_t i = 0; i < n; ++i)
                  if (i % (silence + burst) >= silence)
                  {
                      s.left[i] = noise.left[i];
                      s.right[i] = noise.right[i];
                  }
              return s;
          } },
        { "pink noise at +10 dBFS", [] (size_t n, double) { return pinkNoise (n, fromDecibels (10.0), 52); } },
    };

    std::printf ("%-24s %-8s %-16s %16s %16s\n", "material", "rate", "path", "sample peak dB", "true peak dB");

    for (const auto& noise : noises)
        for (const double rate : { 44100.0, 48000.0 })
            for (const bool withMain : { false, true })
            {
                auto signal = noise.make ((size_t) (0.9 * rate), rate);
                Chain chain (rate);
                Vrekh_OutputLimiter_reset (chain.output.get()); // fully on: the noise is the only subject here
                chain.run (signal, 0, signal.size(), withMain);

                const auto peak = samplePeak (signal);
                const auto truePeak = meter().peakDb (signal, 0, signal.size() - endOfTest);
                std::printf ("%-24s %-8.0f %-16s %16.3f %16.3f\n", noise.name, rate,
                             withMain ? "chain" : "output limiter", decibels (peak), truePeak);

                EXPECT_LE (peak, floatCeiling()) << noise.name << " at " << rate << (withMain ? ", chain" : "");
                EXPECT_LE (truePeak, ceilingDb + fullBandAllowance)
                    << noise.name << " at " << rate << (withMain ? ", chain" : "");
            }
}

// ---------------------------------------------------------------------------------------------------------------
// Calls in any order

TEST (CallOrder, UnusableRatesInTheEnginesOrderGiveSilence)
{
    for (const double rate : { 0.0, -1.0, nan, inf, 999.0, 768001.0, 1e9 })
    {
        LimiterHandle main (Vrekh_Limiter_Create());
        OutputLimiterHandle output (Vrekh_OutputLimiter_Create());
        prepareLikeTheEngine (main.get(), rate);
        prepareLikeTheEngine (output.get(), rate);

        auto signal = whiteNoise (engineBlock, 2.0, 61);
        Vrekh_Limiter_processSamplesStereo (main.get(), signal.left.data(), signal.right.data(), signal.left.data(),
                                            signal.right.data(), engineBlock);
        EXPECT_EQ (samplePeak (signal), 0.0) << "main limiter at " << rate;

        signal = whiteNoise (engineBlock, 2.0, 62);
        Vrekh_OutputLimiter_processSamplesStereo (output.get(), signal.left.data(), signal.right.data(),
                                                  signal.left.data(), signal.right.data(), engineBlock);
        EXPECT_EQ (samplePeak (signal), 0.0) << "output limiter at " << rate;
    }
}

TEST (CallOrder, EveryExportInAnyOrder)
{
    // Random sequences of all twenty exports with usable and unusable arguments. Nothing may crash (the sanitizer
    // builds check every access), every output stays finite, and the output limiter never passes its ceiling.
    const double rates[] = { 44100.0, 48000.0, 8000.0, 768000.0, 0.0, -1.0, nan, inf, 999.0 };
    const double values[] = { 0.0, 1.0, 2.0, 4.0, -0.2, -0.3, 0.5, 3.0, 50.0, -6.0, 1e30, -1e30, nan, inf, -inf };
    const int32_t counts[] = { 0, -3, 1, 31, 33, 512 };

    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        std::mt19937 rng (seed);
        const auto pick = [&rng] (const auto& list) { return list[rng() % std::size (list)]; };
        std::uniform_real_distribution<double> sample (-3.0, 3.0);

        LimiterHandle main (Vrekh_Limiter_Create());
        OutputLimiterHandle output (Vrekh_OutputLimiter_Create());
        double ceiling = 1.0; // the output limiter's linear ceiling as last accepted
        std::vector<double> left (512), right (512);
        std::vector<float> leftFloat (512), rightFloat (512);

        for (int step = 0; step < 1500; ++step)
        {
            const auto call = rng() % 20;
            const auto n = pick (counts);

            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = sample (rng);
                right[i] = sample (rng);
                leftFloat[i] = (float) left[i];
                rightFloat[i] = (float) right[i];
            }

            switch (call)
            {
                case 0:
                    main.reset (Vrekh_Limiter_Create());
                    break;
                case 1:
                    Vrekh_Limiter_setSampleRate (main.get(), pick (rates));
                    break;
                case 2:
                    Vrekh_Limiter_setParamValue (main.get(), (int32_t) (rng() % 15) - 2, pick (values));
                    break;
                case 3:
                    Vrekh_Limiter_reset (main.get());
                    break;
                case 4:
                    Vrekh_Limiter_getLatency (main.get());
                    break;
                case 5:
                    Vrekh_Limiter_processSamplesMono (main.get(), left.data(), left.data(), n);
                    break;
                case 6:
                    Vrekh_Limiter_processSamplesMono_float (main.get(), leftFloat.data(), leftFloat.data(), n);
                    break;
                case 7:
                    Vrekh_Limiter_processSamplesStereo (main.get(), left.data(), right.data(), left.data(),
                                                        right.data(), n);
                    break;
                case 8:
                    Vrekh_Limiter_processSamplesStereo_float (main.get(), leftFloat.data(), rightFloat.data(),
                                                              leftFloat.data(), rightFloat.data(), n);
                    break;
                case 9:
                    output.reset (Vrekh_OutputLimiter_Create());
                    ceiling = 1.0;
                    break;
                case 10:
                    Vrekh_OutputLimiter_setSampleRate (output.get(), pick (rates));
                    break;
                case 11:
                {
                    const auto index = (int32_t) (rng() % 5) - 1;
                    const auto value = pick (values);
                    Vrekh_OutputLimiter_setParamValue (output.get(), index, value);
                    if (index == PEAKCAP_OUTPUT_CEILING && std::isfinite (value) && std::abs (value) <= 200.0)
                        ceiling = value == 0.0 ? fromDecibels (-0.01) : fromDecibels (value);
                    break;
                }
                case 12:
                    Vrekh_OutputLimiter_reset (output.get());
                    break;
                case 13:
                    Vrekh_OutputLimiter_getLatency (output.get());
                    break;
                case 14:
                    Vrekh_OutputLimiter_processSamplesMono (output.get(), left.data(), left.data(), n);
                    break;
                case 15:
                    Vrekh_OutputLimiter_processSamplesMono_float (output.get(), leftFloat.data(), leftFloat.data(), n);
                    break;
                case 16:
                    Vrekh_OutputLimiter_processSamplesStereo (output.get(), left.data(), right.data(), left.data(),
                                                              right.data(), n);
                    break;
                case 17:
                    Vrekh_OutputLimiter_processSamplesStereo_float (output.get(), leftFloat.data(), rightFloat.data(),
                                                                    leftFloat.data(), rightFloat.data(), n);
                    break;
                case 18:
                    main.reset();
                    break;
                default:
                    output.reset();
                    break;
            }

            for (int32_t i = 0; i < std::max (n, 0); ++i)
            {
                const auto l = call == 6 || call == 8 || call == 15 || call == 17 ? (double) leftFloat[(size_t) i]
                                                                                  : left[(size_t) i];
                ASSERT_TRUE (std::isfinite (l)) << "seed " << seed << ", step " << step << ", call " << call;

                if (call >= 14 && call <= 17 && output != nullptr)
                {
                    ASSERT_LE (std::abs (l), (double) (float) ceiling * (1.0 + 1e-7))
                        << "seed " << seed << ", step " << step << ", call " << call;
                }
            }
        }
    }
}

} // namespace ambiro::peakcap::test
