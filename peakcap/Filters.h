#pragma once

#include "DspTypes.h"

namespace ambiro::peakcap
{

/** Coefficient sets of the library's low-pass designs. Each design takes a normalised frequency (cycles per sample)
    and returns a pass-through filter at 0.5 and above. A frequency that is not positive (a release time of zero or
    less, an unset rate) also yields pass-through: a bilinear design there would have its pole outside the unit
    circle. */
struct OnePoleCoefficients
{
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
};

struct BesselCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, fb1 = 0.0, fb2 = 0.0, fb3 = 0.0;
};

struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, fb1 = 0.0, fb2 = 0.0;
};

OnePoleCoefficients designOnePoleLowpass (double f) noexcept;
BesselCoefficients designBesselSmoother (double f) noexcept;
BiquadCoefficients designBiquadLowpass (double f) noexcept;

/** First-order low-pass (bilinear), one state pair per channel. */
template <int Channels>
class OnePoleLowpass
{
public:
    using FrameType = Frame<Channels>;

    void setCoefficients (const OnePoleCoefficients& c) noexcept { coeffs = c; }
    void reset (double value = 0.0) noexcept { x1 = y1 = filledFrame<Channels> (value); }

    /** With instant attack an input below the previous output is taken as the output at once. */
    template <bool instantAttack = false>
    void processBlock (const FrameType* in, FrameType* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            for (int c = 0; c < Channels; ++c)
            {
                const auto x = in[i][c];
                double y;

                if (instantAttack && x < y1[c])
                    y = x;
                else
                    y = coeffs.b0 * x + coeffs.b1 * x1[c] + coeffs.a1 * y1[c];

                x1[c] = x;
                y1[c] = y;
                out[i][c] = y;
            }
        }
    }

private:
    OnePoleCoefficients coeffs;
    FrameType x1 {}, y1 {};
};

/** Third-order Bessel low-pass (direct form I), used to smooth gains and envelopes without overshoot. */
template <int Channels>
class BesselSmoother
{
public:
    using FrameType = Frame<Channels>;

    void setCoefficients (const BesselCoefficients& c) noexcept { coeffs = c; }

    void reset (double value = 0.0) noexcept { x1 = x2 = x3 = y1 = y2 = y3 = filledFrame<Channels> (value); }

    void processBlock (const FrameType* in, FrameType* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            for (int c = 0; c < Channels; ++c)
            {
                const auto x = in[i][c];
                const auto y = coeffs.b0 * x + coeffs.b1 * x1[c] + coeffs.b2 * x2[c] + coeffs.b3 * x3[c]
                               + coeffs.fb1 * y1[c] + coeffs.fb2 * y2[c] + coeffs.fb3 * y3[c];
                x3[c] = x2[c];
                x2[c] = x1[c];
                x1[c] = x;
                y3[c] = y2[c];
                y2[c] = y1[c];
                y1[c] = y;
                out[i][c] = y;
            }
        }
    }

private:
    BesselCoefficients coeffs;
    FrameType x1 {}, x2 {}, x3 {}, y1 {}, y2 {}, y3 {};
};

/** Second-order low-pass (direct form I) with unit DC gain. */
template <int Channels>
class BiquadFilter
{
public:
    using FrameType = Frame<Channels>;

    void setCoefficients (const BiquadCoefficients& c) noexcept { coeffs = c; }
    void reset (double value = 0.0) noexcept { x1 = x2 = y1 = y2 = filledFrame<Channels> (value); }

    template <bool instantAttack = false>
    FrameType processSample (const FrameType& in) noexcept
    {
        FrameType out;

        for (int c = 0; c < Channels; ++c)
        {
            const auto x = in[c];
            double y;

            if (instantAttack && x < y1[c])
                y = x;
            else
                y = coeffs.b0 * x + coeffs.b1 * x1[c] + coeffs.b2 * x2[c] + coeffs.fb1 * y1[c] + coeffs.fb2 * y2[c];

            x2[c] = x1[c];
            x1[c] = x;
            y2[c] = y1[c];
            y1[c] = y;
            out[c] = y;
        }

        return out;
    }

    template <bool instantAttack = false>
    void processBlock (FrameType* io, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            io[i] = processSample<instantAttack> (io[i]);
    }

private:
    BiquadCoefficients coeffs;
    FrameType x1 {}, x2 {}, y1 {}, y2 {};
};

} // namespace ambiro::peakcap
